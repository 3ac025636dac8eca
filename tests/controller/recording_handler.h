/*
 * Stands in for a host's component handler: each callback appends one text line to calls and
 * returns kResultOk, and take() hands those lines to the test and empties the list. queryInterface
 * answers FUnknown and IComponentHandler with the same base pointer, and IComponentHandler2 only
 * when the constructor's flag allows it. Reference counting only counts: it starts at one and
 * never frees the object, whose lifetime stays with the test that declared it.
 */
#pragma once
// A component handler that records every call the plug-in makes, one line per call, e.g.
// "begin 3", "perform 3 0.5", "end 3", "group start", "group finish", "dirty 1", "restart 4".
// It offers IComponentHandler2 unless told not to, like a host without group edits.

#include <cstdio>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace testing_support {

class RecordingHandler : public Steinberg::Vst::IComponentHandler,
                         public Steinberg::Vst::IComponentHandler2 {
 public:
  explicit RecordingHandler(bool offerHandler2 = true) : offerHandler2_(offerHandler2) {}

  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override {
    return record("begin " + std::to_string(id));
  }
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                            Steinberg::Vst::ParamValue value) override {
    char text[64];
    // %.6g keeps six significant digits, so 0.5 records as "perform 3 0.5" and 1/3 as 0.333333;
    // the id is cast so that it matches %u.
    std::snprintf(text, sizeof text, "perform %u %.6g", unsigned(id), value);
    return record(text);
  }
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override {
    return record("end " + std::to_string(id));
  }
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override {
    return record("restart " + std::to_string(flags));
  }
  Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override {
    return record("dirty " + std::to_string(int(state)));
  }
  Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override {
    return record("open editor");
  }
  Steinberg::tresult PLUGIN_API startGroupEdit() override { return record("group start"); }
  Steinberg::tresult PLUGIN_API finishGroupEdit() override { return record("group finish"); }

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    using Steinberg::FUnknownPrivate::iidEqual;
    // FUnknown is handed out through the IComponentHandler base because this class has two
    // FUnknown bases, and a plain cast to FUnknown would be ambiguous.
    if (iidEqual(iid, Steinberg::FUnknown_iid) ||
        iidEqual(iid, Steinberg::Vst::IComponentHandler_iid)) {
      *obj = static_cast<Steinberg::Vst::IComponentHandler*>(this);
    } else if (offerHandler2_ && iidEqual(iid, Steinberg::Vst::IComponentHandler2_iid)) {
      *obj = static_cast<Steinberg::Vst::IComponentHandler2*>(this);
    } else {
      *obj = nullptr;
      return Steinberg::kNoInterface;
    }
    // A successful query counts as a reference the caller is expected to release, so a caller that
    // does so leaves references where it was.
    addRef();
    return Steinberg::kResultOk;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
  Steinberg::uint32 PLUGIN_API release() override { return --references; }

  // The calls so far, then forgets them.
  std::vector<std::string> take() {
    // Swapping leaves calls empty, so each take() returns only the calls made since the previous
    // one.
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }

  std::vector<std::string> calls;
  Steinberg::uint32 references = 1;  // held by the test itself

 private:
  Steinberg::tresult record(std::string line) {
    calls.push_back(std::move(line));
    return Steinberg::kResultOk;
  }
  bool offerHandler2_;
};

}  // namespace testing_support
