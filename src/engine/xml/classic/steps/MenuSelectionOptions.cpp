// The one choice from a fixed list that many steps keep: which window, which record, which zoom level, which
// dictionary. It travels as an element with a "value" word.

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "basekit/core/ErrorCodes.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/MediaDeviceAndCallbackStepOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {

namespace {

using S = StepId;
using Word = std::u16string_view;

/// When the element is written.
enum class When : uint8_t {
    // The condition is met without any flag, but the element still needs a word: Set Playback
    // State with an unlisted number has no other word, so nothing is written.
    kAlways,
    kChoice,             ///< The step has set its choice.
    kChoiceOrPath,       ///< Or it keeps a file.
    kChoiceOrData,       ///< Or it has stored data.
    kChoiceOrOption,     ///< Or its first own option is on.
    kChoiceOrCaller,     ///< Or the caller asks for it.
    kChoiceOrNoAccount,  ///< Or the account's type is the file's own, or unknown.
};

/// Where the step keeps the number.
enum class Store : uint8_t {
    // The step's own external id. Only this store and kOrientations make the reader set kChoice
    // and mark the step as changed.
    kExternalId,
    kContentKind,   ///< Send Event: a 16-bit number, "text" when none is stored.
    kFlushType,     ///< Loop: a list value.
    kReplacement,   ///< Replace Field Contents: a 32-bit number.
    kOrientations,  ///< Set Allowed Orientations: bits of the external id.
};

/// How the reader turns the word into a number.
enum class Parse : uint8_t { kWords, kDecimal, kOrientations };

// One pair serves both directions: the writer looks up the number and takes the word, the reader
// looks up the word and takes the number. A number listed twice would be written with the first of
// its words.
struct MenuWord {
    int16_t number;
    Word word;
};

/// One element of a step's choice. The writer uses `words`, then `otherWord` for any other number (none when it is
/// empty); the reader takes `words`, then `otherWord` as `otherNumber` when that is set, else `fallback`.
struct MenuRow {
    // Not unique by itself: "ContentType" heads three rows and "DataSourceType" two, with
    // different words, so a row is identified by its element together with a step.
    Word element;
    // An initializer_list only points at its array. The rows have static storage, which keeps
    // these arrays alive; a row built inside a function and then copied out would be left with
    // dangling lists.
    std::initializer_list<StepId> steps;
    When when;
    std::initializer_list<MenuWord> words;
    // Left empty where an unlisted number has no word. The writer then drops the whole element
    // rather than write an empty value.
    Word otherWord;
    // Unset in the rows whose other word is empty. Giving one of those rows a number here would
    // make an empty value in the text a recognised word.
    std::optional<int16_t> otherNumber;
    // Need not equal `otherNumber`. For Go to Layout, "CurrentLayout" is read as kNoDestination,
    // while a word that is in no list is read as kSelected.
    int16_t fallback;
    // Decides only whether an unknown word is logged; the fallback is stored in either case.
    bool reported;
    // The reader and the writer both branch on this, so a new store needs a case in
    // GetMenuSelectionValue and one in GetStepMenuSelection.
    Store store = Store::kExternalId;
    Parse parse = Parse::kWords;
};

namespace C = StepChoice;

// Names for the `reported` column, so that the rows need no bare true or false among their other
// values.
constexpr bool kReported = true;
constexpr bool kQuiet = false;
/// A Go to Layout whose destination is not chosen yet.
constexpr int16_t kNoDestination = 0;

// clang-format off
const MenuRow kMenuRows[] = {
    {u"CurrentScript", {S::kPerformScript}, When::kChoiceOrCaller,
     {{C::RunningScript::kHalt, u"Halt"}, {C::RunningScript::kExit, u"Exit"}, {C::RunningScript::kResume, u"Resume"}},
     u"Pause", C::RunningScript::kPause, C::RunningScript::kPause, kReported},
    // Only Go to Layout has an original layout; the other steps call layout 1 the current one. Go to Layout writes
    // its steps of no destination chosen yet with the word of the others, and reads it back so.
    {u"LayoutDestination", {S::kGoToLayout}, When::kAlways,
     {{C::Layout::kOriginal, u"OriginalLayout"}, {C::Layout::kNameByCalculation, u"LayoutNameByCalc"},
      {C::Layout::kNumberByCalculation, u"LayoutNumberByCalc"}, {C::Layout::kSelected, u"SelectedLayout"}},
     u"CurrentLayout", kNoDestination, C::Layout::kSelected, kReported},
    {u"LayoutDestination", {S::kGoToRelatedRecord, S::kNewWindow, S::kGoToRecordList}, When::kAlways,
     {{C::Layout::kOriginal, u"CurrentLayout"}, {C::Layout::kNameByCalculation, u"LayoutNameByCalc"},
      {C::Layout::kNumberByCalculation, u"LayoutNumberByCalc"}, {C::Layout::kSelected, u"SelectedLayout"}},
     u"CurrentLayout", C::Layout::kOriginal, C::Layout::kSelected, kReported},
    {u"RowPageLocation", {S::kGoToRecord, S::kGoToPortalRow}, When::kChoice,
     {{C::Record::kFirst, u"First"}, {C::Record::kLast, u"Last"}, {C::Record::kPrevious, u"Previous"},
      {C::Record::kNext, u"Next"}},
     u"ByCalculation", C::Record::kByCalculation, C::Record::kByCalculation, kReported},
    {u"ShowHide", {S::kToggleStatusArea, S::kToggleTextRuler, S::kToggleMenubar, S::kToggleTouchKeyboard},
     When::kChoice, {{C::ShowHide::kShow, u"Show"}, {C::ShowHide::kHide, u"Hide"}},
     u"Toggle", C::ShowHide::kToggle, C::ShowHide::kToggle, kReported},
    {u"View", {S::kViewAs}, When::kChoice,
     {{C::View::kForm, u"Form"}, {C::View::kList, u"List"}, {C::View::kTable, u"Table"}},
     u"Cycle", C::View::kCycle, C::View::kCycle, kReported},
    {u"WindowState", {S::kAdjustWindow}, When::kChoice,
     {{C::WindowState::kResizeToFit, u"ResizeToFit"}, {C::WindowState::kMaximize, u"Maximize"},
      {C::WindowState::kMinimize, u"Minimize"}, {C::WindowState::kRestore, u"Restore"}},
     u"Hide", C::WindowState::kHide, C::WindowState::kHide, kReported},
    {u"DataSourceType", {S::kImportRecords, S::kConvertFile}, When::kChoiceOrPath,
     {{C::DataSource::kFolder, u"Folder"}, {C::DataSource::kXML, u"XMLSource"}, {C::DataSource::kODBC, u"ODBCSource"}},
     u"File", C::DataSource::kFile, C::DataSource::kFile, kReported},
    {u"DataSourceType", {S::kWriteToDataFile, S::kReadFromDataFile}, When::kAlways,
     {{C::Encoding::kUTF16, u"1"}, {C::Encoding::kUTF8, u"2"}, {C::Encoding::kBytes, u"3"}},
     {}, std::nullopt, 0, kQuiet, Store::kExternalId, Parse::kDecimal},
    {u"SaveAsType", {S::kSaveACopyAs}, When::kAlways,
     {{C::SaveACopy::kCompacted, u"CompactedCopy"}, {C::SaveACopy::kClone, u"Clone"},
      {C::SaveACopy::kSelfContained, u"SelfContainedCopy"}},
     u"Copy", C::SaveACopy::kCopy, C::SaveACopy::kCopy, kReported},
    {u"UndoRedo", {S::kUndoRedo}, When::kChoice, {{C::UndoRedo::kUndo, u"Undo"}, {C::UndoRedo::kRedo, u"Redo"}},
     u"Toggle", C::UndoRedo::kToggle, C::UndoRedo::kToggle, kReported},
    {u"ContentType", {S::kSendEvent}, When::kChoiceOrData,
     {{C::EventContent::kFile, u"File"}, {C::EventContent::kCalculation, u"Calculation"}},
     u"Text", C::EventContent::kText, C::EventContent::kText, kReported, Store::kContentKind},
    {u"ContentType", {S::kSendDDEExecute}, When::kChoiceOrData, {{C::DDETopic::kFile, u"File"}},
     u"Calculation", C::DDETopic::kCalculation, C::DDETopic::kFile, kReported},
    {u"ContentType", {S::kPerformAppleScript}, When::kChoiceOrData, {{C::AppleScript::kCalculated, u"Calculation"}},
     u"Text", C::AppleScript::kNative, C::AppleScript::kCalculated, kReported},
    {u"PauseTime", {S::kPauseResumeScript}, When::kAlways, {{C::Pause::kIndefinitely, u"Indefinitely"}},
     u"ForDuration", C::Pause::kForDuration, C::Pause::kForDuration, kReported},
    {u"UseDialPreferences", {S::kDialPhone}, When::kChoice, {{0, u"False"}}, u"True", 1, 0, kReported},
    {u"FlushType", {S::kLoop}, When::kChoiceOrOption,
     {{C::LoopFlush::kAlways, u"Always"}, {C::LoopFlush::kMinimum, u"Min"}, {C::LoopFlush::kDefer, u"Defer"}},
     {}, std::nullopt, 0, kQuiet, Store::kFlushType},
    {u"ScrollOperation", {S::kScrollWindow}, When::kChoice,
     {{C::Scroll::kHome, u"Home"}, {C::Scroll::kEnd, u"End"}, {C::Scroll::kPageUp, u"PageUp"},
      {C::Scroll::kPageDown, u"PageDown"}},
     u"ToSelection", C::Scroll::kToSelection, C::Scroll::kToSelection, kReported},
    {u"MultiUser", {S::kSetMultiUser}, When::kChoice,
     {{C::MultiUser::kOn, u"True"}, {C::MultiUser::kOnHidden, u"OnHidden"}},
     u"False", C::MultiUser::kOff, C::MultiUser::kOff, kReported},
    {u"With", {S::kReplaceFieldContents}, When::kChoiceOrData,
     {{C::Replacement::kCurrentContents, u"CurrentContents"}, {C::Replacement::kSerialNumbers, u"SerialNumbers"},
      {C::Replacement::kCalculation, u"Calculation"}},
     u"None", 0, 0, kReported, Store::kReplacement},
    {u"Zoom", {S::kSetZoomLevel}, When::kChoice,
     {{C::Zoom::k25Percent, u"25"}, {C::Zoom::k50Percent, u"50"}, {C::Zoom::k75Percent, u"75"},
      {C::Zoom::k100Percent, u"100"}, {C::Zoom::k150Percent, u"150"}, {C::Zoom::k200Percent, u"200"},
      {C::Zoom::k300Percent, u"300"}, {C::Zoom::k400Percent, u"400"}, {C::Zoom::kIn, u"ZoomIn"},
      {C::Zoom::kOut, u"ZoomOut"}},
     u"ByCalculation", C::Zoom::kByCalculation, C::Zoom::kByCalculation, kReported},
    {u"Window", {S::kMoveResizeWindow, S::kCloseWindow, S::kSelectWindow, S::kSetWindowTitle}, When::kAlways,
     {{C::Window::kCurrent, u"Current"}}, u"ByName", C::Window::kByName, C::Window::kByName, kReported},
    {u"WindowArrangement", {S::kArrangeAllWindows}, When::kChoice,
     {{C::Arrangement::kTileHorizontally, u"TileHorizontally"}, {C::Arrangement::kTileVertically, u"TileVertically"},
      {C::Arrangement::kCascade, u"Cascade"}},
     u"BringAllToFront", C::Arrangement::kBringAllToFront, C::Arrangement::kCascade, kReported},
    {u"ChgPwdOnNextLogin", {S::kAddAccount}, When::kChoiceOrNoAccount, {{0, u"False"}}, u"True", 1, 0, kReported},
    {u"ChgPwdOnNextLogin", {S::kResetAccountPassword}, When::kChoiceOrData, {{0, u"False"}}, u"True", 1, 0,
     kReported},
    {u"AccountOperation", {S::kEnableAccount}, When::kAlways, {{C::Account::kActivate, u"Activate"}},
     u"Deactivate", C::Account::kDeactivate, C::Account::kActivate, kReported},
    {u"Action", {S::kSetWebViewer}, When::kAlways,
     {{C::WebViewer::kReload, u"Reload"}, {C::WebViewer::kGoForward, u"GoForward"},
      {C::WebViewer::kGoBack, u"GoBack"}, {C::WebViewer::kGoToURL, u"GoToURL"}},
     u"Reset", C::WebViewer::kReset, 0, kQuiet},
    {u"SaveType", {S::kSaveAsReferenceFile}, When::kAlways, {{C::Records::kCurrent, u"CurrentRecord"}},
     u"BrowsedRecords", C::Records::kBeingBrowsed, 0, kReported},
    {u"SortRecordsByField", {S::kSortRecordsByField}, When::kChoice,
     {{C::SortOrder::kAscending, u"SortAscending"}, {C::SortOrder::kDescending, u"SortDescending"},
      {C::SortOrder::kByValueList, u"SortValueList"}},
     {}, std::nullopt, C::SortOrder::kAscending, kReported},
    {u"FindMatchingRecordsByField", {S::kFindMatchingRecords}, When::kChoice,
     {{C::FindMatching::kReplace, u"FindMatchingReplace"}, {C::FindMatching::kConstrain, u"FindMatchingConstrain"},
      {C::FindMatching::kExtend, u"FindMatchingExtend"}},
     {}, std::nullopt, C::FindMatching::kReplace, kReported},
    {u"InsertFrom", {S::kInsertFromDevice}, When::kAlways,
     {{C::Device::kMusicLibrary, u"Music Library"}, {C::Device::kPhotoLibrary, u"Photo Library"},
      {C::Device::kCamera, u"Camera"}, {C::Device::kVideoCamera, u"Video Camera"},
      {C::Device::kMicrophone, u"Microphone"}, {C::Device::kBarcode, u"Barcode"},
      {C::Device::kSignature, u"Signature"}},
     {}, std::nullopt, C::Device::kCamera, kQuiet},
    {u"AllowedOrientations", {S::kSetAllowedOrientations}, When::kChoice, {}, {}, std::nullopt, 0, kQuiet,
     Store::kOrientations, Parse::kOrientations},
    {u"PlaybackState", {S::kAVPlayerSetPlaybackState}, When::kAlways,
     {{C::Playback::kStopped, u"Stopped"}, {C::Playback::kPaused, u"Paused"}, {C::Playback::kPlaying, u"Playing"}},
     {}, std::nullopt, C::Playback::kStopped, kQuiet},
    {u"MainDictionary", {S::kSetDictionary}, When::kChoice,
     {{C::Dictionary::kBrazilianPortuguese, u"Portugu\u00EAs (Brasil)"},
      {C::Dictionary::kPortuguese, u"Portugu\u00EAs (Portugal)"}, {C::Dictionary::kDutch, u"Nederlands"},
      {C::Dictionary::kGermanOldRules, u"Deutsch (Alte Regeln)"}, {C::Dictionary::kSpanish, u"Espa\u00F1ol"},
      {C::Dictionary::kItalian, u"Italiano"}, {C::Dictionary::kFrench, u"Fran\u00E7ais"},
      {C::Dictionary::kUSEnglishMedical, u"US English (Medical)"},
      {C::Dictionary::kGermanNewRules, u"Deutsch (Neue Regeln)"}, {C::Dictionary::kSwissGerman, u"Schweizerdeutsch"},
      {C::Dictionary::kUSEnglish, u"US English"}, {C::Dictionary::kSwedish, u"Svenska"}},
     u"UK English", C::Dictionary::kUKEnglish, C::Dictionary::kUKEnglish, kReported},
    {u"CallbackScriptState", {S::kPerformScriptOnServerWithCallback}, When::kAlways,
     {{C::RunningScript::kHalt, u"Halt"}, {C::RunningScript::kExit, u"Exit"}, {C::RunningScript::kResume, u"Resume"},
      {C::RunningScript::kPause, u"Pause"}},
     u"Continue", C::RunningScript::kContinue, C::RunningScript::kContinue, kReported},
    {u"LLMType", {S::kSetLLMAccount}, When::kChoice,
     {{C::LLMProvider::kOpenAI, u"ChatGPT"}, {C::LLMProvider::kAnthropic, u"Anthropic"},
      {C::LLMProvider::kCohere, u"Cohere"}, {C::LLMProvider::kAFM, u"AFM"}, {C::LLMProvider::kGoogle, u"Google"},
      {C::LLMProvider::kCustom, u"Other"}},
     {}, std::nullopt, C::LLMProvider::kAnthropic, kReported},
    {u"LLMTrainAction", {S::kLLMTrain}, When::kChoice,
     {{C::TrainAction::kTrain, u"LLMTrainActionTrainModel"}, {C::TrainAction::kSave, u"LLMTrainActionSaveModel"},
      {C::TrainAction::kLoad, u"LLMTrainActionLoadModel"}, {C::TrainAction::kUnload, u"LLMTrainActionUnloadModel"}},
     {}, std::nullopt, C::TrainAction::kTrain, kReported},
};
// clang-format on

constexpr Word kContentTypeElement = u"ContentType";

/// Send Event keeps whether it sends a file, a calculation or a text; a step that never chose sends a text.
constexpr int16_t kContentKindSlot = StepSlot::SendEvent::kContentKind;
// Read and written as a 32-bit number, unlike the 16-bit content kind. Both sides must keep using
// the same width for a slot.
constexpr int16_t kReplacementSlot = StepSlot::Replace::kKind;
// Kept as a list value, whose getter reports a missing value by returning true.
constexpr int16_t kFlushTypeSlot = StepSlot::Loop::kFlushType;

/// The orientations of Set Allowed Orientations, in the order of the text, where each goes by the name of its number.
constexpr int16_t kOrientationBits[] = {
    C::Orientation::kPortrait,
    C::Orientation::kPortraitUpsideDown,
    C::Orientation::kLandscapeLeft,
    C::Orientation::kLandscapeRight,
};

// The writer's lookup, by step alone. It returns the first row that lists the step, which is
// enough because each step stands in one row only. A second row for a step would be found by the
// reader's lookup if its element differed, but never by the writer's.
const MenuRow* FindRow(StepId id) {
    for (const MenuRow& row : kMenuRows) {
        if (std::ranges::find(row.steps, id) != row.steps.end()) return &row;
    }
    // Most callers take this to mean that the step has no choice of this kind, not that something
    // failed.
    return nullptr;
}

// The reader's lookup. The element must match exactly, case included, and must belong to this
// step: "ContentType" under Loop finds nothing, although other steps have such a row.
const MenuRow* FindRow(StepId id, Word element) {
    for (const MenuRow& row : kMenuRows) {
        if (row.element == element && std::ranges::find(row.steps, id) != row.steps.end()) return &row;
    }
    return nullptr;
}

// Writes all four orientations, the ones that are off too, so the text is never empty. With only
// the portrait bit set it starts with "Portrait:On;" and ends with "Landscape Right:Off;".
unistring OrientationText(int16_t bits) {
    unistring text;
    for (unsigned i = 0; i < std::size(kOrientationBits); ++i) {
        // The name goes by the position in kOrientationBits, not by the value of the bit, so
        // reordering that array would attach names to the wrong bits.
        text += ValueToAVPlayerOrientationString(i);
        text += u':';
        text += (bits & kOrientationBits[i]) ? u"On" : u"Off";
        text += u';';
    }
    return text;
}

// The inverse of OrientationText. Entries may come in any order, an unknown name is passed over,
// and an orientation that the text doesn't mention stays off.
int16_t ParseOrientations(Word text) {
    int16_t bits = 0;
    Word state;
    // Each pass consumes the text through at least one colon, so the loop ends. In
    // "Portrait:On;Landscape Right:Off;" the first pass takes "Portrait" with "On" and leaves
    // "Landscape Right:Off;" for the second.
    for (size_t colon = text.find(u':'); colon != Word::npos; colon = text.find(u':')) {
        const Word name = text.substr(0, colon);
        text.remove_prefix(colon + 1);
        if (const size_t semicolon = text.find(u';'); semicolon != Word::npos) {
            state = text.substr(0, semicolon);
            text.remove_prefix(semicolon + 1);
        }
        for (unsigned i = 0; i < std::size(kOrientationBits); ++i) {
            // Only the exact word "On" sets a bit. Any other state, "on" included, counts as off,
            // and no error is logged.
            if (name == ValueToAVPlayerOrientationString(i) && state == u"On") bits |= kOrientationBits[i];
        }
    }
    return bits;
}

}  // namespace

