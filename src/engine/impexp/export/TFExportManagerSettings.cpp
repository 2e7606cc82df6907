// The settings of an export: those that the file remembers, those of the running step, and their clean-up.

#include <algorithm>

#include "datacore/schema/DBField.h"
#include "datacore/security/DBPrivileges.h"
#include "engine/impexp/export/TFExportManager.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/layout/TFLayout.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepId.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

using namespace TFTranslationData;

namespace {

// Existence and the field's own access level are tested first, so the table's privileges are
// looked up only for a field that passes both. A row access level other than kNone is enough here;
// single records are not judged.
bool MayRead(const DBField& field) {
    if (!field.Exists() || field.GetAccessLevel() == DBAccessLevel::kNone) return false;
    const DBAccess access = DBPrivileges(field.GetFileUser()).GetTableAccess(field.GetTableKey());
    return access.GetRowAccessLevel(DBAccess::Selector::kView) != DBAccess::RowLevel::kNone;
}

}  // namespace

// The source file and table key have to be set before the last two calls, which dereference the
// one and look up stored settings by the other.
void TFExportManager::Attach(TFWindowModel& window) {
    mInfo.window = &window;
    mInfo.SetSourceFileUserPtr(window.GetFileUser());
    mInfo.tableKey = window.GetLayout().GetTableAliasKey();
    // A running script skips the remembered type, so `fileType` keeps its value until SetupExport
    // or GetExportFile takes one from the step.
    if (!GetRuntime().IsRunning() || !GetRuntime().IsScript()) ReadLastFileType();
    ReadExpInfo();
}

void TFExportManager::ReadLastFileType() {
    int32_t choice = 0;
    unistring delimiter;
    mInfo.fileType =
        TFTranslationProfile::GetFileType(*mInfo.sourceFile, mInfo.tableKey, KExportOrder, choice, delimiter);
}

void TFExportManager::ReadExpInfo() {
    mOptions.Load(*mInfo.sourceFile, mInfo.tableKey);
    // kDefault is a placeholder: SetupExport replaces it with a real character set.
    if (mInfo.resetCharSet) mOptions.options.characterSet = ExportCharSet::kDefault;
}

void TFExportManager::SetupExport() {
    const ScriptStep& step = GetStep();
    const QuadChar earlierType = mInfo.fileType;
    // The step's stored specification goes over the options loaded before it, so anything that
    // adjusts the options has to come after this block.
    if (step.Has(StepFlag::kRestore)) {
        step.GetExportSpec(GetRuntime().GetStepList(), mOptions);
        const QuadChar storedType = step.GetProfileType(GetRuntime().GetStepList());
        // A step that stores no type takes its file's, once that is chosen.
        if (storedType != FTNone && storedType != FTAllAvailable) mInfo.fileType = storedType;
    }
    if (TakesTheLayoutsFields()) TakeTheLayoutsFields();

    TFExportOptions::TExportOptions& options = mOptions.options;
    if (options.characterSet == ExportCharSet::kDefault) options.characterSet = ExportCharSet::GetDefault(earlierType);
    // Set after the step's options are in, since restoring them could turn layout formatting on
    // again for a dBase file.
    if (mInfo.fileType == FTDBase) options.formatUsingLayout = false;
    // The profile comes last because Create is given the file type, which the stored step may just
    // have changed.
    mInfo.profile = step.Has(StepFlag::kPath)
                        ? step.GetProfile(GetRuntime().GetStepList())
                        : TFTranslationProfile::Create(*mInfo.sourceFile, mInfo.tableKey, KExportOrder, mInfo.fileType);
}

bool TFExportManager::TakesTheLayoutsFields() const {
    // IsRunning is tested first, so outside a script the current step is not consulted.
    return GetRuntime().IsRunning() && GetStep().Id() == StepId::kSaveRecordsAsExcel;
}

// Replaces whatever entries were loaded or restored with the fields of the layout, in the order
// the layout gives them. A field placed twice is kept at its first position: A, B, A becomes A, B.
void TFExportManager::TakeTheLayoutsFields() {
    std::vector<DBFieldSpec> shown;
    mInfo.window->GetLayout().AppendToFieldList(shown, false);
    mOptions.entries.clear();
    for (const DBFieldSpec& field : shown) {
        TFExportOptions::Entry entry{field, {}};
        if (std::ranges::find(mOptions.entries, entry) == mOptions.entries.end()) mOptions.entries.push_back(entry);
    }
}

