// The editor's parameters and line of a step, and the display strings of single options.

#include "basekit/number/FixPt.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/script/LayoutTransitionAnimations.h"
#include "engine/script/RunMode.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/StepTextStyles.h"
#include "engine/script/text/StepTextResources.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/lists/ScriptStepParameterStringBuilder.h"
#include "strings/common.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {

namespace {

unistring Quoted(const unistring& name) { return ParameterListFactory::WrapInLocalizedSmartQuotes(name); }

// The compatibility mode is a set of bits. kAll counts as no restriction and yields false whatever
// modes holds; with another mode, one bit in common is enough.
bool IsRestrictedTo(uint32_t modes) {
    const uint32_t mode = ScriptStep::GetCompatibilityMode();
    return mode != RunMode::kAll && (mode & modes) != 0;
}

// Callers add the note to the piece before the piece goes to the line, so it stays beside the text
// it qualifies.
void AppendNote(unistring& piece) {
    piece += u' ';
    piece += Localized(StringId::kStepIncompatible);
}

}  // namespace

// The editor

void ScriptStep::GetParameters(DBCatalogItemList& list, std::vector<std::shared_ptr<ScriptStepParameter>>& parameters,
                               int mode) {
    // GenerateParameters must run before GetParameters, which hands out what it built. The
    // assignment then replaces whatever the caller's vector held.
    ParameterListFactory factory(this, &list, mode);
    factory.GenerateParameters();
    parameters = factory.GetParameters();
}

void ScriptStep::GetDisplayString(const DBCatalogItemList& list, unistring& line, bool flag, const TFLayout* /*layout*/,
                                  bool fullMode) const {
    line = ScriptStepParameterStringBuilder::GetStepString(
        this, &list, fullMode ? ParameterListFactory::kFull : ParameterListFactory::kBrief, flag);
}

// The order of the calls is the order of the texts on the line. Returned errors are dropped, and
// the script reference is not even checked (noCheck is true), so a broken reference can show up
// here only as placeholder text.
void ScriptStep::AppendDefaultDisplayString(const DBCatalogItemList& list, bool printForm, unistring& line) const {
    AppendFlags(line, printForm, &list);
    (void)AppendScriptName(list, line, false, true);
    (void)AppendFieldName(list, line, u';');
    (void)AppendFileName(list, line, true);
    AppendFileReference(list, line);
    AppendTableName(list, line);
    AppendTextData(list, line, StepSlot::kMain, true);
    AppendCalcString(list, line, {}, StepSlot::kMain, kMaxCalcLength, false);
}

// Fields

void ScriptStep::AppendFieldName(const DBCatalogItemList& list, Text& text, const DBFieldSpec& field, ResourceId label,
                                 char16_t separator) const {
    Text name;
    // A field given by the caller wins over the step's own. KUnknown means that none was given; if
    // the step has no field of its own either, nothing is appended, not even the label or the
    // separator.
    if (field.GetFieldKey() != KUnknown) {
        // A field that an import creates has no name yet.
        const bool newTable = Id() == StepId::kImportRecords && field.GetTableKey() == TFImportOptions::KNewTable;
        (void)name.Append(csUnderline, newTable ? unistring::NumToString(field.GetFieldKey().GetSerialKeyValue())
                                                : field.GetName(list.GetFileUser()));
    } else if (Has(StepFlag::kField)) {
        const DBFieldSpec own = GetFieldSpec();
        // A step can target a variable instead of a field. The name is then kept as text in
        // kTargetVariableSlot, and the repetition is added to it here.
        if (IsVariable(own)) {
            (void)name.Append(csUnderline, GetTextData(list, kTargetVariableSlot));
            AppendRepetition(list, own, name);
        } else {
            (void)name.Append(csUnderline, GetFieldName(list, own));
        }
    } else {
        return;
    }
    // The placeholder is set in the plain style, while names that were found are underlined.
    if (name.empty()) (void)name.Append(csPlain, Localized(StringId::kMissingField));
    AppendText(text, name, label, false, separator);
}

