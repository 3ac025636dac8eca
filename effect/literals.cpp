// The effect's literal strings (handle 10000 + k for literal k) and its named strings.
// English and Russian texts stand side by side in the order the interface reads them.

#include "effect/linear_vxr_program.h"
#include "effect/string_handles.h"

namespace linear_vxr {

// Builds a StringLiteral from a string literal: the text and its length, which is sizeof minus the
// terminating zero. The length counts chars (bytes), not letters, so a Cyrillic text is longer
// than its letter count. For example, LIT("dB") has length 2. The argument must be a literal (a
// char array): a pointer would give the size of the pointer instead.
#define LIT(text) {text, int32_t(sizeof(text) - 1)}

// The position in this array is the literal's number, so inserting or removing an entry renumbers
// every later one. The range comments must move with it. Help texts come in pairs by help index i:
// English at 8 + 2i, Russian at 9 + 2i. For example, TIME has help index 2, so its English text is
// entry 12 and its Russian text is entry 13. The dialog and About pairs run the other way, Russian
// first. In the printf-style formats, "%%" prints one percent sign and \" is one byte of the text.
static constexpr jsfx::StringLiteral kLiteralList[] = {
    // 0-6: factory preset names
    LIT("Default"), LIT("Gentle"), LIT("Strong"), LIT("VXR 40"), LIT("Lift only"),
    LIT("Press only"), LIT("Drum detail"),
    // 7: version text
    LIT("v1.8.1"),
    // 8-59: help line texts by help index, English then Russian
    LIT("ZAMP - three-band upward + downward compression with a linear-phase split: safe in "
        "parallel and with other mics."),
    LIT("ZAMP - трёхполосное сжатие вверх и вниз с линейно-фазовым кроссовером: безопасно в "
        "параллели и с другими микрофонами."),
    LIT("DEPTH - how much of it: the strength of both stages and the band makeup. Double-click "
        "resets (30 %)."),
    LIT("DEPTH - сколько обработки: сила обеих ступеней и подъём полос. Двойной клик - сброс "
        "(30 %)."),
    LIT("TIME - how fast the bands recover after a loud sound: left fast and gritty, right slow "
        "and smooth."),
    LIT("TIME - как быстро полосы восстанавливаются после громкого: влево быстро и зернисто, "
        "вправо медленно и гладко."),
    LIT("IN - input gain, before the bands: with Auto Gain on it drives the compression, the "
        "loudness stays."),
    LIT("IN - громкость на входе, до полос: с Auto Gain она добавляет сжатия, громкость "
        "остаётся."),
    LIT("OUT - output gain, after Auto Gain. Drag or use the wheel (0.5 dB, 0.1 dB with Shift); "
        "double-click resets."),
    LIT("OUT - громкость на выходе, после Auto Gain. Тяните или крутите колесо (0.5 dB, с Shift "
        "0.1 dB); двойной клик - сброс."),
    LIT("NEW - soft band split, clean attack. OLD - sharp split like VXR (LR4), a slight "
        "pre-ring."),
    LIT("NEW - мягкий раздел полос, чистая атака. OLD - чёткий, как у VXR (LR4), лёгкий "
        "пред-звон."),
    LIT("THRESHOLD - drag the pair up / down: under the green line the band is lifted, over the "
        "red one pressed."),
    LIT("ПОРОГ - тяните пару вверх / вниз: ниже зелёной линии полоса поднимается, выше красной "
        "прижимается."),
    LIT("GAIN - the band's level after its compression, +-12 dB (0 at 12 o'clock). Drag; "
        "double-click resets."),
    LIT("GAIN - уровень полосы после её сжатия, +-12 dB (0 - на 12 часов). Тяните; двойной "
        "клик - сброс."),
    LIT("GREEN ZONE - the band's lift of quiet sound (upward). A click switches it off / on "
        "(hatched - off)."),
    LIT("ЗЕЛЁНАЯ ЗОНА - подъём тихого в полосе (upward). Клик выключает / включает (штриховка "
        "- выключено)."),
    LIT("RED ZONE - the band's press of loud sound (downward). A click switches it off / on "
        "(hatched - off)."),
    LIT("КРАСНАЯ ЗОНА - прижим громкого в полосе (downward). Клик выключает / включает "
        "(штриховка - выключено)."),
    LIT("UPWARD - strength of the lift under the thresholds, for all bands."),
    LIT("UPWARD - сила подъёма ниже порогов, для всех полос."),
    LIT("DOWNWARD - strength of the press over the thresholds, for all bands."),
    LIT("DOWNWARD - сила прижима выше порогов, для всех полос."),
    LIT("AUTO - lit: the output kept as loud as the input (K-weighted, about 2 s); dark: the raw "
        "VXR level."),
    LIT("AUTO - горит: выход такой же громкий, как вход (K-взвешивание, около 2 с); погашена: "
        "уровень как у VXR."),
    LIT("SPLIT - drag it up / down: low split 60..130 Hz, high split 1.6..4 kHz. Double-click "
        "resets (88 Hz, 2.5 kHz)."),
    LIT("РАЗДЕЛ - тяните вверх / вниз: нижний 60..130 Гц, верхний 1.6..4 кГц. Двойной клик - "
        "сброс (88 Гц, 2.5 кГц)."),
    LIT("S - solo the band (several can be on). Auto Gain waits while you listen this way."),
    LIT("S - соло полосы (можно несколько). Auto Gain ждёт, пока вы так слушаете."),
    LIT("M - mute the band. Auto Gain waits while a band is muted."),
    LIT("M - выключить полосу. Auto Gain ждёт, пока полоса выключена."),
    LIT("MIX - the processed sound with the dry input; the dry is delayed the same, so any mix "
        "is phase true."),
    LIT("MIX - обработка с сухим сигналом; сухой задержан так же, поэтому смесь без проблем с "
        "фазой."),
    LIT("ON - the plug-in on / off. Off: the dry input, still delayed by the latency - the track "
        "does not shift."),
    LIT("ON - плагин включён / выключен. Выключен: сухой вход с той же задержкой - дорожка не "
        "сдвигается."),
    LIT("BANDS - the band's level at the input; in the green zone it is lifted, in the red one "
        "pressed."),
    LIT("ПОЛОСЫ - уровень полосы на входе; в зелёной зоне она поднимается, в красной "
        "прижимается."),
    LIT("A / B - two settings to compare; a click on the active one switches."),
    LIT("A / B - две настройки для сравнения; клик по активной переключает."),
    LIT("COPY - copies the current settings to the other slot."),
    LIT("COPY - копирует текущие настройки в другую ячейку."),
    LIT("PRESETS - factory presets and your own (up to 98; the bin on a row deletes one)."),
    LIT("ПРЕСЕТЫ - заводские и свои (до 98; корзина в строке удаляет пресет)."),
    LIT("SAVE - stores the current settings as a new user preset, or replaces the current one."),
    LIT("SAVE - сохраняет текущие настройки как новый пресет или заменяет текущий."),
    LIT("THEMES - Graphite, Console, Instrument."),
    LIT("ТЕМЫ - Graphite, Console, Instrument."),
    LIT("? - this help line on or off. Its language is in the About box (click the name)."),
    LIT("? - включает и выключает эту строку. Язык выбирается в окне About (клик по названию)."),
    LIT("ZAMP - three-band compressor. A click on the name opens the About box: the version and "
        "a few words about the maker."),
    LIT("ZAMP - трёхполосный компрессор. Клик по названию открывает окно About: версия и пара "
        "слов об авторе."),
    // 60-64: knob captions
    LIT("Depth"), LIT("Time"), LIT("Upward"), LIT("Downward"), LIT("Mix"),
    // 65-69
    LIT("ZAMP"), LIT(""), LIT("%c"), LIT("User %d"), LIT("Arial"),
    // 70-77: name dialog, Russian then English
    LIT("Имя пресета"), LIT("Preset name"), LIT("Введите имя..."), LIT("Enter a name..."),
    LIT("Отмена"), LIT("Cancel"), LIT("Сохранить"), LIT("Save"),
    // 78-101: interface labels and formats
    LIT("0.0"), LIT("%+.1f"), LIT("%d %%"), LIT("Copy to B"), LIT(" dB"), LIT("A"), LIT("B"),
    LIT("Copy to A"), LIT("No preset"), LIT("%d"), LIT("Wg"), LIT("LOW"), LIT("MID"),
    LIT("HIGH"), LIT("S"), LIT("M"), LIT("%d Hz"), LIT("%.1f kHz"), LIT("NEW"), LIT("OLD"),
    LIT("AUTO"), LIT("IN"), LIT("OUT"), LIT("?"),
    // 102-108: preset menu
    LIT("Factory"), LIT("User"), LIT(">"), LIT("+  Save current as new..."),
    LIT("%d presets: delete one first"), LIT("Replace \"%s\""), LIT("+  Save as new..."),
    // 109-114: delete confirmation, Russian then English
    LIT("Удалить пресет \"%s\"?"), LIT("Delete preset \"%s\"?"),
    LIT("Он исчезнет из всех ZAMP. Отменить нельзя."),
    LIT("It goes from every ZAMP. This can't be undone."), LIT("Удалить"), LIT("Delete"),
    // 115-116: About box tagline, Russian then English
    LIT("Сжатие вверх и вниз в трёх полосах, фаза как у исходника."),
    LIT("Upward + downward in three bands, phase true to the source."),
    // 117-121: about the maker; the third line opens the maker's web page
    LIT("Made by Halvik, a small workshop for mixing tools."),
    LIT("Free to use in any session, at home or in the studio."),
    LIT("Open the Halvik web page"),
    LIT("News, manuals and feedback are on the web page."),
    LIT("Thank you for listening with ZAMP."),
    // 122-134: About box
    LIT("Язык подсказок"), LIT("Help language"), LIT("English"), LIT("Русский"),
    LIT("Размер окна"), LIT("Window size"), LIT("%d%%"),
    LIT("Окно JSFX задаёт хост: тяните за угол. В VST3 - 50...150 %."),
    LIT("The JSFX host sizes a JSFX window: drag its corner. The VST3 offers 50...150 %."),
    LIT("Клик в другом месте закрывает окно."), LIT("Click anywhere else to close."),
    LIT("Клик в любом месте закрывает окно."), LIT("Click anywhere to close."),
    // 135-150: what the presets folder did with a change, Russian then English
    LIT("%s (не сохранён)"), LIT("%s (not saved)"),
    LIT("Папка пресетов занята: сохраню, как освободится"),
    LIT("The presets folder is busy: saving once it is free"),
    LIT("Не сохранено: %s"), LIT("Not saved: %s"),
    LIT("Не удалено: %s"), LIT("Not deleted: %s"),
    LIT("нет прав на запись в папку пресетов"), LIT("no permission to write the presets folder"),
    LIT("диск заполнен"), LIT("the disk is full"),
    LIT("в папку пресетов не записать"), LIT("the presets folder cannot be written"),
    LIT("Ещё %d ждут свободного места"), LIT("%d more wait for a free place"),
};

#undef LIT

// Fails the build when an entry is added or removed without changing kLiteralCount. It checks only
// the count: two entries that swap places still pass.
static_assert(sizeof(kLiteralList) / sizeof(kLiteralList[0]) == kLiteralCount,
              "every literal number has its text");

// Returns the first element of a static array, so the pointer stays valid for the whole run. It
// carries no length: a caller indexes it by literal number and must keep that number below
// kLiteralCount.
const jsfx::StringLiteral* literalTable() { return kLiteralList; }

// Built by the X-macro: LINEARVXR_NAMED_STRINGS applies the local macro to each name, and each use
// yields that name's spelling and a comma. Entry i is therefore the i-th name in the list's order.
// If the list gave fewer names than kNamedStringCount, the remaining pointers would be null. More
// names would not compile. The macro is undefined right after, so it does not reach later code.
const char* const NamedStringList[kNamedStringCount] = {
#define LINEARVXR_NAMED_STRING_NAME(name) #name,
    LINEARVXR_NAMED_STRINGS(LINEARVXR_NAMED_STRING_NAME)
#undef LINEARVXR_NAMED_STRING_NAME
};

// Ties the count in the str namespace to the length of NamedStringList. If the two drift apart,
// the build stops, instead of leaving a number on one side with no entry on the other.
static_assert(str::kNamedCount == kNamedStringCount, "one name per named string");

}  // namespace linear_vxr
