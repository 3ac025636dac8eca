// The "jsfx.shared" message that hands the controller the processor's registry number.
#include <cstring>
#include "abi_support.h"
#include "host/host_owned.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// A connection point standing in for the controller: it keeps what it is told.
class Recorder final : public vsthost::HostOwned<IConnectionPoint> {
public:
    // One record per notify call: a message without an ID is stored with an empty id, and
    // hasNumber is false with number left at 0 when the message has no attributes or no integer
    // attribute "id".
    struct Message {
        std::string id;
        bool hasNumber;
        int64 number;
    };
    std::vector<Message> messages;
    tresult PLUGIN_API connect(IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API notify(IMessage* message) override {
        int64 number = 0;
        // has is true only when the attribute list exists and reading the integer "id" from it
        // succeeds; otherwise number keeps its 0.
        const bool has = message->getAttributes() && message->getAttributes()->getInt("id", number) == kResultOk;
        // A null message ID is stored as an empty string, so a later comparison with "jsfx.shared"
        // fails instead of reading through a null pointer.
        messages.push_back({message->getMessageID() ? message->getMessageID() : "", has, number});
        return kResultOk;
    }
};

// A processor made straight from the factory, so the test decides when it is initialised.
struct RawProcessor {
    // Both pointers adopt the reference that createInstance and queryInterface already returned
    // (the false argument skips an extra addRef), so destroying a RawProcessor releases each
    // reference once.
    IPtr<IComponent> component;
    IPtr<IConnectionPoint> point;
    RawProcessor(vsthost::Module& module) {
        TUID cid;
        // A TUID is 16 bytes; the class id of the audio-effect class reported by the module is
        // copied into it for createInstance.
        std::memcpy(cid, module.findClass(kVstAudioEffectClass)->cid.data(), 16);
        IComponent* c = nullptr;
        // EXPECT rather than ASSERT, because a constructor cannot return early through gtest's
        // ASSERT macros.
        EXPECT_EQ(module.factory()->createInstance(cid, IComponent::iid.toTUID(), reinterpret_cast<void**>(&c)), kResultOk);
        component = IPtr<IComponent>(c, false);
        IConnectionPoint* p = nullptr;
        EXPECT_EQ(c->queryInterface(IConnectionPoint::iid.toTUID(), reinterpret_cast<void**>(&p)), kResultOk);
        point = IPtr<IConnectionPoint>(p, false);
    }
};

}  // namespace

TEST(Registry, ConnectSendsTheNumberOnlyAfterInitialize) {
    vsthost::HostContext& host = shelltest::processHost();
    std::string error;
    auto module = vsthost::Module::load(PROBE_BUNDLE, &host, &error);
    ASSERT_TRUE(module) << error;

    Recorder early;
    RawProcessor first(*module);
    // Before initialize the processor has no number yet, so connecting must send nothing; the
    // recorder is detached again before the real connection.
    first.point->connect(&early);
    EXPECT_TRUE(early.messages.empty());
    first.point->disconnect(&early);

    // Only after initialize does connect send exactly one "jsfx.shared" message carrying a number
    // of at least 1.
    ASSERT_EQ(first.component->initialize(&host), kResultOk);
    Recorder one;
    first.point->connect(&one);
    ASSERT_EQ(one.messages.size(), 1u);
    EXPECT_EQ(one.messages[0].id, "jsfx.shared");
    ASSERT_TRUE(one.messages[0].hasNumber);
    const int64 n = one.messages[0].number;
    EXPECT_GE(n, 1);

    // Each processor gets the next number; a number is never given twice in a process.
    int64 previous = n;
    // If the first processor got 5, the two made here must get 6 and then 7; each is terminated
    // and destroyed at the end of its pass while the first stays initialised.
    for (int i = 0; i < 2; ++i) {
        RawProcessor next(*module);
        ASSERT_EQ(next.component->initialize(&host), kResultOk);
        Recorder r;
        next.point->connect(&r);
        ASSERT_EQ(r.messages.size(), 1u);
        // Exact +1 holds only if nothing else in the process registers a number in between.
        EXPECT_EQ(r.messages[0].number, previous + 1);
        previous = r.messages[0].number;
        next.point->disconnect(&r);
        next.component->terminate();
    }
    first.point->disconnect(&one);
    first.component->terminate();
}

TEST(Registry, ASecondInitializeRegistersANewNumber) {
    vsthost::HostContext& host = shelltest::processHost();
    std::string error;
    auto module = vsthost::Module::load(PROBE_BUNDLE, &host, &error);
    ASSERT_TRUE(module) << error;
    RawProcessor p(*module);
    ASSERT_EQ(p.component->initialize(&host), kResultOk);
    Recorder a;
    p.point->connect(&a);
    p.point->disconnect(&a);
    p.component->terminate();
    // Terminate and initialize again on the same component; its next connect must carry a number
    // greater than the first, not the same one reused.
    ASSERT_EQ(p.component->initialize(&host), kResultOk);
    Recorder b;
    p.point->connect(&b);
    // a still has just its one message after the second initialize and connect, so the detached
    // recorder received nothing more.
    ASSERT_EQ(a.messages.size(), 1u);
    ASSERT_EQ(b.messages.size(), 1u);
    EXPECT_GT(b.messages[0].number, a.messages[0].number);
    p.point->disconnect(&b);
    p.component->terminate();
}

TEST(Registry, AHostWithoutMessagesGetsNoneSent) {
    // A context that makes no IMessage objects: connect still succeeds and nothing is sent.
    class Mute final : public vsthost::HostOwned<IHostApplication> {
    public:
        tresult PLUGIN_API getName(String128 name) override {
            name[0] = 0;
            return kResultOk;
        }
        // Refusing every instance means the processor cannot create an IMessage to send.
        tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override {
            *obj = nullptr;
            return kResultFalse;
        }
    } mute;
    vsthost::HostContext& host = shelltest::processHost();
    std::string error;
    auto module = vsthost::Module::load(PROBE_BUNDLE, &host, &error);
    ASSERT_TRUE(module) << error;
    RawProcessor p(*module);
    // Initialised with the mute context instead of the shared host, so message creation fails for
    // this processor only.
    ASSERT_EQ(p.component->initialize(&mute), kResultOk);
    Recorder r;
    // Failing to build the message does not make connect fail.
    EXPECT_EQ(p.point->connect(&r), kResultOk);
    EXPECT_TRUE(r.messages.empty());
    p.point->disconnect(&r);
    p.component->terminate();
}