void ScriptStep::AppendRepetition(const DBCatalogItemList& list, const DBFieldSpec& field, Text& text) const {
    unistring suffix;
    AppendRepetition(list, field, suffix);
    if (!suffix.empty()) (void)text.Append(csUnderline, suffix);
}

// Data sources and tables

namespace {

unistring DataSourceName(const DBCatalogItemList& list, const HBAbstractKey& key) {
    return list.GetFileUser().GetFileRefCatalog().GetMemberName(key);
}

}  // namespace

void ScriptStep::AppendFileReference(const DBCatalogItemList& list, unistring& line) const {
    const StepId id = Id();
    if (id != StepId::kOpenFile && id != StepId::kCloseFile && id != StepId::kRelogin) return;
    unistring text;
    // The flag says that the step names a data source. If the catalog returns no name for it, the
    // placeholder is shown without quotes.
    if (Has(StepFlag::kFileReference)) {
        const unistring name = DataSourceName(list, GetFileReferenceKey(list));
        text = name.empty() ? Localized(StringId::kMissingItem) : Quoted(name);
    } else {
        // Without a data source, Open File has nothing to open and shows the missing item, while
        // the other two steps refer to the current file.
        text = Localized(id == StepId::kOpenFile ? StringId::kMissingItem : StringId::kStepCurrentFile);
    }
    AppendString(line, text);
}

void ScriptStep::GetFileReferenceName(const DBCatalogItemList& list, unistring& name) const {
    const HBAbstractKey key = GetFileReferenceKey(list);
    name = key.empty() ? Localized(StringId::kStepCurrentFile) : DataSourceName(list, key);
}

Error ScriptStep::AppendBaseTableName(const DBCatalogItemList& list, unistring& line, bool withLabel) const {
    unistring piece;
    if (withLabel) {
        piece = Localized(StringId::kStepBaseTable);
        piece += u": ";
    }
    Error result;
    // An external id of 0 stands for the current table. With another value the reference key names
    // the table, which need not exist in the catalog any more.
    if (GetExternalID() != 0) {
        const DBTableCatalog& tables = list.GetFileUser().GetTableCatalog();
        const HBAbstractKey table = GetReferenceKey();
        if (tables.MemberExists(table)) {
            piece += Quoted(tables.GetMemberName(table));
        } else {
            // The placeholder goes to the line and the error to the caller, so a caller that
            // ignores the result still shows that the table is missing.
            piece += Localized(StringId::kMissingTable);
            result = Error::kTableMissing;
        }
    } else {
        piece += Localized(StringId::kStepTextCurrentTable);
    }
    AppendString(line, piece);
    return result;
}

Error ScriptStep::AppendAnimationName(const DBCatalogItemList& list, unistring& line, bool withNote,
                                      bool withLabel) const {
    // A step without a stored animation reads as kNone. Values of 0 or less append nothing and
    // count as success.
    const int32_t value = GetListValueOr(list, kAnimationSlot, LayoutTransitionAnimations::kNone);
    if (value <= 0) return {};
    // The menu table maps the stored value to its text. A value that it does not hold falls
    // through to the end, where nothing is appended and no error is returned.
    for (const auto& item : LayoutTransitionAnimations::menuItemValuesAndStrIDs) {
        if (item.value != value) continue;
        unistring piece = Localized(item.name);
        Error result;
        // Only a device plays the animations.
        if ((GetCompatibilityMode() & RunMode::kMobile) == 0) {
            // The error is returned whether or not the note is wanted; withNote affects the text
            // alone.
            result = Error::kCommandUnavailable;
            if (withNote) AppendNote(piece);
        }
        AppendStringAndLabel(line, piece, withLabel ? ResourceId(StringId::kStepAnimation) : ResourceId{});
        return result;
    }
    return {};
}

// Single steps

