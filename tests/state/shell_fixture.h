#pragma once
// A processor and a controller of the state test program, made and initialised the way the
// factory and a host make them, and connected by the "jsfx.shared" message.

#include <memory>
#include <string>

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/state/state_test_program.h"
#include "vst/controller.h"
#include "vst/processor.h"
#include "vst/shared.h"

namespace testing_support {

struct ProcessorUnderTest {
  ProcessorUnderTest() { processor->initialize(&host); }
  ~ProcessorUnderTest() {
    processor->terminate();
    processor->release();
  }
  jsfx::vst3::Shared& shared() { return *processor->shared; }
  state_test::StateTest_Program& program() {
    return static_cast<state_test::StateTest_Program&>(shared().program());
  }

  Steinberg::Vst::HostApplication host;
  jsfx::vst3::Processor* processor = new jsfx::vst3::Processor();
};

// Tells a controller the registry number of its processor's Shared object.
inline Steinberg::tresult announceShared(jsfx::vst3::Controller& controller, int64_t number) {
  Steinberg::IPtr<Steinberg::Vst::HostMessage> message(new Steinberg::Vst::HostMessage(), false);
  message->setMessageID("jsfx.shared");
  message->getAttributes()->setInt("id", number);
  return controller.notify(message);
}

struct ShellUnderTest : ProcessorUnderTest {
  ShellUnderTest() {
    controller->initialize(&host);
    announceShared(*controller, shared().registryId);
  }
  ~ShellUnderTest() {
    controller->terminate();
    controller->release();
  }
  jsfx::vst3::Controller* controller = new jsfx::vst3::Controller();
};

}  // namespace testing_support
