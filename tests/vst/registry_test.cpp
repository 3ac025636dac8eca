// The instance registry and the "jsfx.shared" announcement from processor to controller.

#include "vst/instance_registry.h"

#include <gtest/gtest.h>

#include "test_host.h"
#include "vst/controller.h"
#include "vst/processor.h"
#include "vst/shared.h"

namespace testing_vst {
namespace {

using jsfx::vst3::Controller;
using jsfx::vst3::Processor;
namespace InstanceRegistry = jsfx::vst3::InstanceRegistry;

// Each new processor's number is one above the last. A freed number is not handed out again: c
// gets second + 1, not second. Zero is never a valid number.
TEST(InstanceRegistry, NumbersGrowAndAreNeverReused) {
  ProcessorFixture a;
  const int64_t first = a.processor->shared->registryId;
  int64_t second = 0;
  {
    ProcessorFixture b;
    second = b.processor->shared->registryId;
    EXPECT_EQ(second, first + 1);
    // find returns the same shared object the live processor holds.
    EXPECT_EQ(InstanceRegistry::find(second), b.processor->shared);
  }
  EXPECT_EQ(InstanceRegistry::find(second), nullptr);
  ProcessorFixture c;
  EXPECT_EQ(c.processor->shared->registryId, second + 1);
  EXPECT_EQ(InstanceRegistry::find(first), a.processor->shared);
  EXPECT_EQ(InstanceRegistry::find(0), nullptr);
}

// Keeping a shared_ptr alive does not keep the entry findable. The lookup ends with the processor,
// not with the object.
TEST(InstanceRegistry, AnObjectStillHeldElsewhereIsNotFoundOnceItsProcessorIsGone) {
  std::shared_ptr<jsfx::vst3::Shared> kept;
  int64_t number = 0;
  {
    ProcessorFixture p;
    kept = p.processor->shared;
    number = kept->registryId;
  }
  EXPECT_NE(kept, nullptr);
  EXPECT_EQ(InstanceRegistry::find(number), nullptr);
}

// Connecting before initialize sends nothing. After initialize, a single "jsfx.shared" message
// carries the processor's registry number.
TEST(ProcessorConnect, AnnouncesTheNumberOnceAfterInitializeOnly) {
  RecordingPeer peer;
  auto* processor = new Processor();
  processor->connect(&peer);
  EXPECT_TRUE(peer.ids.empty());
  // Disconnected so that the later connect starts from an unconnected peer.
  processor->disconnect(&peer);

  HostApplication host;
  ASSERT_EQ(processor->initialize(&host), kResultOk);
  processor->connect(&peer);
  ASSERT_EQ(peer.ids.size(), 1u);
  EXPECT_EQ(peer.ids[0], "jsfx.shared");
  EXPECT_EQ(peer.numbers[0], processor->shared->registryId);
  processor->disconnect(&peer);
  processor->terminate();
  processor->release();
}

// With a host that cannot create messages, connect still succeeds but announces nothing.
TEST(ProcessorConnect, AHostWithoutMessagesGetsNoAnnouncement) {
  RecordingPeer peer;
  MessagelessHost host;
  auto* processor = new Processor();
  ASSERT_EQ(processor->initialize(&host), kResultOk);
  EXPECT_EQ(processor->connect(&peer), kResultOk);
  EXPECT_TRUE(peer.ids.empty());
  processor->disconnect(&peer);
  processor->terminate();
  processor->release();
}

// A controller connected to its own processor, the way a host wires them.
struct Pair {
  // p is declared before controller, so it already exists here and its host can be passed to the
  // controller. Both directions are connected, as a host would do.
  Pair() : controller(new Controller()) {
    controller->initialize(&p.host);
    p.processor->connect(controller);
    controller->connect(p.processor);
  }
  // Both links are removed before the controller is terminated and released. The fixture p is torn
  // down after this body.
  ~Pair() {
    p.processor->disconnect(controller);
    controller->disconnect(p.processor);
    controller->terminate();
    controller->release();
  }
  ProcessorFixture p;
  Controller* controller;
};

TEST(ControllerNotify, EachControllerFindsItsOwnProcessorsObject) {
  Pair one, two;
  EXPECT_EQ(one.controller->shared(), one.p.processor->shared);
  EXPECT_EQ(two.controller->shared(), two.p.processor->shared);
  EXPECT_NE(one.controller->shared(), two.controller->shared());
}

TEST(ControllerNotify, UnknownNumbersAndIncompleteMessagesAreHandled) {
  HostApplication host;
  auto* controller = new Controller();
  controller->initialize(&host);
  // Builds the message through the host, passing IMessage's iid as both class and interface ID.
  // With withId false, the message has no "id" attribute.
  const auto send = [&](bool withId, int64 id) {
    IMessage* m = nullptr;
    TUID cls, iid;
    std::memcpy(cls, IMessage::iid, sizeof(TUID));
    std::memcpy(iid, IMessage::iid, sizeof(TUID));
    host.createInstance(cls, iid, reinterpret_cast<void**>(&m));
    m->setMessageID("jsfx.shared");
    if (withId) m->getAttributes()->setInt("id", id);
    const tresult r = controller->notify(m);
    m->release();
    return r;
  };
  ProcessorFixture p;
  EXPECT_EQ(send(true, p.processor->shared->registryId), kResultOk);
  EXPECT_EQ(controller->shared(), p.processor->shared);
  EXPECT_EQ(send(false, 0), kResultOk);  // no "id": nothing changes
  EXPECT_EQ(controller->shared(), p.processor->shared);
  // An unknown number drops the controller's current object instead of keeping the old one.
  EXPECT_EQ(send(true, 987654321), kResultOk);  // unknown: the old object is let go
  EXPECT_EQ(controller->shared(), nullptr);
  controller->terminate();
  controller->release();
}

}  // namespace
}  // namespace testing_vst
