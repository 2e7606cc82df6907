// The parameters of the steps that name another item of the file: a layout, a record, a related table, a script, a
// menu set or a data source. Their names are worked out as the list is built.

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/LayoutTransitionAnimations.h"
#include "engine/script/RunMode.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/session/TFFileUser.h"
#include "strings/common.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"

namespace Zelto {

namespace {

using Importance = Declare::Importance;

// Works out the names of the items that steps refer to and appends them as fixed texts or labels,
// with a problem attached where the item is missing. A name travels with its problem in this pair
// until the parameter that shows both exists. Steps that can name an item by calculation take its
// text from a slot, and the others ask the step or the file's catalogs. Building a list is not
// purely reading: the menu set list may change the step's key, and the data source list may select
// a default.
struct NamedItem {
    unistring text;
    Error problem;
};

/// The layout of the inline reference, quoted, with its table occurrence when the file has several.
NamedItem NameSelectedLayout(const ScriptStep& step, DBCatalogItemList& list) {
    DBFileUser& file = list.GetFileUser();
    TFLayoutCatalog layouts(file);
    const HBAbstractKey key = step.GetReferenceKey();
    // A layout that is gone gives the missing text with an error. One that exists but may not be
    // seen gives the same text in quotes and no error, so its name is not disclosed.
    if (!layouts.MemberExists(key)) return {Localized(StringId::kMissingItem), Error::kLayoutMissing};
    const unistring name = layouts.GetLayoutAccess(key) == DBAccessLevel::kNone ? Localized(StringId::kMissingItem)
                                                                                : layouts.GetMemberName(key);
    unistring text = ParameterListFactory::WrapInLocalizedSmartQuotes(name);
    const DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
    // A single occurrence would tell the reader nothing. With two or more, a layout Invoices based
    // on Clients reads as the quoted name followed by (Clients).
    if (occurrences.GetMemberCount(false) >= 2) {
        text += u" (" + occurrences.GetMemberName(layouts.GetMemberTableAliasKey(key)) + u")";
    }
    return {std::move(text), {}};
}

/// A calculation that names the item; two blanks and `missing` while it is empty.
NamedItem NameByCalculation(const ParameterListFactory& f, int16_t slot, Error::Code missing) {
    // Empty text is the one sign of a missing name here; whether an item of that name exists is
    // not checked.
    unistring text = f.CalcText(slot);
    if (!text.empty()) return {std::move(text), {}};
    return {ScriptStepParameter::kBlankValue, missing};
}

}  // namespace

// Serves several steps. The record list step has a label of its own; the others get one only while
// kOption is set, and otherwise the text stands alone.
void ParameterListFactory::AppendLayoutList() {
    namespace Destination = StepChoice::Layout;
    const bool recordList = Id() == StepId::kGoToRecordList;
    unistring label;
    if (recordList) {
        label = RemoveTrailingColonForLabel(StringId::kStepUsingLayout);
    } else if (Has(StepFlag::kOption)) {
        label = Localized(StringId::kStepExternalLayout);
    }
    NamedItem layout;
    switch (Selection()) {
        // Name and number share one slot, so both are shown as the text of the same calculation.
        case Destination::kNameByCalculation:
        case Destination::kNumberByCalculation:
            layout = NameByCalculation(*this, StepSlot::Layout::kCalculation, Error::kLayoutMissing);
            break;
        case Destination::kOriginal:
            // The same choice reads as the current layout in the record list step and as the
            // original layout elsewhere.
            layout.text = Localized(recordList ? StringId::kStepCurrentLayout : StringId::kStepOriginalLayout);
            break;
        case Destination::kSelected: layout = NameSelectedLayout(*mStep, *mList); break;
        default: break;
    }
    // A selection outside the cases above arrives here with an empty text and no problem.
    AppendFixedTextList(label, layout.text, {}, Importance::kAlways)->SetProblem(layout.problem);
}

void ParameterListFactory::AppendLayoutTransitionAnimationList() {
    const auto list =
        AppendValueList({.label = Localized(StringId::kStepAnimation), .slot = ScriptStep::kAnimationSlot}, {});
    for (const auto& animation : LayoutTransitionAnimations::menuItemValuesAndStrIDs) {
        AddChoice(*list, animation.value, Localized(animation.name));
    }
    // Only devices play transitions.
    if (!ModeIncludes(RunMode::kMobile) && list->GetSelectedChildValue() > LayoutTransitionAnimations::kNone) {
        AppendLabel(Localized(StringId::kStepAnimation) + u" " + Localized(StringId::kStepIncompatible), true);
    }
}

// The record comes from a calculation or from a menu choice, whose wording depends on the step and
// its flags. The list is returned so that the caller can go on working with it.
ParameterListFactory::ListPtr ParameterListFactory::AppendGoToRecordList() {
    NamedItem record;
    if (Selection() == StepChoice::Record::kByCalculation) {
        record = NameByCalculation(*this, StepSlot::kMain, Error::kRecordMissing);
    } else {
        record.text = GetMenuSelectionValue(Id(), static_cast<uint16_t>(Selection()), mStep->GetFlags(), false);
    }
    const auto list = AppendFixedTextList({}, record.text, StringId::kStepSpecify, Importance::kAlways);
    list->SetProblem(record.problem);
    return list;
}

void ParameterListFactory::AppendGoToRelatedRecordLabels() {
    namespace Flag = StepFlag::GoToRelatedRecord;
    if (Has(Flag::kShowOnlyRelated)) {
        AppendLabel(StringId::kStepShowOnlyRelated);
        // Matching the whole found set is mentioned only under showing related records; its flag
        // alone adds no label.
        if (Has(Flag::kMatchAllRecords)) AppendLabel(StringId::kStepMatchFoundSet);
    }
    unistring table;
    mStep->AppendTableName(*mList, table);
    const auto from = AppendLabel(Localized(StringId::kStepFromTable) + table);
    const HBAbstractKey occurrence = mStep->GetTableAliasKey(*mList, StepSlot::kMain);
    // The name was written without looking at a result, so the key is checked here. A table
    // occurrence that is no longer in the catalog marks the line as a problem.
    if (from && !mList->GetFileUser().GetTableAliasCatalog().MemberExists(occurrence)) {
        from->SetProblem(Error::kCommandInvalid);
    }
    unistring layout;
    const Error layoutError = mStep->AppendLayoutName(*mList, layout, nullptr);
    if (const auto label = AppendLabel(layout)) label->SetProblem(layoutError);
    // A new window ends the labels, so no animation is listed for it.
    if (Has(Flag::kShowInNewWindow)) return (void)AppendLabel(StringId::kStepNewWindow);
    unistring animation;
    mStep->AppendAnimationName(*mList, animation, false, false);
    if (const auto label = AppendLabel(StringId::kStepAnimation, animation)) {
        label->MarkIncompatibleIf(!ModeIncludes(RunMode::kMobile));
    }
}

void ParameterListFactory::AppendPerformScriptParameters() {
    namespace Flag = StepFlag::PerformScript;
    namespace Slot = StepSlot::PerformScript;
    namespace Selector = StepChoice::ScriptSelector;
    // A lambda because the selector stands in two places: after the script when it is picked from
    // the list, before the name when it is calculated.
    const auto appendSelector = [this] {
        AppendValueList(
            {.label = Localized(StringId::kStepScriptSpecified), .slot = Slot::kSelector, .readThrough = true},
            {{Selector::kFromList, StringId::kStepScriptFromList}, {Selector::kByName, StringId::kStepScriptByName}});
    };
    if (!Has(Flag::kByName)) {
        AppendDialog(ScriptStepParameter::ParameterDialogType::kScript, {.importance = Importance::kAlways});
        appendSelector();
    } else {
        appendSelector();
        const auto name =
            AppendCalcDialog({.flag = Flag::kNameCalculation, .slot = Slot::kName, .importance = Importance::kAlways});
        // A calculation that is still empty names no script, and the parameter says so.
        if (CalcText(Slot::kName).empty()) name->SetProblem(Error::kScriptMissing);
    }
    // A button says what becomes of the script that is running when it performs another.
    const int16_t signedID = mStep->GetSignedID();
    // The mode and the id must both fit, and either sign of 1 counts. Perform Script on Server
    // comes through here too.
    if (mMode == kButton && (signedID == 1 || signedID == -1)) AppendHaltExitResumePauseList();
    AppendCalcDialog({.label = StringId::kFrameParameter,
                      .slot = Slot::kParameter,
                      .argument = 2,
                      .importance = Importance::kAlways});
}

void ParameterListFactory::AppendPerformScriptOnServerParameters() {
    AppendPerformScriptParameters();
    // The flag means not waiting while the label means waiting, so the value is inverted: a clear
    // flag shows as on, which agrees with the default of true.
    AppendBoolean({.label = StringId::kStepWaitForCompletion,
                   .flag = StepFlag::PerformScript::kDontWaitForCompletion,
                   .importance = Importance::kAlways,
                   .byDefault = true,
                   .inverted = true});
}

void ParameterListFactory::AppendMenuSetList() {
    const HBAbstractKey current = mStep->GetReferenceKey();
    // The cast gives null for another kind of file user. The catalog test is then skipped, and
    // only a null key leads to the change below.
    const auto* file = dynamic_cast<const TFFileUser*>(&mList->GetFileUser());
    // Without the standard menu set in the file, or with no key at all, the step itself is set to
    // the unknown menu set. This must precede the name below, which is read from the step.
    if ((file && !file->GetMenuSetCatalog().MemberExists(KStandardMenuSet)) || current == KNull) {
        mStep->SetMenuSetKey(KUnknown);
    }
    unistring name;
    mStep->AppendMenuSetName(*mList, name);
    AppendFixedTextList({}, name, {}, Importance::kAlways);
    // The key is read again because it may just have been replaced; the earlier copy would still
    // hold the old one. An unknown menu set cannot be made the file's default.
    if (Id() == StepId::kInstallMenuSet && mStep->GetReferenceKey() != KUnknown) {
        AppendBoolean({.label = StringId::kStepUseAsFileDefault,
                       .flag = StepFlag::InstallMenuSet::kUseAsFileDefault,
                       .importance = Importance::kAlways});
    }
}

void ParameterListFactory::AppendDataSourceList(const TFImportOptions* options) {
    bool incompatible = false;
    // Must run before the label is appended: it works out the mark as well as the text, and adds
    // the labels of the output file on its own, which therefore stand ahead of the source.
    const unistring source = GetDataSourceString(incompatible);
    AppendLabel(source, incompatible);
    // The host chooses the source in a dialog; the list keeps the choice and its reset.
    const auto list = AppendFixedTextList({}, {}, StringId::kStepSpecifyDataSource, Importance::kOptional);
    list->SetDefaultValue(StepChoice::DataSource::kFile);
    // A step without a selection is treated as one that uses a file, in line with the default.
    if (Selection() == 0) list->SetSelectedChildValue(StepChoice::DataSource::kFile);
    // Resetting clears kPath, the flag by which GetDataSourceString decides whether a path was
    // given.
    ResetByFlag(*list, StepFlag::kPath);
    list->Hide();
    if (Id() == StepId::kImportRecords) AppendImportOptionsLabel(options);
}

// Differs from the list above in that the source is the text of the visible list itself, which
// then also carries the incompatible mark.
void ParameterListFactory::AppendFileRefDataSourceList() {
    bool incompatible = false;
    const unistring source = GetDataSourceString(incompatible);
    AppendFixedTextList({}, source, StringId::kStepSpecify, Importance::kAlways)->MarkIncompatibleIf(incompatible);
}

}  // namespace Zelto
