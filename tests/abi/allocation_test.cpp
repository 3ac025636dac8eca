// process() never allocates: every allocation of the process, the plug-in's included, is
// counted while a flag is set around the calls.
#include <atomic>
#include <cstdlib>
#include <new>
#include "abi_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using shelltest::Session;

namespace {

// Thread-local, so only the thread inside allocationsIn counts; allocations made on any other
// thread at the same time are left out.
thread_local bool counting = false;
std::atomic<long> allocations{0};

// A size of 0 asks malloc for 1 byte, so a null result always means a real failure and is turned
// into bad_alloc.
void* allocate(std::size_t size) {
    if (counting) ++allocations;
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (counting) ++allocations;
    const std::size_t a = static_cast<std::size_t>(align);
    // aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up;
    // for example, 100 bytes at alignment 64 become 128.
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (!p) throw std::bad_alloc();
    return p;
}

// Counts the allocations of one callable.
template <class F>
long allocationsIn(F&& f) {
    // The count is reset on every call, so each result covers only the allocations made inside f.
    allocations = 0;
    counting = true;
    f();
    counting = false;
    return allocations.load();
}

}  // namespace

// Replacements of the global allocation functions for this test binary. The plug-in's
// operator new resolves to these as well.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms count themselves and return null from malloc on failure instead of throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return allocateAligned(size, align); }
// Every form of delete goes to free, because every form of new above gets its memory from malloc
// or aligned_alloc; freeing is never counted.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Without a sanitizer owning malloc, C allocations are counted too.
extern "C" void* __libc_malloc(std::size_t);
// glibc's own entry points, called by the replacements below so that they do not call themselves.
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
// With this replacement in place, each C++ new is counted twice (once in allocate, once here); the
// tests compare only against zero, so that does not change their outcome.
extern "C" void* malloc(std::size_t size) {
    if (counting) ++allocations;
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    if (counting) ++allocations;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    if (counting) ++allocations;
    return __libc_realloc(p, size);
}
#endif

// setupProcessing allocates inside the plug-in, so a count of zero here would mean the
// replacements are not reached at all.
TEST(Allocation, TheCounterSeesThePlugInsAllocations) {
    Session s(PROBE_BUNDLE);
    ASSERT_TRUE(s.plugin);
    EXPECT_GT(allocationsIn([&] { s.plugin->setupProcessing(44100, 2048); }), 0);
}

TEST(Allocation, ProcessAllocatesNothing) {
    struct Case {
        const char* bundle;
        int sampleSize;
        bool midi;
    };
    // Both sample sizes are tried on the probe, and only the MIDI case gets events.
    const Case cases[] = {
        {PROBE_BUNDLE, kSample64, false},
        {PROBE_BUNDLE, kSample32, false},
        {DEMOMIDI_BUNDLE, kSample32, true},
        {ZAMP_BUNDLE, kSample32, false},
    };
    for (const Case& c : cases) {
        Session s(c.bundle);
        s.prepare(48000, 256, c.sampleSize);
        s.block->setContextEnabled(true);
        s.block->context().state = ProcessContext::kTempoValid | ProcessContext::kPlaying;
        // Every parameter, at many offsets, plus bypass switching and MIDI both ways.
        auto fill = [&](int block) {
            for (const auto& p : s.plugin->parameters()) {
                if (p.id == 1001) continue;  // undo snapshots are the controller's business
                // Offsets 0, 37, …, 222 give seven points per parameter, with values in steps of
                // 0.1; for example, block 4 at offset 37 gives (28 + 37) % 11 = 10, so 1.0.
                for (int offset = 0; offset < 256; offset += 37)
                    s.block->parameterChanges().add(p.id, offset, ((block * 7 + offset) % 11) / 10.0);
            }
            if (c.midi)
                for (int offset = 0; offset < 256; offset += 9) {
                    Event on = vsthost::noteOnEvent(offset, offset % 16, 40 + offset % 50, 0.8f);
                    Event cc = vsthost::legacyCcEvent(offset, 1, 129, 3, 64);
                    s.block->inputEvents().addEvent(on);
                    s.block->inputEvents().addEvent(cc);
                }
        };
        // Warm-up blocks are not counted, so allocations the plug-in makes on its first blocks do
        // not fail the test.
        for (int b = 0; b < 4; ++b) {  // warm up
            fill(b);
            s.process(256);
        }
        long total = 0;
        for (int b = 4; b < 24; ++b) {
            fill(b);
            // When b is a multiple of 5 (5, 10, 15, 20), the block has zero frames; otherwise it
            // has 256 - b frames, for example 249 when b is 7, so both empty and short blocks are
            // measured.
            total += allocationsIn([&] { s.process(b % 5 == 0 ? 0 : 256 - b); });
        }
        EXPECT_EQ(total, 0) << c.bundle;
        // Output events show that the MIDI path actually ran during the counted blocks.
        if (c.midi) {
            EXPECT_GT(s.block->outputEvents().getEventCount(), 0);
        }
    }
}
