#pragma once
// LinearVXR_Program: the translated three-band upward/downward compressor. Every JSFX
// variable is a double of the Variables block; every section is a member function reached
// through jsfx::Program's virtual operations.
//
// Threads: @init, @slider, @block and @sample run on the audio thread (or on the
// user-interface thread under the instance lock); @gfx runs on the user-interface thread
// beside them on the same object. Variables are shared as whole doubles; the sliders, which
// the interface, the shell and host automation write from either thread, move through
// jsfx::loadShared / jsfx::storeShared.

#include <cstdint>
#include <memory>
#include <vector>

#include "effect/arithmetic.h"
#include "effect/filter_bank.h"
#include "effect/memory_layout.h"
#include "effect/preset_constants.h"
#include "effect/signal_run.h"
#include "effect/user_bank_work.h"
#include "effect/variables.h"
#include "jsfx/program.h"
#include "jsfx/shared_value.h"

namespace linear_vxr {

extern const jsfx::EffectDescriptor kDescriptor;
extern const jsfx::SliderInfo kSliders[31];
const jsfx::StringLiteral* literalTable();  // kLiteralCount entries
extern const char* const NamedStringList[18];
extern const jsfx::EmbeddedFile kEmbeddedFiles[1];

constexpr int kSliderCount = 31;
constexpr int kLiteralCount = 151;
constexpr int kNamedStringCount = 18;

// The mouse position the interface is given while an overlay (the About box, the name
// dialog) keeps the mouse to itself: far outside every control.
constexpr double kHiddenMouse = -10000;

// A menu row's caption, in base units: it starts kMenuTextIndent from the row's left edge
// (room for the current mark) and is clipped kMenuTextInset before the row's right end.
constexpr double kMenuTextIndent = 18, kMenuTextInset = 6;
// The bin's zone at the right end of a user row of the preset list, in base units: a press
// there deletes the preset, and the row's caption stops short of it while the bin shows.
constexpr double kBinZone = 26;

// The slider's range for a value that comes in from outside the audio path (a state chunk,
// a preset, the user bank): clamped to the slider's range, a value that is not finite giving
// the default. Numbers outside 1..31 pass unchanged.
double clampSliderValue(int32_t number, double value);

}  // namespace linear_vxr

class LinearVXR_Program : public jsfx::Program, public linear_vxr::Variables {
 public:
  using Biquad = linear_vxr::Biquad;

  LinearVXR_Program();
  ~LinearVXR_Program() override;

  void onInit() override { sectionInit(); }
  void onSlider() override { sectionSlider(); }
  void onBlock() override { sectionBlock(); }
  void onSample() override { sectionSample(); }
  // Stereo runs go through the frame loop in one pass; others frame by frame.
  void runSamples(const SampleRun& run) override;
  void onGfx() override { sectionGfx(); }
  void onSerialize() override { sectionSerialize(); }
  void resetVariables() override;
  double* findVariable(const char* name) override;
  void enumerateVariables(void (*callback)(const char* name, double* address, void* user),
                          void* user) override;

  // The memory element that mem[x] names: out of range lands on the dummy variable.
  double* memAt(double x) { return &memRef(x); }

  void sectionInit();
  void sectionSlider();
  void sectionBlock();
  void sectionSample();
  void sectionGfx();
  void sectionSerialize();

  void clearSignalBuffers();
  void initInterfaceTables();

  // ---- crossover and detector design ----
  void designCrossover(double kind);
  void designKernels(double kind, bool low, bool high);
  // The kernels that a redesign left pending (redesignSplitIfChanged), of kind split_mode at
  // the current split frequencies; the frame loop calls it before each block step.
  void designPendingKernels();
  void designLinearPhaseLowpass(double fc, double n, double shape);
  bool designGaussianDirectly(double fc, double n);
  void designBySampling(double fc, double n, double shape);
  const double* blackmanWindow(double taps);
  void kernelToSpectrum(double dest, double n);
  void designDetectorSplit();
  void designDetectorSplit(bool low, bool high);
  void designLowpass(Biquad& o, double f, double q);
  void designHighpass(Biquad& o, double f, double q);
  void designHighShelf(Biquad& o, double f, double gainDb, double q);
  static double biquadProcess(Biquad& o, double x);
  static void biquadReset(Biquad& o) { o.z1 = o.z2 = 0.0; }
  void updateGainDelays();
  // The four-lane groups that run the detector and weighting sections (filter_bank.h):
  // packFilterBank copies designs and states of the filter objects into them,
  // unpackFilterStates copies the running states back into the objects.
  linear_vxr::BiquadGroup* filterBank() {
    return reinterpret_cast<linear_vxr::BiquadGroup*>(ram +
                                                      int32_t(linear_vxr::layout::kFilterBank));
  }
  void packFilterBank();
  void unpackFilterStates();
  void redesignSplitIfChanged();