void ScriptStep::AppendExternalStepInfo(const DBCatalogItemList& list, unistring& line, bool allParameters) const {
    ParameterListFactory factory(const_cast<ScriptStep*>(this), const_cast<DBCatalogItemList*>(&list),
                                 ParameterListFactory::kFull);
    factory.GenerateParameters();
    bool previousHadText = false;
    for (const auto& parameter : factory.GetParameters()) {
        // With allParameters set, hidden, disabled and less important parameters are taken too.
        // Otherwise all three conditions must hold.
        const bool taken =
            allParameters || (parameter->GetImportance() == ScriptStepParameter::ParameterImportance::kAlways &&
                              parameter->IsVisible() && parameter->IsEnabled());
        if (!taken) continue;
        // The separator is written before a parameter and depends on whether the last taken one
        // had a label or a value. With the texts A, nothing, B, the second adds "; " after A and
        // clears the mark, so B follows without another one and the line reads "A; B". Skipped
        // parameters do not touch the mark.
        if (previousHadText) line += u"; ";
        const unistring value = parameter->GetDisplayValue();
        if (!parameter->GetLabel().empty()) {
            line += parameter->GetLabel();
            line += u": ";
        }
        line += value;
        previousHadText = !parameter->GetLabel().empty() || !value.empty();
    }
}

Error ScriptStep::AppendWebViewerString(const DBCatalogItemList& list, unistring& line, bool withNote) const {
    const int16_t action = GetExternalID();
    // Going to a URL has no action text: its calculation goes to the line under the URL label, and
    // the restriction below does not apply.
    if (action == StepChoice::WebViewer::kGoToURL) {
        AppendCalcString(list, line, StringId::kStepURL, StepSlot::SetWebViewer::kURL, kMaxCalcLength, false);
        return {};
    }
    unistring piece = Localized(StringId::kStepTextWebViewerAction);
    switch (action) {
        case StepChoice::WebViewer::kReload:
        case StepChoice::WebViewer::kGoForward:
        case StepChoice::WebViewer::kGoBack:
            // The texts lie in one run that starts at Reset, in the order of the action constants.
            // An action 2 above kReset takes the text 2 ids after kStepTextWebViewerReset, so
            // neither order may change alone.
            piece += Localized(StringId::kStepTextWebViewerReset + (action - StepChoice::WebViewer::kReset));
            break;
        // kReset lands here, and so does a value that is not known, which keeps the sum above from
        // leaving the run.
        default: piece += Localized(StringId::kStepTextWebViewerReset); break;
    }
    Error result;
    // The two history actions are unavailable under a mode other than kAll that includes one of
    // the web or server modes; the other actions return success.
    const bool history = action == StepChoice::WebViewer::kGoForward || action == StepChoice::WebViewer::kGoBack;
    if (history && IsRestrictedTo(RunMode::kCustomWeb | RunMode::kWebCanvas | RunMode::kServer)) {
        result = Error::kCommandUnavailable;
        if (withNote) AppendNote(piece);
    }
    AppendString(line, piece);
    return result;
}

namespace {

/// The script of a monitor or a notification, and its parameter.
unistring ScriptAndParameter(const ScriptStep& step, const DBCatalogItemList& list) {
    // Both texts go into one fresh piece, which lets the callers build it first and drop it for
    // the clear action.
    unistring piece;
    (void)step.AppendScriptName(list, piece, false, true);
    step.AppendCalcString(list, piece, {}, StepSlot::kMain, ScriptStep::kMaxCalcLength, false);
    return piece;
}

}  // namespace