// Loads the remembered options afresh before the step is applied, so changes made to them in
// between are dropped.
void TFExportManager::RestoreExportSettings() {
    ReadExpInfo();
    SetupExport();
}

void TFExportManager::SaveExpInfo() {
    // Fields taken from a layout serve this one export. Saving them would overwrite the order that
    // the file remembers for the table.
    if (TakesTheLayoutsFields()) return;
    mOptions.Save(*mInfo.sourceFile, mInfo.tableKey);
    if (mInfo.profile) mInfo.profile->Save(*mInfo.sourceFile, mInfo.tableKey, KExportOrder);
}

// Writes through a reference into the options. A locale that is not listed leaves the character
// set as it was.
void TFExportManager::ChooseHTMLCharSet() {
    uint8_t& charSet = mOptions.options.characterSet;
    switch (mInfo.window->GetLocale().GetType()) {
        case LocaleType::kJapanese: charSet = ExportCharSet::kShiftJIS; break;
        case LocaleType::kSimplifiedChinese: charSet = ExportCharSet::kChineseSimplified; break;
        case LocaleType::kTraditionalChinese: charSet = ExportCharSet::kChineseTraditional; break;
        case LocaleType::kKorean: charSet = ExportCharSet::kEUCKR; break;
        default: break;
    }
}

// Invalid fields go first, so the container pass lists only fields that the account may read. A
// result of true means that the user declined to drop summary fields, and the entries to be
// dropped are then still in place.
bool TFExportManager::CleanUpExportOrder() {
    RemoveInvalidFieldSpec();
    if (mInfo.fileType != FTTFPro) RemoveContainerField();
    return RemoveSummaryField();
}

void TFExportManager::RemoveInvalidFieldSpec() {
    std::erase_if(mOptions.entries,
                  [this](const auto& entry) { return !MayRead(DBField(*mInfo.sourceFile, entry.field)); });
}

void TFExportManager::RemoveContainerField() {
    // Emptied first so that a repeated clean-up does not list a field twice.
    mLeftOutContainers.clear();
    std::erase_if(mOptions.entries, [this](const auto& entry) {
        if (DBField(*mInfo.sourceFile, entry.field).GetDataType() != DBDataType::kContainer) return false;
        mLeftOutContainers.push_back(entry.field);
        return true;
    });
}

bool TFExportManager::RemoveSummaryField() {
    const DBSortSpec sort = GetSortSpec();
    // The question comes up only if the sort has changed and the step allows dialogs. With
    // kNoInteract the entries below are dropped without asking.
    if (SortOrderChanged(sort) && !GetStep().Has(StepFlag::kNoInteract) &&
        mInfo.window->GetSession().ConfirmAction(Error::kAskDropSummaryFields) != TFSession::kConfirmed) {
        return true;
    }
    // Runs even when no change was found: an entry summarized by a field outside the current sort
    // has no group to belong to. Entries with an empty `summaryBy` stay.
    std::erase_if(mOptions.entries,
                  [this](const auto& entry) { return !entry.summaryBy.IsEmpty() && !InSortSpec(entry.summaryBy); });
    return false;
}

bool TFExportManager::InSortSpec(const DBFieldSpec& spec) const { return GetSortSpec().HasField(spec); }

// Compares by position, not by membership. With groups A (not selected) and B (selected), the sort
// C, B counts as unchanged, because index 0 is skipped and index 1 matches. The sort B, C counts
// as changed, although B is still in it.
bool TFExportManager::SortOrderChanged(const DBSortSpec& sort) const {
    const auto& groups = mOptions.groupBy;
    for (size_t index = 0; index < std::min(sort.size(), groups.size()); ++index) {
        const auto& group = groups[index];
        if (!group.selected) continue;
        if (group.field != sort[index].field) return true;
        // A group field that the account can no longer reach counts as a change, even where the
        // sort still names it.
        if (DBField(*mInfo.sourceFile, group.field).GetAccessLevel() == DBAccessLevel::kNone) return true;
    }
    return false;
}

}  // namespace Zelto