  // ---- signal path and gain computer ----
  // The frame loop in use (signal_run.h); tests may choose either.
  const linear_vxr::VectorPath* vectorPath = &linear_vxr::chosenVectorPath();
  // Runs s.frames frames through the frame loop, from the variables and back into them.
  void runSignal(linear_vxr::SignalRun& s);
  double bandGain(double b, double level) { return bandGainFromTable(mk_now, b, level); }
  double bandGainFromTable(double table, double b, double level);
  void updateBandCurves();
  void updateSoloMute();
  void fftConvolveBlock();
  // The values that decide what @block computes: sliders 1 to 31, ag_hash, oldc_ok, f_low,
  // f_high and split_mode, as the last @block that did its work left them (sectionBlock).
  static constexpr int kBlockInputCount = linear_vxr::kSliderCount + 5;
  void readBlockInputs(double* to);
  void readBlockState(double* to);  // the five values after the sliders
  double lastBlockInputs[kBlockInputCount] = {};
  bool lastBlockInputsValid = false;
  // The sliders that the last applySliders since @init derived its values from.
  double lastAppliedSliders[linear_vxr::kSliderCount] = {};
  bool lastAppliedSlidersValid = false;
  // The partitioned form of the block step, for blocks of a power of two (see
  // dsp_partitioned.cpp); chosen by @init from the sizes.
  void choosePartitionedSplit();
  void kernelToPartitions(double dest, double n, int firstSlot, int lastSlot);
  void partitionedConvolveBlock();

  // ---- slider mapping and parameter table ----
  void applySliders();
  void readSliders(double* to);  // sliders 1 to 31
  void defineParam(double n, double minimum, double maximum, double def, double logFlag,
                   double step);
  double quantiseParam(double n, double v);
  double paramToNorm(double n, double v);
  double paramFromNorm(double n, double* t);
  void initParamTable();

  // ---- loudness matching ----
  double settingsFingerprint();
  void initLoudness();
  void keepOrResetLoudness();
  // The estimate as @init starts it for a fresh program: ag_c and ag_t 1, no frame counted,
  // no powers, ag_hash the given fingerprint, oldc_ok 0.
  void startLoudnessEstimate(double fingerprint);
  // The seven saved values (ag_ready, ag_hash, ag_n, ag_pin, ag_pout, ag_t, ag_c) made fit to
  // carry on: each within its range (loudness.cpp), ag_t and ag_c held to ag_min .. ag_max;
  // a value out of its range starts the estimate anew. After a state read, and when @init
  // keeps the estimate.
  void makeLoudnessSound();
  void checkLoudnessSettings();
  void reestimateOutputPower();
  // The vector path's prediction, or the last one's sums when the job reads the same values:
  // settings changes that leave the curves alone (a split sweep) ask the same again and again
  // until the next frame enters the history.
  void predictLoudness(linear_vxr::LoudnessPrediction& job);
  struct LastPrediction {
    bool valid = false;
    const linear_vxr::VectorPath* path = nullptr;
    linear_vxr::LoudnessPrediction job = {};
    double history[linear_vxr::layout::kHistoryRows * linear_vxr::layout::kHistoryRowLength] = {};
  } lastPrediction;
  void dropLoudnessEstimate();
  // A finished frame of the estimate (ag_cnt reached ag_frame): counts it when it passes the
  // gates and starts the next. The SignalRun form stores a run's loudness values first and
  // takes the changed ones back.
  void completeLoudnessFrame();
  void completeLoudnessFrame(linear_vxr::SignalRun& s);
  void loadLoudness(linear_vxr::SignalRun& s);
  void storeLoudness(const linear_vxr::SignalRun& s);

