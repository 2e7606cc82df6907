// Whether a step's options are complete, and whether what they refer to still exists. A disabled step is checked like
// an enabled one.

#include "basekit/io/UniversalPath.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"

namespace Zelto {

namespace {

/// The highest slot that the standard check of a step's calculations looks at.
constexpr int16_t kLastStandardSlot = 10;

// A reference can be absent in three forms: an empty key, KNull and KUnknown. Callers test for all
// of them before they look the key up in a catalog.
bool IsNoKey(const HBAbstractKey& key) { return key.empty() || key == KNull || key == KUnknown; }

// A TFFileUser has a script catalog of its own, which is used directly. For any other kind of file
// user a temporary catalog is built over the file for this one lookup.
bool ScriptExists(DBFileUser& file, const HBAbstractKey& script) {
    if (auto* own = dynamic_cast<TFFileUser*>(&file)) return own->GetScriptCatalog().MemberExists(script);
    return TFScriptCatalog(file).MemberExists(script);
}

/// Whether the script lies in the step's own file or in the file that `fileReference` opens.
Error CheckScriptIn(const DBCatalogItemList& list, const HBAbstractKey& script, const HBAbstractKey& fileReference,
                    Error badReference) {
    DBFileUser& file = list.GetFileUser();
    // An empty reference means the step's own file, so nothing has to be opened.
    if (fileReference.empty()) return ScriptExists(file, script) ? Error() : Error(Error::kScriptMissing);
    // A reference that is present but is not a real serial key cannot be looked up. The caller
    // chooses the error: CheckScriptReference passes kCommandInvalid,
    // CheckScriptReferenceWithStorePosition passes kScriptMissing.
    if (!fileReference.IsRealSerialKey()) return badReference;
    DBFileReference reference(file.GetFileRefCatalog(), fileReference);
    std::shared_ptr<DBFileUser> target;
    if (Error error = reference.GetReferencedFileUser(target, true)) return error;
    // The file user can be null even though no error was reported, so it is tested separately
    // before it is dereferenced.
    if (!target) return Error::kFileMissing;
    return ScriptExists(*target, script) ? Error() : Error(Error::kScriptMissing);
}

/// The test of a field that must be named: the occurrence and the field must still have names.
Error CheckNamedField(const DBCatalogItemList& list, const DBFieldSpec& field) {
    // Unknown keys mean that no field was chosen, which is kDataMissing; the lookups below tell of
    // a field that was chosen and has since gone. The occurrence is tested before the field
    // because the field catalog is reached through it.
    if (field.GetTableKey() == KUnknown || field.GetFieldKey() == KUnknown) return Error::kDataMissing;
    const DBFileUser& file = list.GetFileUser();
    if (file.GetTableAliasCatalog().GetMemberName(field.GetTableKey()).empty()) return Error::kTableMissing;
    if (file.GetFieldCatalog(field.GetTableKey()).GetMemberName(field.GetFieldKey()).empty()) {
        return Error::kFieldMissing;
    }
    return {};
}

// Chooses between the file's own catalog and a temporary one in the same way as ScriptExists.
bool LayoutExists(DBFileUser& file, const HBAbstractKey& layout) {
    if (auto* own = dynamic_cast<TFFileUser*>(&file)) return own->GetLayoutCatalog().MemberExists(layout);
    return TFLayoutCatalog(file).MemberExists(layout);
}

}  // namespace

bool ScriptStep::HasProblemInOptions(const DBCatalogItemList& list) const {
    using Check = Error (ScriptStep::*)(const DBCatalogItemList&) const;
    // Each check answers no error for the steps that do not concern it, so all of them can run on
    // every step. Only the existence of a problem leaves HasProblemInOptions, not which one, so
    // the order decides how early the loop stops but not the result. A new check takes effect here
    // only once it is in this table.
    static constexpr Check kChecks[] = {
        &ScriptStep::CheckForCommonIssuesInTopSteps,
        &ScriptStep::CheckFieldReference,
        &ScriptStep::CheckLayoutReference,
        &ScriptStep::CheckScriptReference,
        &ScriptStep::CheckCallbackScriptReference,
        &ScriptStep::CheckStandardCalculations,
        &ScriptStep::CheckIfCalculation,
        &ScriptStep::CheckFileBasedSteps,
    };
    for (Check check : kChecks) {
        if ((this->*check)(list)) return true;
    }
    return false;
}

// `required` matters only for an empty text: it is an error when required and passes otherwise. A
// step without the calculation flag fails in both cases, so a caller for which calculations are
// optional has to test the flag first, as CheckStandardCalculations does.
Error ScriptStep::CheckCalculation(const DBCatalogItemList& list, int16_t slot, bool required) const {
    if (!Has(StepFlag::kCalculation)) return Error::kCalculationMissing;
    Text text;
    HBAbstractKey context = KUnknown;
    if (Error error = GetCalculationText(list, context, text, slot)) return error;
    const unistring& formula = text.GetString();
    if (formula.empty()) return required ? Error(Error::kEmptyResult) : Error();
    if (formula.starts_with(u"/*") && formula.ends_with(u"*/")) {
        if (const auto stored = GetCalculation(list, slot); stored && stored->IsOnlyComment()) {
            return Error::kEmptyResult;
        }
    }
    // The text is checked in the context of its table occurrence and in the locale of the list, so
    // the same text can pass in one context and fail in another.
    return DBCalcFormula::IsValid(formula, context, list.GetFileUser().GetTableAliasCatalog(), list.GetLocale());
}

// Checks a single slot as an optional calculation: an empty text passes.
Error ScriptStep::CheckStandardCalculationsWithStorePosition(const DBCatalogItemList& list, int16_t slot) const {
    return CheckCalculation(list, slot, false);
}

Error ScriptStep::CheckStandardCalculations(const DBCatalogItemList& list) const {
    const StepId id = Id();
    // Without the flag there is nothing to read, and CheckCalculation would answer
    // kCalculationMissing for every slot. Only these four steps cannot do without a calculation.
    if (!Has(StepFlag::kCalculation)) {
        const bool needsOne = id == StepId::kFieldCommand || id == StepId::kSaveAsXML ||
                              id == StepId::kSaveAsAddonPackage || id == StepId::kTriggerConnection;
        return needsOne ? Error(Error::kEmptyResult) : Error();
    }
    int16_t first = 0;
    // The URL is the one calculation that this step must have, so it is checked as required. The
    // loop below then starts at slot 1 and treats the others as optional.
    if (id == StepId::kTriggerConnection) {
        if (Error error = CheckCalculation(list, StepSlot::TriggerConnection::kURL, true)) return error;
        first = 1;
    }
    const bool byName = Has(StepFlag::PerformScript::kByName);
    const bool performScript = id == StepId::kPerformScript || id == StepId::kPerformScriptOnServer;
    // Slots 0 to 10 are checked, both included, and empty ones pass. A calculation in a higher
    // slot is not reached from here and needs a check of its own.
    for (int16_t slot = first; slot <= kLastStandardSlot; ++slot) {
        // When the script is chosen by reference, the name slot is not in use, so a calculation
        // left in it must not make the step fail.
        if (performScript && !byName && slot == StepSlot::PerformScript::kName) continue;
        if (Error error = CheckCalculation(list, slot, false)) return error;
    }
    return {};
}

// Covers what a step must have beyond the optional calculations: `calc` checks a slot as required,
// so an empty text fails here although CheckStandardCalculations lets it pass.
Error ScriptStep::CheckForCommonIssuesInTopSteps(const DBCatalogItemList& list) const {
    const auto calc = [&](int16_t slot) { return CheckCalculation(list, slot, true); };
    // The meaning of this number depends on the step: it is compared with layout choices, record
    // choices or 0, or handed on to the plug-in lookup. `layoutByCalculation` is therefore
    // meaningful only for the two steps that use it.
    const int16_t choice = GetExternalID();
    const bool layoutByCalculation =
        choice == StepChoice::Layout::kNameByCalculation || choice == StepChoice::Layout::kNumberByCalculation;
    switch (Id()) {
        case StepId::kPerformScript:
        case StepId::kPerformScriptOnServer:
            return Has(StepFlag::PerformScript::kByName) ? calc(StepSlot::PerformScript::kName) : Error();
        case StepId::kGoToLayout: return layoutByCalculation ? calc(StepSlot::Layout::kCalculation) : Error();
        case StepId::kGoToRecord:
        case StepId::kGoToPortalRow:
            return choice == StepChoice::Record::kByCalculation ? calc(StepSlot::kMain) : Error();
        case StepId::kImportRecords: {
            // The target table is looked at only when the step has all three flags; with one of
            // them absent, the import passes without its specification being read.
            if (!Has(StepFlag::kSpecification) || !Has(StepFlag::kRestore) || !Has(StepFlag::kNoInteract)) return {};
            TFImportOptions options(list.GetFileUser());
            GetImportSpec(list, options);
            const HBAbstractKey& table = options.GetTable();
            // KNewTable stands in place of an occurrence's key and would not be found in the
            // catalog, so it passes before the lookup.
            if (table == TFImportOptions::KNewTable) return {};
            return list.GetFileUser().GetTableAliasCatalog().MemberExists(table) ? Error()
                                                                                 : Error(Error::kTableMissing);
        }
        case StepId::kGoToRelatedRecord: {
            if (layoutByCalculation) {
                if (Error error = calc(StepSlot::Layout::kCalculation)) return error;
            }
            DBFileUser& file = list.GetFileUser();
            // The check follows the chain from the occurrence to its base table, which may lie in
            // another file. An occurrence that is gone gives kCommandInvalid; a base file that
            // cannot be had, or a table no longer in it, gives kTableMissing.
            const HBAbstractKey occurrence = GetTableAliasKey(list, StepSlot::kMain);
            if (!file.GetTableAliasCatalog().MemberExists(occurrence)) return Error::kCommandInvalid;
            DBTableAlias alias(file, occurrence);
            Error error;
            DBFileUser* baseFile = alias.GetBaseTableFile(&error);
            if (!baseFile) return Error::kTableMissing;
            return baseFile->GetTableCatalog().MemberExists(alias.GetBaseTableKey()) ? Error()
                                                                                     : Error(Error::kTableMissing);
        }
        case StepId::kSetVariable:
        case StepId::kSetPersistentData:
            return GetTextData(list, kVariableNameSlot).empty() ? Error(Error::kCommandInvalid) : Error();
        case StepId::kSetFieldByName:
            // Two things are needed: a valid calculation for the target name, and the flag that
            // marks the name as set. A bad calculation is reported first.
            if (Error error = calc(StepSlot::SetFieldByName::kTargetName)) return error;
            return Has(StepFlag::SetFieldByName::kTargetName) ? Error() : Error(Error::kCalculationMissing);
        case StepId::kRefreshObject:
        case StepId::kSetLLMAccount:
        case StepId::kConfigureLLMTemplate: return calc(1);
        case StepId::kTruncateTable:
            // With choice 0 the step stores no particular table to look for. Otherwise the key is
            // that of a base table, so it is sought in the table catalog and not among the
            // occurrences.
            if (choice == 0) return {};
            return list.GetFileUser().GetTableCatalog().MemberExists(GetReferenceKey()) ? Error()
                                                                                        : Error(Error::kTableMissing);
        case StepId::kPlugIn: {
            DBPlugIn::ScriptStepInfo info;
            // The lookup's own error is the answer; `info` is filled only because the call needs
            // it.
            return DBPlugIn::GetRegisterScriptStep(GetPlugInID(), choice, info);
        }
        case StepId::kLLMEmbedding:
        case StepId::kInsertImageCaption: return calc(StepSlot::LLMEmbedding::kInput);
        case StepId::kLLMBulkEmbedding:
        case StepId::kInsertImageCaptionInFoundSet:
            return Has(StepFlag::LLMFoundSet::kSourceField) ? Error() : Error(Error::kFieldMissing);
        case StepId::kLLMCreateFind:
            // All three calculations are required, and the first one that fails decides the error.
            for (int16_t slot : {1, 2, 3}) {
                if (Error error = calc(slot)) return error;
            }
            return {};
        default: return {};
    }
}

namespace {

/// Whether the options of the step call for its inline field.
bool NeedsField(const ScriptStep& step, const DBCatalogItemList& list) {
    const auto listValue = [&](int16_t slot, int32_t fallback) { return step.GetListValueOr(list, slot, fallback); };
    // This depends on the kind of step alone. The cases below then use the options of the
    // particular step to decide whether the field it offers is in use.
    const bool offersField = (ScriptStep::GetApplicableOptions(step.Id(), false) & StepFlag::kField) != 0;
    switch (step.Id()) {
        case StepId::kLLMTrain: return offersField && listValue(StepSlot::LLMTrain::kAction, 0) != 3;
        case StepId::kTriggerConnection: return false;
        // Here the chosen source can call for a field by itself, even when the step's kind does
        // not offer one; the cases that use && can only narrow the offer.
        case StepId::kAVPlayerPlay: return offersField || step.GetExternalID() == StepChoice::MediaSource::kField;
        case StepId::kRAGSpace: {
            // The fallback counts as a choice: a step that has no action stored is taken as kAdd
            // and so needs no field.
            const int32_t action = listValue(StepSlot::RAGSpace::kAction, StepChoice::RAGAction::kAdd);
            return offersField && action != StepChoice::RAGAction::kAdd && action != StepChoice::RAGAction::kRemove;
        }
        case StepId::kLLMCreateFind:
            return offersField && listValue(StepSlot::LLMCreateFind::kAction, 0) != StepChoice::FindAction::kFoundSet;
        case StepId::kSaveRecordsAsPDF: {
            // The fallback of 0 is compared like a stored value. Both a file and the open document
            // do without a field here, while the three steps for PDF files below exempt only
            // kFile.
            const int32_t place = listValue(StepSlot::PDFFile::kSaveType, 0);
            return offersField && place != StepChoice::PDFPlace::kFile && place != StepChoice::PDFPlace::kOpenDocument;
        }
        case StepId::kSaveRecordsAsJSONL:
            return offersField && !step.Has(StepFlag::SaveRecordsAsJSONL::kFineTuneFormat);
        case StepId::kAppendPDFFile:
        case StepId::kClosePDFFile:
        case StepId::kOpenPDFFile:
            return offersField && listValue(StepSlot::PDFFile::kSaveType, 0) != StepChoice::PDFPlace::kFile;
        default: return offersField;
    }
}

}  // namespace

Error ScriptStep::CheckFieldReference(const DBCatalogItemList& list) const {
    // This step can take its document from a path or from a field, so it does not go through
    // NeedsField. Any path is enough; only without one must there be a field or a variable with a
    // name.
    if (Id() == StepId::kPrintPDF) {
        std::vector<UniversalPath> paths;
        GetUniversalPathList(list, paths, StepSlot::kMain, true);
        if (!paths.empty()) return {};
        if (!Has(StepFlag::kField)) return Error::kDataMissing;
        const DBFieldSpec field = GetFieldSpec();
        if (IsVariable(field)) {
            return GetTextData(list, kTargetVariableSlot).empty() ? Error(Error::kDataMissing) : Error();
        }
        return CheckNamedField(list, field);
    }
    if (!NeedsField(*this, list)) return {};
    // The options call for a field but none is set, so the step is incomplete. This has to be
    // tested before the field is read.
    if (!Has(StepFlag::kField)) return Error::kCommandInvalid;
    const DBFieldSpec field = GetFieldSpec();
    // A variable has no occurrence or field key that could be looked up, so it passes here.
    return IsVariable(field) ? Error() : CheckNamedField(list, field);
}

// Checks a field kept in a numbered slot instead of the step's inline field. A variable passes,
// except in the two print option slots of kPrintPDF, where its name, stored as text under the same
// slot number, must not be empty.
Error ScriptStep::CheckIndexFieldReference(const DBCatalogItemList& list, int16_t slot) const {
    const DBFieldSpec field = GetFieldSpec(list, slot);
    if (IsVariable(field)) {
        const bool printOptions = Id() == StepId::kPrintPDF && (slot == StepSlot::PrintPDF::kUsePrintOptionsFrom ||
                                                                slot == StepSlot::PrintPDF::kSavePrintOptionsTo);
        return printOptions && GetTextData(list, slot).empty() ? Error(Error::kDataMissing) : Error();
    }
    return CheckNamedField(list, field);
}

Error ScriptStep::CheckLayoutReference(const DBCatalogItemList& list) const {
    const StepId id = Id();
    if (id != StepId::kGoToLayout && id != StepId::kGoToRelatedRecord && id != StepId::kGoToRecordList) return {};
    const bool selected = GetExternalID() == StepChoice::Layout::kSelected;
    // Go to Layout without a stored layout is a problem only if the choice says that one was
    // selected. A layout given by calculation is tested in CheckForCommonIssuesInTopSteps.
    if (id == StepId::kGoToLayout && !Has(StepFlag::kLayout)) return selected ? Error(Error::kCommandInvalid) : Error();
    // Only this choice uses the stored key; with any other, a key left over from an earlier choice
    // must not be looked up.
    if (!selected) return {};
    // The layout of a related record may lie in the related file, which is not opened for a check.
    if (id == StepId::kGoToRelatedRecord && Has(StepFlag::GoToRelatedRecord::kUseExternalLayouts)) return {};
    return LayoutExists(list.GetFileUser(), GetReferenceKey()) ? Error() : Error(Error::kLayoutMissing);
}

Error ScriptStep::CheckScriptReference(const DBCatalogItemList& list) const {
    const StepId id = Id();
    if (id != StepId::kPerformScript && id != StepId::kPerformScriptOnServer &&
        id != StepId::kPerformScriptOnServerWithCallback) {
        return {};
    }
    // A script given by name has no key to look up.
    if (Has(StepFlag::PerformScript::kByName)) return {};
    const HBAbstractKey script = GetReferenceKey();
    // The flag and the key are both needed: the flag can be set while the key is still one of the
    // absent forms.
    if (!Has(StepFlag::kScript) || IsNoKey(script)) return Error::kCommandInvalid;
    return CheckScriptIn(list, script, GetFileReferenceKey(list), Error::kCommandInvalid);
}

Error ScriptStep::CheckScriptReferenceWithStorePosition(const DBCatalogItemList& list, StepFlags scriptFlag,
                                                        int16_t scriptSlot, StepFlags fileFlag,
                                                        int16_t fileSlot) const {
    // A script kept in a slot is optional, so a missing flag means that there is nothing to check.
    // CheckScriptReference treats the same state as an error, because its step cannot run without
    // a script.
    if (!Has(scriptFlag)) return {};
    const HBAbstractKey script = GetScriptKeyWithStorePosition(list, scriptFlag, scriptSlot);
    if (IsNoKey(script)) return Error::kScriptMissing;
    return CheckScriptIn(list, script, GetFileReferenceKeyWithStorePosition(list, fileFlag, fileSlot),
                         Error::kScriptMissing);
}

Error ScriptStep::CheckCallbackScriptReference(const DBCatalogItemList& list) const {
    // A callback given by name has no key either. The main script of the same step is tested by
    // CheckScriptReference, so a step with a good script and a lost callback is still reported.
    if (Id() != StepId::kPerformScriptOnServerWithCallback || Has(StepFlag::PerformScript::kCallbackByName)) return {};
    return CheckScriptReferenceWithStorePosition(
        list, StepFlag::PerformScript::kCallbackScript, StepSlot::PerformScript::kCallbackScript,
        StepFlag::PerformScript::kCallbackFile, StepSlot::PerformScript::kCallbackFile);
}

Error ScriptStep::CheckIfCalculation(const DBCatalogItemList& list) const {
    const StepId id = Id();
    if (id != StepId::kIf && id != StepId::kExitLoopIf && id != StepId::kElseIf) return {};
    if (!Has(StepFlag::kCalculation)) return Error::kCommandInvalid;
    // Only the presence of a condition is tested here, not whether it is valid. The flag alone
    // does not prove it, since the stored text can be empty.
    unistring condition;
    AppendCalcString(list, condition, {}, StepSlot::kMain, kMaxCalcLength, false);
    return condition.empty() ? Error(Error::kCommandInvalid) : Error();
}

Error ScriptStep::CheckFileBasedSteps(const DBCatalogItemList& list) const {
    const auto hasPaths = [&] {
        std::vector<UniversalPath> paths;
        GetUniversalPathList(list, paths, StepSlot::kMain, true);
        return !paths.empty();
    };
    const auto calc = [&](int16_t slot) { return CheckCalculation(list, slot, true); };
    switch (Id()) {
        case StepId::kGetFileExists:
        case StepId::kGetFileSize:
        case StepId::kCreateDataFile:
        case StepId::kOpenDataFile:
        case StepId::kDeleteFile: return hasPaths() ? Error() : Error(Error::kDataMissing);
        case StepId::kWriteToDataFile:
        case StepId::kReadFromDataFile:
        case StepId::kGetDataFilePosition:
        // These steps act on a file that is already open, so they need its ID and no path.
        case StepId::kCloseDataFile: return calc(StepSlot::DataFile::kFileID);
        case StepId::kSetDataFilePosition:
            if (Error error = calc(StepSlot::DataFile::kFileID)) return error;
            return calc(StepSlot::DataFile::kPosition);
        case StepId::kRenameFile:
            // Both the path of the file and the calculation are required. They use the same slot
            // number, kMain, but are read by different calls.
            if (!hasPaths()) return Error::kDataMissing;
            return calc(StepSlot::kMain);
        case StepId::kPrintPDF: {
            // When no source is stored, the path flag decides it. With kFile as the source and no
            // paths, the step fails here even if it names a valid field, which CheckFieldReference
            // would accept.
            const int32_t fallback =
                Has(StepFlag::kPath) ? StepChoice::PrintPDFSource::kFile : StepChoice::PrintPDFSource::kContainer;
            const int32_t source = GetListValueOr(list, StepSlot::PrintPDF::kSource, fallback);
            return source == StepChoice::PrintPDFSource::kFile && !hasPaths() ? Error(Error::kDataMissing) : Error();
        }
        default: return {};
    }
}

std::vector<int16_t> TFScript::GetProblemStepIndexes() {
    std::vector<int16_t> problems;
    ScriptStepListIter steps = GetStepList();
    // `list` refers to what the iterator gives access to, so `steps` must stay alive until the
    // loop is done.
    ScriptStepList& list = *steps;
    for (int16_t index = 0; index < list.GetCount(); ++index) {
        // The indexes count from 0 and come out in ascending order, so problems in the first and
        // fourth steps give 0 and 3. The list is passed along because a step reads its texts,
        // paths and keys from it.
        if (list[index].HasProblemInOptions(list)) problems.push_back(index);
    }
    return problems;
}

}  // namespace Zelto