// Returns the new element, or null with nothing appended when the step has no row, the row's
// condition isn't met or the number has no word. Despite its name, `always` counts only for rows
// of kChoiceOrCaller, that is for "CurrentScript" of Perform Script.
TF_XML_Result* XMLScriptStep::GenerateStepMenuSelection(TF_XML_Result* step, bool always) {
    const MenuRow* row = FindRow(GetStepId());
    if (!row) return nullptr;

    // The starting point of every condition. Apart from kAlways, the cases below can only add a
    // reason to write and never take this one away.
    bool write = mStep.Has(StepFlag::kChoice);
    switch (row->when) {
        case When::kAlways: write = true; break;
        case When::kChoice: break;
        case When::kChoiceOrPath: write = write || mStep.Has(StepFlag::kPath); break;
        case When::kChoiceOrData: write = write || mStep.HasDataKey(); break;
        case When::kChoiceOrOption: write = write || mStep.Has(StepFlag::kOption); break;
        case When::kChoiceOrCaller: write = write || always; break;
        case When::kChoiceOrNoAccount: {
            int32_t type = 0;
            // GetListValue returns true when it has no value to give, which is the unknown type.
            // The order matters: `type` is compared only after the call has had its chance to fill
            // it. Without a choice, a stored type of 0 leads to an element and a stored type of 3
            // does not.
            write = write || mStep.GetListValue(*mItems, StepSlot::Account::kType, type) || type == 0;
            break;
        }
    }
    Word name;
    // The name lookup can't fail here, since the row was found above; this test is in effect the
    // one on `write`.
    if (!write || !GetMenuSelectionName(name)) return nullptr;

    unistring word;
    // Orientations can be combined, so no single word fits the number. Their row lists no words,
    // and GetMenuSelectionValue would leave the text empty.
    if (row->store == Store::kOrientations) {
        word = OrientationText(mStep.GetExternalID());
    } else if (Word value; GetMenuSelectionValue(value)) {
        word = value;
    }
    // Has to come before AppendElement, or a number without a word would leave an element with an
    // empty value behind.
    if (word.empty()) return nullptr;
    TF_XML_Result* element = AppendElement(step, name);
    SetAttribute(element, StepXML::kValue, word);
    return element;
}