  // ---- factory presets, A/B and snapshot records (presets.cpp) ----
  // User functions of the interface (user-interface thread, inside @gfx) and of @serialize;
  // every slot, k and n is a double as in the effect's own code. A record is 32 values at
  // snapAddress(slot): a used marker, then sliders 1..31. Only the preset sliders are recalled
  // (not Theme, Solo, Mute or On), each clamped to its range, and the recall marks the whole
  // state changed so that the shell passes the values on to the host.
  void initPresetTables();  // every @init, after the parameter table
  void initFirstRun();      // the first @init of the instance only
  double snapAddress(double slot);
  double snapUsed(double slot);
  double storeSnap(double slot);
  double recallSnap(double slot);
  double selectAB(double target);  // the A/B buttons: the target, or 0 when already active
  double copyToOtherAB();          // "Copy to B" / "Copy to A"
  double isPresetParam(double n);
  double applyFactoryPreset(double k);
  double stepFactoryPreset(double step);  // the arrows beside the preset pill: +1 or -1
  double initFactoryPreset(double k);
  double setFactoryValue(double n, double value);
  // The preset sliders from the record at base, then the whole state marked changed.
  double recallPresetSliders(double base);

  // ---- shared user bank and preset files (user_bank.cpp, user_bank_files.cpp, user_names.cpp)
  // Every instance shows the 98 user presets in its local copy; the shared copy lives in the
  // gmem block, each used item is mirrored as a preset file, and the files decide. A change
  // is queued (bankWork) and done by a step on the folder that reads the files before it picks
  // a slot or writes (user_bank_files.cpp); a step that cannot have the folder at once leaves
  // the work for a later frame or timer tick, and the local copy shows the waiting presets
  // meanwhile. User-interface thread only, and never while the audio thread may wait: from
  // @gfx (pollBank first thing in every frame), after a state read (afterStateRead), from
  // the shell's timer (deferredWork) and at the instance's end (finishBankWork, from the
  // destructor), never inside @serialize.
  double bankItemBase(double k);
  double bankItemSize();
  double bankSegmentAddress(double segment, double k);
  double bankSegmentOffset(double segment);
  double bankSegmentLength(double segment);
  double bankItemUsed(double k);
  double localUserSlotUsed(double k);
  double bankValuesEqual(double a, double b);
  double bankItemEquals(double k, double i);
  double copyBankItem(double k, double i, double direction);  // direction 1: local to bank
  // The local presets become the bank's items, less the ones this instance is deleting, with
  // the presets it has yet to save in free slots; the current preset follows its settings.
  double reloadBank();
  double pollBank();
  // The files read again now (waiting for another process a moment at most): the preset
  // menu and the Save button show what the folder holds when they open.
  double refreshBank();
  double deleteUserPreset(double k);  // 0 when done or delayed, -1 when the folder refused it
  double firstFreeUserSlot();         // -1 when all 98 are used
  double saveAsNewUserPreset();       // the name dialog for the first free user preset
  double currentUserPreset();  // k of the current user preset, or -1
  double setCurrentUser(double k);
  double setUserName(double k, double string);
  double userNameToString(double k, double string);
  double userPresetLabel(double k, double string);
  // Ends the name dialog with the text of name_edit as the name of user preset name_edit_slot
  // (empty: "User" and the slot number plus one) and leaves the slot in name_saved_slot.
  double commitNameEntry();
  // The end of the frame after commitNameEntry: the current settings under the typed name
  // are saved into the dialog's slot when it is still free (a Replace: when it still holds
  // the preset it replaces), else into the first free one, and made current. A folder that
  // refuses the save opens the dialog again with the reason; a busy one delays it.
  double saveCommittedUserPreset();

  // The bank work a state read leaves to be done once the instance lock is let go.
  enum BankMerge { kNoBankMerge, kRefreshBank, kMergeBank };
  int pendingBankMerge = kNoBankMerge;
  void afterStateRead() override;
  void deferredWork() override;
  double runPendingBankMerge();
  // The queued work done at the instance's end (its destructor, on the thread that lets the
  // instance go), waiting up to about a second for a busy folder, a wait that instances ending
  // meanwhile share; nothing when nothing waits.
  void finishBankWork() noexcept;

  // Local preset k, segment by segment as a bank item holds it, and whether item i holds
  // such a copy.
  static constexpr int kBankItemValues = linear_vxr::kPresetValues;
  void copyLocalPreset(double k, double* values);
  void copyPresetToLocal(double k, const double* values);
  bool bankItemHolds(double i, const double* values);
  // The user preset that shows these values: preferred when it does, else the first; -1.
  double userPresetShowing(const double* values, double preferred);