void ScriptStep::AppendInstallMonitorRegionDisplayString(const DBCatalogItemList& list, unistring& line) const {
    const int32_t kind = GetListValueOr(list, StepSlot::RegionMonitor::kAction, StepChoice::Region::kBeacon);
    switch (kind) {
        case StepChoice::Region::kBeacon: line += Localized(StringId::kStepMonitorBeacon); break;
        case StepChoice::Region::kGeofence: line += Localized(StringId::kStepMonitorGeofence); break;
        case StepChoice::Region::kClear: line += Localized(StringId::kStepMonitorClear); break;
        default: break;
    }
    // The piece is built here but appended last, so the line reads kind, name, then script with
    // its parameter.
    const unistring piece = ScriptAndParameter(*this, list);
    if (Has(StepFlag::RegionMonitor::kName)) {
        AppendStringAndLabel(line, GetCalcString(list, StepSlot::RegionMonitor::kName), StringId::kStepRegionName);
    }
    // For the clear action the piece is thrown away, even if the step still holds a script.
    if (kind != StepChoice::Region::kClear) AppendString(line, piece);
}

void ScriptStep::AppendInstallLocalNotificationDisplayString(const DBCatalogItemList& list, unistring& line) const {
    // A step that stores no kind reads as kQueue. A kind other than the two tested below writes no
    // text, but the name and the script still follow.
    const int32_t kind = GetListValueOr(list, StepSlot::LocalNotification::kAction, StepChoice::Notification::kQueue);
    if (kind == StepChoice::Notification::kQueue) line += Localized(StringId::kStepNotificationQueue);
    if (kind == StepChoice::Notification::kClear) line += Localized(StringId::kStepNotificationClear);
    const unistring piece = ScriptAndParameter(*this, list);
    if (Has(StepFlag::LocalNotification::kName)) {
        AppendStringAndLabel(line, GetCalcString(list, StepSlot::LocalNotification::kName),
                             StringId::kStepNotificationName);
    }
    if (kind != StepChoice::Notification::kClear) AppendString(line, piece);
}

void ScriptStep::GetVariableStringWithStoreIndex(const DBCatalogItemList& list, unistring& variable, int16_t nameSlot,
                                                 int16_t repetitionSlot) const {
    variable = GetTextData(list, nameSlot);
    // Without a name there is nothing to index, so the result stays empty even if a repetition is
    // stored.
    if (variable.empty()) return;
    const auto repetition = GetCalculation(list, repetitionSlot);
    FixPt number;
    // Repetition 1 is implied. For the name $x, no calculation or the constant 1 gives $x, the
    // constant 3 gives $x[3], and a formula is shown as its text in the brackets. number is
    // compared only after IsNumericConstant has reported success.
    if (!repetition || (repetition->IsNumericConstant(&number) && number == FixPt(1))) return;
    const unistring text = GetCalcString(list, repetitionSlot);
    // A calculation without text would otherwise leave empty brackets after the name.
    if (text.empty()) return;
    variable += u'[';
    variable += text;
    variable += u']';
}

void ScriptStep::GetPersistentDataString(const DBCatalogItemList& list, unistring& name) const {
    name = GetTextData(list, kVariableNameSlot);
}

void ScriptStep::GetDisplayFindReplace(const DBCatalogItemList& list, unistring& line) const {
    AppendFlags(line, true, nullptr);
    // Without a data key the line ends after the flags, and the slots below are not read.
    if (!HasDataKey()) return;
    constexpr size_t kShortCalcLength = 60;
    AppendCalcString(list, line, {}, StepSlot::FindReplace::kFind, kShortCalcLength, false);
    AppendCalcString(list, line, {}, StepSlot::FindReplace::kReplace, kShortCalcLength, false);
    const auto operation = GetNumericData<int32_t>(list, StepSlot::FindReplace::kOperation);
    // The operation is used as an offset into a run of texts. The range test keeps an unexpected
    // value from picking a string outside that run; such a value adds nothing.
    if (operation >= StepChoice::FindReplace::kFindNext && operation <= StepChoice::FindReplace::kReplaceAll) {
        AppendString(line, Localized(StepTextRun::kFindReplaceOperation + operation));
    }
}

void ScriptStep::GetTriggerStrings(unistring& fileLabel, unistring& parameterLabel) {
    fileLabel = Localized(StringId::kStepTextFromFile);
    parameterLabel = Localized(StringId::kFrameParameter);
}

}  // namespace Zelto
