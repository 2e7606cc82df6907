/*
 * Runs an import from the choice of a source to the counts of what was stored. PerformImport goes
 * through the stages in ImportInStages: find the file, load the options and the profile, open the
 * reader and read its header, check the mapping, then let RecordImporter move the records. The
 * stages share mProfile, mReader and mOptions, and each relies on what the one before left there.
 * SpecifyImportFile and ImportAsNewTable answer only an error here. A table made for the import is
 * kept or discarded at the very end, after the reader's work is over.
 */
#include "engine/impexp/import/TFImportManager.h"

#include <algorithm>

#include "basekit/core/ScopedSetter.h"
#include "basekit/io/FindFile.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/process/Debug.h"
#include "basekit/thread/Task.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFile.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "datacore/store/DBFileError.h"
#include "engine/impexp/TransferFlags.h"
#include "engine/impexp/import/ImportError.h"
#include "engine/impexp/import/RecordImporter.h"
#include "engine/impexp/import/TFImportTFTable.h"
#include "engine/impexp/spec/TFBatchFileProfile.h"
#include "engine/impexp/spec/TFDatabaseProfile.h"
#include "engine/impexp/spec/TFXMLImportProfile.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <new>

namespace Zelto {

using namespace TFTranslationData;
using MappingOption = TFImportOptions::MappingOption;

namespace {

constexpr int16_t kSourcePathSlot = 0;

/// In this order, for text that is not valid in the character set that was assumed.
constexpr TCharacterSet kFallbackCharacterSets[] = {
    TCharacterSet::kMacintosh,          TCharacterSet::kWindows,
    TCharacterSet::kShiftJIS,           TCharacterSet::kChineseSimplified,
    TCharacterSet::kChineseTraditional, TCharacterSet::kDOS,
};

// False also for a null profile or one of another kind. FindImportFile looks for a file on disk
// only when this is true of an XML source.
bool ReadsXMLFile(const TFTranslationProfile* profile) {
    const auto* xml = dynamic_cast<const TFXMLImportProfile*>(profile);
    return xml && xml->GetXMLIndex() == XMLSourceKind::kFile;
}

}  // namespace

TFImportManager::TFImportManager(TFWindowModel& window) : mWindow(window), mOptions(window.GetFileUser()) {}

TFImportManager::~TFImportManager() {
    // ImportInStages closes the reader only when it runs to its end, so one that stopped earlier
    // is still open here. After a full run this is a second call, which CloseTranslator has to
    // bear.
    if (mReader) mReader->CloseTranslator();
}

TFFileUser& TFImportManager::GetTargetFile() const { return mWindow.GetFileUser(); }

ScriptRuntimeBase& TFImportManager::GetScriptRuntime() const { return mWindow.GetScriptRuntime(); }

bool TFImportManager::StepHas(uint32_t flags) const { return GetScriptRuntime().GetCurrentStep().Has(flags); }

bool TFImportManager::ShowsDialog() const { return GetScriptRuntime().ShowsStepDialog(); }

// Where this is false during a step, the source is determined as it is without a script, from what
// was stored for the table.
bool TFImportManager::ScriptHasFilePath(const ScriptRuntimeBase& runtime) const {
    return !IgnoreScriptFilePath() && runtime.GetCurrentStep().Has(StepFlag::kPath);
}

Error TFImportManager::PerformImport(QuadChar type) {
    // ImportInStages can return at many points; whichever it is, the table that was made is dealt
    // with below.
    Error error = ImportInStages(type);
    // A table made for the records goes again when the import failed before it stored one, now that nothing of the
    // import holds on to it; otherwise what was made for them stays.
    const bool unfilled = IsMadeTableUnfilled();
    // Within a transaction the table may not go yet, since later steps can still put records into
    // it.
    if (unfilled && !mTransactionOpen) {
        DiscardNewTable(mMadeTable);
        return error;
    }
    error.KeepFirst(KeepNewTable());
    // A script transaction takes it away as it ends, unless a later step gave it records.
    if (unfilled) GetScriptRuntime().AddTransactionUnfilledTableAliasKey(mMadeTable);
    return error;
}

Error TFImportManager::ImportInStages(QuadChar type) {
    ScriptRuntimeBase& runtime = GetScriptRuntime();
    TFFileUser& file = GetTargetFile();
    // Set before the first return, because PerformImport reads it whatever the outcome.
    mTransactionOpen = runtime.IsTransactionOpenInWindow(mWindow);
    if (file.IsReadOnly()) return Error::kFileReadOnly;

    UniversalPath path;
    bool chosenInDialog = false;
    // A caller that names a type skips the search, and the path stays empty.
    if (Error error = type == FTNone ? DetermineSourceFile(path, type, chosenInDialog) : Error()) return error;
    // This comes after the source was determined, so the file dialog still runs with the old value
    // of the flag.
    const ScopedSetter guard(mWindow.GetSession().GetPart<TransferFlags>().importGuard, false);
    // HTML is read as tab-separated text. From here on the type differs from that of a step with
    // an HTML profile, so LoadOptions creates a new profile for it.
    if (type == FTHTML) type = FTTabSep;

    if (Error error = LoadOptions(type, runtime.GetCurrentListPtr(), runtime.GetCurrentStep())) return error;
    // Linking takes the place of the import: the path is handed on and no record is read here. It
    // needs a file chosen by hand, outside a script step.
    if (chosenInDialog && !runtime.IsExecutingStep() && mLinkToInfo && mLinkToInfo->link) {
        mLinkToInfo->path = path;
        return DoLinkToImport();
    }
    // Rights are checked before the source is opened, but only after LoadOptions, which settles
    // the target table.
    if (Error error = TargetTableAccessOk(mOptions.GetTable())) {
        if (mTransactionOpen) runtime.SetTransactionError(error);
        return error;
    }
    if (Error error = SetupImportOptions(path, type, chosenInDialog)) return error;
    if (Error error = VerifyImportOptions(mOptions.GetTable())) return error;

    // Saved before the records are moved, so the order the user set up is kept even when the
    // import then fails. The profile is saved only outside a step, which has its own.
    mOptions.Save();
    if (!runtime.IsExecutingStep()) mProfile->Save(file, mOptions.GetTable(), KImportOrder);
    // An error that the summary has already shown no longer counts here, unless something was left
    // out: that comes back as kIncomplete.
    const Error error = DoImportOperation(true);
    if (!error) file.AnalyticsManager().RecordTag(u"GFC_XPT_FORMATS", type.GetQuadAsText());
    mReader->CloseTranslator();
    return error;
}

// The source

Error TFImportManager::DetermineSourceFile(UniversalPath& path, QuadChar& type, bool& chosenInDialog) {
    const ScriptRuntimeBase& runtime = GetScriptRuntime();
    if (ScriptHasFilePath(runtime)) {
        type = runtime.GetCurrentStep().GetProfileType(runtime.GetStepList());
    } else {
        // A choice that still has this value after the call means that no delimiter was stored,
        // and the reader's own is left alone.
        int choice = TFTranslationProfile::kNoDelimiterChoice;
        unistring delimiter = u"\t";
        type = TFTranslationProfile::GetFileType(GetTargetFile(), mWindow.GetLayout().GetTableAliasKey(), KImportOrder,
                                                 choice, delimiter);
        if (type == FTTabSep && choice != TFTranslationProfile::kNoDelimiterChoice)
            SetDelimiter(choice != 0, delimiter);
        // These kinds are not taken over from the last import; the choice starts without a type.
        if (type == FTODBC || type == FTXML || type == FTBatchFile) type = FTNone;
    }
    // Only a script step can get here with a folder, since the branch above has replaced a stored
    // folder type by FTNone.
    if (type == FTBatchFile && ApplicationInfo::GetApplicationType() == ApplicationType::kServer) {
        return Error::kWrongFileType;
    }
    if (type == FTKudro_Obsolete) return Error::kCommandUnavailable;
    // Only an account with full access, working by hand, may link instead of importing. For others
    // the pointer stays null unless an earlier call set it, and ImportInStages checks it.
    if (GetTargetFile().HasGlobalAccess() && !runtime.IsExecutingStep() && !runtime.IsRunning()) {
        mLinkToInfo = std::make_unique<TFImportLinkToInfo>();
    }
    return GetImportFile(path, type, chosenInDialog);
}

Error TFImportManager::GetImportFile(UniversalPath& path, QuadChar& type, bool& chosenInDialog) {
    ScriptRuntimeBase& runtime = GetScriptRuntime();
    chosenInDialog = false;
    if (ScriptHasFilePath(runtime)) {
        const Error missing = FindImportFile(path, type, runtime.GetStepList(), runtime.GetCurrentStep());
        if (!missing && type == FTAllAvailable) GuessFileType(path, type);
        // Database and XML sources need no path. A step that names no file at all gives neither an
        // error nor a path, and goes on to the dialog like one whose file is missing.
        if (!missing && (!path.IsEmpty() || type == FTODBC || type == FTXML)) return {};
        // A script that captures errors gets the error back in silence. Otherwise it is shown, and
        // the user may choose another file.
        if (missing && runtime.GetErrorCapture()) return missing;
        mSourceChanged = true;
        if (missing) mWindow.GetSession().HandleError(missing);
    }
    const Error error = SpecifyImportFile(path, type, chosenInDialog, mLinkToInfo.get());
    // Set on success too, which clears the error of an earlier step.
    runtime.SetLastError(error, false, false);
    return error;
}

Error TFImportManager::FindImportFile(UniversalPath& path, QuadChar type, const DBCatalogItemList& items,
                                      const ScriptStep& step) {
    // Success with an empty path: there is no file to look for.
    if (type == FTODBC || (type == FTXML && !ReadsXMLFile(step.GetProfile(items).get()))) return {};
    UniversalPathList candidates;
    step.GetUniversalPathList(items, candidates, kSourcePathSlot, true);
    const DBFileUser& file = items.GetFileUser();
    FindOptions naming;
    // For the second search in each branch, whose result is ignored. It only fills in the name
    // that the error message shows.
    naming.nameOnly = true;
    UniversalPath missing;

    if (type == FTBatchFile) {
        if (FindDirectory(candidates, file.GetPath(), path)) return {};
        Debug::Print(Debug::kDiagnostics)
            << "TFImportManager::FindImportFile - wasn't able to find fdirectory - kFileMissing";
        FindDirectory(candidates, file.GetPath(), missing, naming);
        mWindow.GetSession().ErrorParamText(TFBatchFileProfile::GetFolderDisplayName(missing));
        return Error::kFileMissing;
    }

    FindOptions options;
    options.filter = file.GetDefaultFileFilter();
    if (type == FTTFPro) naming.defaultExtension = options.defaultExtension = DBFile::kExtension;
    // Relative paths start from the target file itself for sources of its own kind, and from the
    // default folder for others.
    const UniversalPath base = type == FTTFPro ? file.GetPath() : file.GetDefaultParentPath();
    // No candidates is no error; GetImportFile sees the empty path and asks for a file.
    if (candidates.empty() || FindFile(candidates, base, path, options)) return {};
    Debug::Print(Debug::kDiagnostics) << "TFImportManager::FindImportFile - wasn't able to find file - kFileMissing";
    FindFile(candidates, file.GetPath(), missing, naming);
    // The error carries the path, so the message can name the file.
    return DBFileError(Error::kFileMissing, missing);
}

Error TFImportManager::SpecifyImportFile(UniversalPath&, QuadChar&, bool& chosenInDialog, TFImportLinkToInfo*) {
    chosenInDialog = false;
    Debug::Print(Debug::kDiagnostics) << "TFImportManager::SpecifyImportFile - default action - kFileMissing";
    return Error::kFileMissing;
}

// The options

Error TFImportManager::LoadOptions(QuadChar type, const DBCatalogItemList* items, const ScriptStep& step) {
    // Without a list of items no script step is running. Only a step that stores its import order
    // brings its own options; others start from the table of the current layout.
    if (items && step.Has(StepFlag::kRestore)) {
        step.GetImportSpec(*items, mOptions);
    } else {
        mOptions.SetTable(mWindow.GetLayout().GetTableAliasKey(), true);
        // With no records in the found set there is nothing to update, so new ones are added.
        if (mWindow.GetFoundSet()->IsEmpty()) mOptions.SetAction(TImportAction::kAdd);
    }

    auto stored = items ? step.GetProfile(*items) : nullptr;
    // A step's profile is used as it stands only when the step has a path and its type is the one
    // determined. After this move the function returns, so the code below still finds the pointer
    // filled.
    if (items && step.Has(StepFlag::kPath) && step.GetProfileType(*items) == type) {
        mProfile = std::move(stored);
        return mProfile ? Error::kNone : Error::kWrongFileType;
    }
    mProfile = TFTranslationProfile::Create(GetTargetFile(), mOptions.GetTable(), KImportOrder, type);
    if (!mProfile) return Error::kWrongFileType;
    int choice = 0;
    unistring delimiter;
    // A new profile at least keeps the delimiter that the step asked for.
    if (stored && stored->GetFieldDelimiter(choice, delimiter)) mProfile->SetFieldDelimiter(choice, delimiter);
    // Matching by name needs a row of names, which is then the first one.
    if (mOptions.HasFlag(TImportFlags::kMatchFieldNames)) mProfile->SetFieldNameRow(0);
    return {};
}

Error TFImportManager::TargetTableAccessOk(const HBSerialKey<>& table) const {
    const TFFileUser& file = GetTargetFile();
    // There is no table yet whose rights could be asked, so the right to change the database
    // decides.
    if (table == TFImportOptions::KNewTable) {
        const bool allowed = file.HasGlobalAccess() || file.HasAccess(Privilege::kManageDatabase);
        return allowed ? Error::kNone : ImportError::kTargetNotModifiable;
    }
    const DBTableProxy& proxy = file.GetTableProxy(table);
    if (Error error = proxy.GetStatus()) return error;
    const DBAccess access = proxy.GetTableAccess();
    // Editing counts at any level above none, but creating only when it is unrestricted. An
    // account that may not edit and may create only under conditions is refused.
    const bool allowed = access.GetRowAccessLevel(DBAccess::Selector::kEdit) != DBAccess::RowLevel::kNone ||
                         access.GetRowAccessLevel(DBAccess::Selector::kCreate) == DBAccess::RowLevel::kAll;
    return allowed && !proxy.IsReadOnly() ? Error::kNone : ImportError::kTargetNotModifiable;
}

void TFImportManager::GenerateDefaultMapping() {
    using enum TImportFlags;
    // The flags are cleared with the layout's table in place; after that the target is switched to
    // a new table.
    mOptions.SetTable(mWindow.GetLayout().GetTableAliasKey(), true);
    for (const TImportFlags flag : {kSplitRepetitions, kAutoEnter, kPreserveContainer, kKeepOriginalData}) {
        mOptions.SetFlag(flag, false);
    }
    mOptions.SetTable(TFImportOptions::KNewTable, false);
}

Error TFImportManager::ReorderByNameMatching() {
    const std::vector<unistring>& names = mReader->GetColumnNames();
    if (names.empty()) return Error::kImportOrderInvalid;
    // This comes before the map is used, as the loop below indexes it by column and needs at least
    // one entry for each name.
    mOptions.SetColumnCount(std::ssize(names), true);
    mOptions.SetRebuilt(true);

    DBFieldCatalog& fields = GetTargetFile().GetFieldCatalog(mOptions.GetTable());
    TFImportOptions::FieldMap& map = mOptions.GetFieldMap();
    // Marks the positions, not the fields, that have found their column.
    std::vector<bool> taken(map.size());
    for (size_t column = 0; column < names.size(); ++column) {
        const HBAbstractKey key = fields.GetKeyByName(names[column]);
        const auto entry = std::ranges::find(map, key, &TFImportFieldMapEntry::field);
        // A name without a field is passed over. So is a repeated one, because its entry already
        // sits at an earlier, taken position: the first column with that name wins.
        if (!fields.MemberExists(key) || entry == map.end() || taken[entry - map.begin()]) continue;
        if (entry->mapping != MappingOption::kMatch) entry->mapping = mOptions.GetDefaultMapping(DBField(fields, key));
        // The position in the map is the source column. With fields A, B, C and names C, A, the
        // first swap gives C, B, A and the second C, A, B. B is not taken and is left out below.
        std::swap(map[column], *entry);
        taken[column] = true;
    }
    for (size_t index = 0; index < map.size(); ++index) {
        if (!taken[index]) map[index].mapping = MappingOption::kDoNotImport;
    }
    return {};
}

// The reader

Error TFImportManager::SetupImportOptions(UniversalPath& path, QuadChar type, bool chosenInDialog) {
    ScriptRuntimeBase& runtime = GetScriptRuntime();
    // True when a running step ends up with another source than it was written for, by a file
    // chosen in the dialog or by a different type.
    const bool respecify =
        (runtime.IsExecutingStep() && chosenInDialog) ||
        (ScriptHasFilePath(runtime) && type != runtime.GetCurrentStep().GetProfileType(runtime.GetStepList()));
    // Certificates go unchecked only in a step that does not ask for the check and still uses its
    // own source.
    const bool verify = StepHas(StepFlag::kVerifySSLCertificates) || respecify || !runtime.IsExecutingStep();
    const Error error = SetupImport(path, false, respecify, verify);
    // The switch matters for opening only. It is cleared even after an error, before
    // MakeTargetTable looks at it.
    if (mReader) mReader->GetSwitches().respecify = false;
    if (error) return error;

    runtime.SetLastError({}, false, false);
    mOptions.SetColumnCount(mReader->GetColumnCount(), false);
    const Error refusal = !ShowsDialog() ? Error() : SpecifyMapping();
    // The reader is marked as canceled, while the caller gets the reason that the dialog gave.
    if (refusal) mReader->Fail(Error::kUserCanceled);
    return refusal;
}

Error TFImportManager::SetupImport(UniversalPath& path, bool noDialog, bool respecify, bool verify) {
    mNewTable = false;
    if (!mService) mService = CreateImportTranslatorService();
    if (mProfile) mReader = mService->Create(*mProfile);
    if (!mReader) return Error::kWrongFileType;

    // The switches, the task and the referring file must be in place before OpenTranslator, which
    // may already need them.
    mReader->GetSwitches() = {noDialog, respecify, verify};
    mReader->SetPreImportTask(CreatePreImportTask());
    if (auto* table = dynamic_cast<TFImportTFTable*>(mReader.get())) table->SetReferringFile(&GetTargetFile());
    if (!mReader->OpenTranslator(path, &GetTargetFile().GetPath(), &GetTargetFile())) {
        // Failing to open without an error means that the user backed out.
        return mReader->HasFailed() ? mReader->GetError() : Error::kUserCanceled;
    }
    // Between opening and reading the header, so that the stored character set applies to the
    // first reading. Outside a step the reader starts with its own.
    if (noDialog || respecify || GetScriptRuntime().IsExecutingStep()) {
        mReader->SetCharacterSet(mOptions.GetCharacterSet());
    }
    ReadHeader();
    if (mReader->HasFailed()) return mReader->GetError();
    if (Error error = CheckSourceTable(noDialog)) return error;

    // No columns means an empty source, unless the reader puts its columns off until later or the
    // file still offers a choice of tables.
    if (mReader->GetColumnCount() == 0 && mReader->GetFileType() != FTNone && !mReader->IsDeferred()) {
        const auto* table = dynamic_cast<const TFImportTFTable*>(mReader.get());
        if (!table || !table->HasChoiceOfTables()) mReader->Fail(Error::kImportSourceEmpty);
    }
    // Sets the default for a first import only. Matching by name starts switched on where the
    // source has no choice about a names row, or where the profile has one set.
    if (mOptions.IsFresh() && ShowsDialog()) {
        mOptions.SetFlag(TImportFlags::kMatchFieldNames,
                         !mReader->HasNamesRowChoice() || mProfile->GetFieldNameRow() >= 0);
    }
    return mReader->GetError();
}

void TFImportManager::ReadHeader() {
    mReader->RestartFile(true);
    const TCharacterSet assumed = mReader->GetCharacterSet();
    for (const TCharacterSet set : kFallbackCharacterSets) {
        // Only text that does not fit the character set leads to another try. After a success or
        // any other error the next round returns here.
        if (mReader->GetError() != Error::kInvalidEncoding) return;
        // The assumed set has just failed, so it is not tried twice.
        if (set == assumed) continue;
        mReader->ClearError();
        mReader->SetCharacterSet(set);
        // Only a set that worked goes into the options. If none does, the error of the last try
        // stays in the reader and SetupImport returns it.
        if (mReader->RestartFile(true)) mOptions.SetCharacterSet(set);
    }
}

/// A step's map was made for the fields that the source table had then.
Error TFImportManager::CheckSourceTable(bool noDialog) {
    auto* reader = dynamic_cast<TFImportTFTable_Explicit*>(mReader.get());
    auto* profile = dynamic_cast<TFDatabaseProfile_Explicit*>(mProfile.get());
    if (!reader || !profile || noDialog || !GetScriptRuntime().IsExecutingStep()) return {};
    // Such a step stores no order and nobody can adjust one, so the field list is taken afresh
    // from the source table before it is compared.
    if (ScriptHasFilePath(GetScriptRuntime()) && !ShowsDialog() && !StepHas(StepFlag::kRestore)) {
        reader->ResetFieldList(*profile, profile->GetTableKey());
    }
    const Error changes = reader->ValidateExplicitInfo(mOptions, *profile, profile->GetTableKey());
    // Only changed match fields stop the step, as they decide which records get updated. Other
    // differences are let through.
    return changes == Error::kImportMatchFieldsChanged ? Error::kImportMatchFieldsMissing : Error::kNone;
}

Error TFImportManager::VerifyImportOptions(const HBSerialKey<>& table) {
    if (table != TFImportOptions::KNewTable) {
        if (!GetTargetFile().GetTableAliasCatalog().MemberExists(table)) return Error::kTableMissing;
        // The result is held back, so that importing a table into itself is reported first, even
        // when the names do not match either.
        const Error error = mOptions.HasFlag(TImportFlags::kMatchFieldNames) ? ReorderByNameMatching() : Error();
        const auto* reader = dynamic_cast<const TFImportTFTable*>(mReader.get());
        // Compares addresses: both sides must be the very same proxy object.
        if (reader && reader->GetSourceTable() == &GetTargetFile().GetTableProxy(table)) {
            return ImportError::kSourceIsTarget;
        }
        if (error) return error;
    }
    ProvideBaseDirectories();
    return {};
}

/// An account that may not change the catalog imports all the same.
void TFImportManager::ProvideBaseDirectories() {
    DBBaseDirectoryCatalog& target = GetTargetFile().GetBaseDirectoryCatalog();
    const auto* reader = dynamic_cast<const TFImportTFTable*>(mReader.get());
    uint32_t id = 0;
    // Only a table source that keeps its container settings has directories to copy; in other
    // cases one default entry will do.
    if (!reader || !mOptions.HasFlag(TImportFlags::kPreserveContainer)) {
        static_cast<void>(target.CreateDefaultEntry(id));
        return;
    }
    DBBaseDirectoryCatalog& source = reader->GetSourceFile()->GetBaseDirectoryCatalog();
    for (const HBAbstractKey& key : source.GetMemberKeys()) {
        static_cast<void>(target.CompleteDuplicate(DBBaseDirectoryEntry(source, key), id));
    }
}

std::unique_ptr<TFImportTranslatorService> TFImportManager::CreateImportTranslatorService() {
    return std::make_unique<TFImportTranslatorService>(&mWindow.GetSession());
}

std::unique_ptr<Task> TFImportManager::CreatePreImportTask() const { return std::make_unique<Task>(); }

// The records

std::unique_ptr<Task> TFImportManager::CreateTask() const {
    return std::make_unique<Task>(0, Task::kCancellable, mReader->GetProgressStart(), mReader->GetProgressEnd());
}

Error TFImportManager::ImportAsNewTable(HBSerialKey<>& table) {
    table = KUnknown;
    return Error::kTableMissing;
}

Error TFImportManager::MakeTargetTable(HBSerialKey<>& table) {
    ScriptRuntimeBase& runtime = GetScriptRuntime();
    if (mTransactionOpen) runtime.SetOriginalLayoutKeyBeforeImport(mWindow.GetLayout().GetKey());
    // A table that was made and then failed, to show its fields or by a stop, goes like one that took no record.
    const Error error = ImportAsNewTable(table);
    // Noted before the error is looked at, so that PerformImport can discard a table whose making
    // failed halfway.
    NoteNewTable(table);
    if (mTransactionOpen) runtime.AddTransactionNewTableAliasKey(table);
    if (error) return error;

    const TFImportTranslator::Switches& switches = mReader->GetSwitches();
    // Only where no dialog or step path settled the mapping is the order rebuilt from the new
    // fields. The options point to the made table just for that, then again to KNewTable, which is
    // how they stand for a new table elsewhere.
    if (!switches.noDialog && !switches.respecify && !ScriptHasFilePath(runtime) && !ShowsDialog()) {
        mOptions.SetTableKey(table);
        mOptions.SetRebuilt(true);
        mOptions.RebuildOrder(DBCatalog::OrderingID::kKey);
        mOptions.SetTableKey(TFImportOptions::KNewTable);
    }
    return {};
}

Error TFImportManager::DoImportOperation(bool showSummary) {
    HBAbstractKey table = mOptions.GetTable();
    // The options go on saying KNewTable, while the local key becomes that of the table made.
    const ScopedSetter newTable(mNewTable, table == TFImportOptions::KNewTable);
    if (Error error = mNewTable ? MakeTargetTable(table) : Error()) return error;
    return ImportRecords(table, showSummary);
}

Error TFImportManager::ImportRecords(const HBAbstractKey& table, bool showSummary) {
    const bool interactive = ShowsDialog();
    // Reading the header and its sample has moved the reader, so it goes back to the first record.
    mReader->RestartData();
    RecordImporter importer(mWindow, table, *mReader, mOptions, mTransactionOpen);
    importer.SetTableLost([this] { return IsNewTableLost(); });
    if (Error error = importer.SetupTargetFields(interactive)) return error;
    Error error;
    try {
        error = importer.Run(*CreateTask());
    } catch (const std::bad_alloc&) {
        // A value too long for memory ends the import as an error does, so that a table made for it goes too.
        error = Error::kOutOfMemory;
    }

    // The counts are taken after an error as well, since records stored before it remain.
    const auto& [imported, updated, failed, fieldErrors, keptAsText] = importer.GetCounts();
    mImportedCount = imported;
    mUpdatedCount = updated;
    mRefusedCount = failed;
    mRefusedValueCount = fieldErrors;
    mKeptAsText = keptAsText;
    mTextValues = importer.GetTextValues();
    mRefusedRows = importer.GetRefusedRows();
    mRepetitionsLeftOut = importer.GetRepetitionsLeftOut();
    // Notices count too, such as the one that TFImportDBase::RestartData adds when the file holds
    // fewer records than its header claims.
    const bool incomplete = failed > 0 || fieldErrors > 0 || mReader->HasNotices();
    // Before an error is shown with the summary, after which the import answers none. An import whose every record was
    // refused has failed as well.
    mKeepsNewTable = imported > 0 || (!error && !incomplete);
    // With these errors no summary is shown and the error goes straight back to the caller.
    const bool refused = error == ImportError::kChangeDenied || error == Error::kCannotCreateRecords ||
                         error == Error::kImportMatchFieldsMissing;
    if (showSummary && interactive && !mTransactionOpen && !refused) {
        // The exchange clears the error, so that one already shown is not reported again.
        if (error) mWindow.GetSession().HandleError(std::exchange(error, {}));
        // The name is passed only for a table made by this import; for an existing one it is
        // empty.
        DoSummary(mNewTable ? GetTargetFile().GetTableAliasCatalog().GetMemberName(table) : unistring(), imported,
                  failed, fieldErrors);
    }
    // Tells the caller that records or values were left out, whether or not a summary was shown. A
    // real error takes precedence.
    if (!error && incomplete) error = ImportError::kIncomplete;
    // An incomplete import counts as an error for the transaction too, even if some of its records
    // were stored.
    if (mTransactionOpen && (error == Error::kCannotCreateRecords || error == ImportError::kIncomplete)) {
        GetScriptRuntime().SetTransactionError(error);
    }
    return error;
}

}  // namespace Zelto