  // What the preset menu says of the bank: user preset k waits to be saved; the line that
  // tells why presets wait or a change failed, formatted into string (false: nothing to say).
  bool userPresetUnsaved(double k) {
    return k >= 0 && k < 98 && bankWork.findPlacedAt(int32_t(k)) != bankWork.saves.end();
  }
  bool bankStatusCaption(double string);
  // The reason a change could not be made, in the help language.
  double folderErrorText(jsfx::PresetFolderError error);
  // Why the name dialog is open again: the folder refused the save (kNone: it was not).
  jsfx::PresetFolderError nameEntryError = jsfx::PresetFolderError::kNone;

  linear_vxr::BankWork bankWork;
  // Presets a state brought past the 98 slots: read by @serialize, queued after the read.
  std::vector<linear_vxr::PresetValues> stateOverflow;

 private:
  std::unique_ptr<jsfx::PresetFolderStep> beginBankStep(double lockWaitSeconds,
                                                        jsfx::PresetLockWait wait);
  void ensureBank();
  bool saveBankItemFile(jsfx::PresetFolderStep& step, double k);
  void syncBankFiles(jsfx::PresetFolderStep& step);
  double slotForNewPreset(const jsfx::PresetFolderStep& step, double k);
  double matchingBankItem(const double* values);
  void finishBankChange();
  // reloadBank; forgetGoneCurrent: a current user preset that no slot shows any more stops
  // being current (after a step of this instance), else its number stays while its slot is
  // empty.
  void showBank(bool forgetGoneCurrent);
  // The preset the current number stood for when its slot last showed one, and that slot (-1:
  // none).
  double currentPresetValues[kBankItemValues] = {};
  double currentPresetSlot = -1;
  // Does the queued work when the folder can be had (now: whatever the retry time says).
  void runBankWork(double lockWaitSeconds, bool now,
                   jsfx::PresetLockWait wait = jsfx::PresetLockWait::kCaller);
  void applyBankWork(jsfx::PresetFolderStep& step);
  bool writeBankItem(jsfx::PresetFolderStep& step, double k, const double* values);
  // Queues a save (replaces: the slot of the preset it replaces, or -1); its id, or 0 when the
  // queue is full.
  uint64_t queueSave(const double* values, double replaces, const double* replaced,
                     double shownAt, bool merges);
  void queueStatePresets();
  double bankClock();

 public:
  // ---- saved state (serialize.cpp) ----
  double legacyReleaseToTime(double v);

  void setEmbeddedFiles(const jsfx::EmbeddedFile* files, int32_t count) {
    embeddedFiles = files;
    embeddedFileCount = count;
  }

  // Memory cell by index for the effect's own regions (indices known to be in range).
  double& cell(double index) { return memRef(index); }

  // ---- drawn interface: @gfx on the user-interface thread (ui_*.cpp) ----
  // Slider n (1..256, else the dummy variable) read and written whole, since the audio
  // thread reads and writes the same variables.
  double sliderValue(double n);
  void setSliderValue(double n, double v);

  // Frame (ui_frame.cpp, ui_layout.cpp, ui_draw.cpp).
  void initInterfaceRegions();  // every @init: the interface's memory regions
  void initInterfaceState();    // the interface's start values, from initFirstRun
  double interfaceScale();
  void createFonts();
  void layoutBase();
  void measureHeaderTexts();
  void layoutHeader();
  void updateLevelDisplay();
  void decideRedraw();
  bool bandHeard(int band);
  void drawBandBars();
  void drawFullFrame();
  void drawHeader();
  void drawPresetPill();
  void drawBandsBlock();
  void drawGainKnob(int band);
  void drawSoloMute(int band);
  void drawKnobStrip();
  void endInterfaceFrame();
  // The B slot is the active one (A otherwise, also while both slots are the same).
  bool bSlotActive();

  // Themes (ui_theme.cpp): colours are 0xRRGGBB.
  void applyTheme(double style);
  void setColour(double colour);
  void setColourAlpha(double colour, double alpha);
  void setRgb(double red, double green, double blue, double alpha = 1);  // parts 0..1