// Tells which element belongs to the step, not whether it would be written; the row's condition is
// not looked at. `name` is untouched when the result is false.
bool XMLScriptStep::GetMenuSelectionName(Word& name) const {
    const MenuRow* row = FindRow(GetStepId());
    if (!row) return false;
    name = row->element;
    return true;
}

// True means only that the step has a row. Where nothing is stored, `word` is left as the caller
// passed it, and an unlisted number may make it empty, so a caller should pass in an empty word
// and test it afterwards.
bool XMLScriptStep::GetMenuSelectionValue(Word& word) const {
    const MenuRow* row = FindRow(GetStepId());
    if (!row) return false;

    // Wider than the 16-bit numbers of the rows, so that a stored 32-bit number is compared whole:
    // 65537 doesn't turn into 1 and pick up its word.
    int32_t number = mStep.GetExternalID();
    switch (row->store) {
        case Store::kExternalId:
        case Store::kOrientations: break;
        case Store::kContentKind:
            // Without stored data there is no word, so a Send Event whose choice flag is set but
            // which has no data gets no "ContentType".
            if (!mStep.HasDataKey()) return true;
            number = C::EventContent::kText;
            // Data may exist without this slot being filled; the kind is then the text set above.
            if (mStep.HasNumericData(*mItems, kContentKindSlot)) {
                number = mStep.GetNumericData<int16_t>(*mItems, kContentKindSlot);
            }
            break;
        case Store::kFlushType:
            // Leaves at once when no flush type is stored. Going on would look up a number that
            // started as the external id, which has nothing to do with flushing.
            if (mStep.GetListValue(*mItems, kFlushTypeSlot, number)) return true;
            break;
        case Store::kReplacement:
            if (!mStep.HasDataKey()) return true;
            number = mStep.GetNumericData<int32_t>(*mItems, kReplacementSlot);
            break;
    }
    const auto* listed = std::ranges::find(row->words, number, &MenuWord::number);
    // Several numbers can share the other word, so a round trip may normalise them. For
    // "UseDialPreferences", 0 gives "False" and both 1 and 5 give "True", which is read back as 1.
    word = listed != row->words.end() ? listed->word : row->otherWord;
    return true;
}

// Answers from the table alone, without changing the step. It is stricter than
// GetStepMenuSelection, which also takes a "ContentType" that the step has no row for.
bool XMLIScriptStep::TakesChoiceElement(const TF_XML_Result* child) const {
    return FindRow(static_cast<StepId>(mStepId), child->name) != nullptr;
}

// Returns whether the child was taken, not whether its word was good: an unknown word is replaced
// by the row's fallback and the result is still true. A repeated element simply overwrites the
// number of the earlier one.
bool XMLIScriptStep::GetStepMenuSelection(const TF_XML_Result* child, const unistring& value) {
    const StepId id = static_cast<StepId>(mStepId);
    const MenuRow* row = FindRow(id, child->name);
    if (!row) {
        // Only "ContentType" is claimed for a step that has no such row. It is logged, and the
        // step gets the number 0 with its choice set. Any other element is refused with the step
        // unchanged, so the caller can try something else.
        if (!IsNamed(child, kContentTypeElement)) return false;
        LogError(unistring(StepXML::kStep), DBError(Error::kInvalidName), child->name);
        mStep.SetExternalID(0);
        mStep.SetFlag(StepFlag::kChoice, true);
        return true;
    }

    // Holds from the start what an unknown word gives, so the branches below need to change it
    // only when they recognise something.
    int16_t number = row->fallback;
    switch (row->parse) {
        case Parse::kDecimal:
            // Clamping comes before the narrowing cast: "70000" becomes 32767, where the cast
            // alone would wrap it to 4464. The number isn't compared with the row's words, so an
            // unlisted one is stored without a report.
            number = static_cast<int16_t>(std::clamp<int64_t>(value.StringToNum(), INT16_MIN, INT16_MAX));
            break;
        case Parse::kOrientations: number = ParseOrientations(value); break;
        case Parse::kWords: {
            // Words are compared exactly, without folding case or trimming blanks.
            const auto* listed = std::ranges::find(row->words, Word(value), &MenuWord::word);
            if (listed != row->words.end()) {
                number = listed->number;
            } else if (row->otherNumber && value == row->otherWord) {
                number = *row->otherNumber;
            } else if (row->reported) {
                LogError(child->name, DBError(Error::kInvalidName), value);
            }
            break;
        }
    }

    switch (row->store) {
        case Store::kFlushType:
            mStep.SetListValue(*mItems, kFlushTypeSlot, number);
            // Loop records its choice with a flag of its own; neither kChoice nor the external id
            // is touched.
            mStep.SetFlag(StepFlag::Loop::kFlushType, true);
            break;
        // No flag is set for this store or the next. The rows that use them are written under
        // kChoiceOrData, which accepts stored data in place of the choice flag.
        case Store::kReplacement: mStep.SetNumericData<int32_t>(*mItems, number, kReplacementSlot); break;
        case Store::kContentKind: mStep.SetNumericData<int16_t>(*mItems, number, kContentKindSlot); break;
        case Store::kExternalId:
        case Store::kOrientations:
            mStep.SetExternalID(number);
            mStep.SetStateFlag(ScriptStep::kChanged, true);
            // Without this flag, the rows written under kChoice would lose the element at the next
            // write, although the number itself had been stored.
            mStep.SetFlag(StepFlag::kChoice, true);
            break;
    }
    return true;
}

}  // namespace Zelto