  // Widgets and geometry (ui_widgets.cpp). Strings are handles.
  void drawKnob(double i, double cx, double cy, double radius);
  void drawFader(double n, double id, double caption, double x);
  void drawBandBar(double b, double heard);
  void drawBandBarDetailed(double b, double heard);
  void drawSwitchPair(double selected, double hovered, double faceColour, double caption0,
                      double caption1, double x0, double y0, double w, double h);
  void drawMenuRow(double x, double y, double w, double caption, double hovered,
                   double disabled, double current,
                   double rightInset = linear_vxr::kMenuTextInset);
  void drawButton(double x, double y, double w, double h);
  void fillRect(double x, double y, double w, double h);
  void fillRoundRect(double x, double y, double w, double h, double radius);
  void drawCentredText(double text, double x, double y, double w, double h);
  void formatGain(double v);  // into kv
  double bandRowY(double band);
  double bandBarY(double band);
  double splitHandleY(double which);
  double buttonRowY(double band, double which);
  double columnX(double i);
  double faderY(double db);
  double levelToX(double db);
  void bandThresholdColumns(double b, double* xu, double* xd);
  void drawBandMeter(double b, double heard, double y);
  void selectFont(double slot);
  void measureString(double handle);  // into tw, th
  void drawString(double handle);
  void drawStringClipped(double handle, double right, double bottom);
  void copyString(double dest, double source);
  void formatString(double dest, double format, double value);

  // Controls and gestures (ui_controls.cpp).
  void runControls();
  void hoverControls();
  void pressControls();
  void dragControls();
  void wheelControls();
  double automateSlider(double n, double endTouch);
  void setParamFromUi(double n, double v);
  void commitParam(double n, double v);
  double knobSlider(double i);
  double dragIdToSlider(double id);
  void beginDrag(double id);
  void resetParamToDefault(double id);
  double mouseInHeaderPill(double x, double w);

  // Help line (ui_help.cpp) and About box (ui_about_box.cpp), preset overlays
  // (ui_preset_menu.cpp), name dialog (ui_name_dialog.cpp): called by the frame at fixed
  // places.
  void layoutAboutBox();
  void aboutBoxInput();
  void drawHelpLine();
  void drawAboutBox();
  void presetMenuInput();
  void drawPresetOverlay();
  void handleNameEntryKeys();
  double drawNameDialog();  // -1 in the frame in which a click closes the dialog, else 0

  // Preset menus (ui_preset_menu.cpp, ui_preset_menu_draw.cpp).
  double buildUserList();  // the used user presets into pm_ulist; returns pm_un
  double menuRowCount(double list);
  void layoutPresetMenus();
  void layoutPresetList();  // pm_n, pm_vis, pm_scroll and pm_ry for the list of pm_cat
  bool saveRowCaption();    // the User list's save row into pm_label; true: the bank is full
  double presetListWidth();  // pm_rw
  void presetListInput();
  void saveMenuInput();
  void deleteConfirmationInput();
  // The preset menu as it stands (where its columns and rows lie, and the presets of the User
  // list's rows), as one number; presetMenuShown is that number when the menu was last drawn,
  // 0 when it was not drawn since it opened. A press acts only on the menu the user saw.
  uint64_t presetMenuPicture();
  uint64_t presetMenuShown = 0;
  // The preset the delete confirmation stands for, as it was when its bin was pressed. pm_del
  // follows it to whichever slot shows it now (a preset that waited for the folder may have
  // been saved into another slot, and another process's preset into the one it showed in),
  // and the confirmation closes when none does.
  double deletingPreset[kBankItemValues] = {};
  void drawPresetList();
  void drawSaveMenu();
  void drawDeleteConfirmation();

  // Name dialog (ui_name_dialog.cpp). Both open the dialog for user preset k and return 1;
  // openNameEntryAt is the entry of the save commands.
  double openNameEntry(double k);
  double openNameEntryAt(double k);
  void reopenNameEntry(double k, bool replacing, jsfx::PresetFolderError error);
  // The dialog was opened for the first free user preset: its commit takes the first free
  // one again when another instance has used that slot meanwhile.
  bool nameEntryAsNew = false;
  // Otherwise it replaces the preset it was opened for, as it was then; the save step checks
  // that its slot still holds that preset.
  double replacedPreset[kBankItemValues] = {};

  // One-line UTF-8 text field (ui_text_field.cpp): one field at a time, its caret and view in
  // pt_pos and pt_view. Strings are handles; positions are byte indices.
  double textFieldKey(double s, double c, double limit);
  double insertTypedChar(double s, double limit, double c);
  double deleteTextRange(double s, double from, double to);
  double prevCharPos(double s, double p);
  double nextCharPos(double s, double p);
  double caretToEnd(double s);
  double layoutTextField(double s, double x, double y, double w, double h, double innerPad,
                         double clicked, double mouseX, double mouseY);
  double scrollTextField(double s, double innerWidth);
  double textPrefixWidth(double s, double from, double to);

  // The literal of a pair (Russian first, English second) in the language of help_lang.
  double textInHelpLanguage(int pair);
};
