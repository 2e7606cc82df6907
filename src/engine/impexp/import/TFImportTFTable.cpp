/*
 * Reads records straight out of another database file, cell by cell, for an import or its preview.
 * Opening finds or opens the file and checks the export privilege; RestartFile then settles the
 * table, builds the column lists and sets up the cursor, so it has to run before records are read.
 * Fields and types are parallel lists indexed by column, and names join them when asked for.
 * Reading in sequence and reading by column both end in ReadCell. The explicit variant takes the
 * column order from the profile and repairs the field map when remembered fields have gone.
 */
#include "engine/impexp/import/TFImportTFTable.h"

#include <algorithm>

#include "basekit/core/ScopedSetter.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/store/DBFileError.h"
#include "engine/impexp/TransferFlags.h"
#include "engine/impexp/spec/TFDatabaseProfile.h"
#include "engine/impexp/spec/TFImportOptions.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "strings/common.h"
#include "strings/import.h"

namespace Zelto {

TFImportTFTable::TFImportTFTable(TFDatabaseProfile* profile) : TFImportTranslator(profile), mTableProfile(*profile) {}

// The qualified name makes plain which version runs: during destruction an override in a derived
// class is no longer reached.
TFImportTFTable::~TFImportTFTable() { TFImportTFTable::CloseTranslator(); }

QuadChar TFImportTFTable::GetFileType() const { return TFTranslationData::FTTFPro; }

// The file

bool TFImportTFTable::OpenTranslator(UniversalPath& path) {
    Error error = OpenSourceFile(path);
    // The privilege can be asked for only once there is a file. On refusal mSourceFile stays set
    // until CloseTranslator lets go of it.
    if (!error && !mSourceFile->HasAccess(Privilege::kExport)) error = Error::kImportExportNotAllowed;
    if (error == Error::kFileUnreachable) error = DBFileError(Error::kFileUnreachable, path);
    return !error || Fail(error);
}

Error TFImportTFTable::OpenSourceFile(const UniversalPath& path) {
    TFSession* session = GetSession();
    if (!session) return Error::kCannotOpenFile;
    // A file that the session has open already is shared, and mWasOpen then keeps CloseTranslator
    // from closing it under its other users.
    mSourceFile = session->FindFileUser(path);
    mWasOpen = mSourceFile != nullptr;
    if (mWasOpen) return {};

    const ScopedSetter allowed(session->GetPart<TransferFlags>().newFilesForbidden, false);
    const Error error =
        session->OpenFileUser(path, mSourceFile, DBAuthenticationInfo::sEmptyInfo, {.referrer = mReferringFile});
    if (error) session->ErrorParamText(path.GetName());
    return error;
}

void TFImportTFTable::CloseTranslator() {
    mReferringFile = nullptr;
    mCursor = DBRecordCursor();
    mSourceFields.clear();
    // Moving the pointer out leaves the member null, so a second close, as by the destructor after
    // an explicit one, returns at the next line. The cursor is dropped first because it reads from
    // this file.
    const std::shared_ptr<DBFileUser> file = std::move(mSourceFile);
    if (!file || mWasOpen || !file->IsOpen()) return;
    const ScopedSetter forbidden(GetSession()->GetPart<TransferFlags>().newFilesForbidden, true);
    // A file that another one has come to refer to stays open.
    static_cast<void>(GetSession()->CloseFileUser(file));
}

void TFImportTFTable::GetDataSourceName(unistring& name) const {
    name = mSourceFile ? mSourceFile->GetPath().GetName() : unistring();
}

// The table

bool TFImportTFTable::IsStrict() const { return IsStepRunning() && !mSwitches.noDialog && !mSwitches.respecify; }

bool TFImportTFTable::HasChoiceOfTables() const {
    return mSourceFile && mSourceFile->GetTableAliasCatalog().GetMemberCount() > 1;
}

// Keeps the profile's table when the file has it, else writes a substitute into the profile. With
// occurrences A from another data source and B local to the file, B is taken although A comes
// first; without a local one it is A. A file without occurrences gives false and no error.
bool TFImportTFTable::ChooseTable() {
    const DBTableAliasCatalog& occurrences = mSourceFile->GetTableAliasCatalog();
    if (occurrences.MemberExists(mTableProfile.GetTableKey())) return true;
    const bool wasNamed = mTableProfile.GetTableKey() != KUnknown;
    mTableProfile.SetTableKey(KUnknown);
    // The missing key has been reset by now, so wasNamed tells a table that has gone from one that
    // was never chosen.
    if (wasNamed && IsStrict()) return Fail(Error::kImportSourceEmpty);

    const std::vector<HBAbstractKey> keys = occurrences.GetMemberKeys();
    if (keys.empty()) return false;
    const auto local = std::ranges::find_if(keys, [this](const HBAbstractKey& key) {
        return DBTableAlias(*mSourceFile, key).GetDefinition().dataSource == KLocalToFile;
    });
    mTableProfile.SetTableKey(local != keys.end() ? *local : keys.front());
    return true;
}

bool TFImportTFTable::RestartFile(bool loadNames) {
    TFImportTranslator::RestartFile(loadNames);
    mRecordCount = 0;
    if (!mSourceFile || !ChooseTable()) return false;
    // Read after ChooseTable, which may have put another key into the profile.
    const HBAbstractKey& table = mTableProfile.GetTableKey();
    const bool hasColumns = BuildSourceFieldList(table, loadNames);

    const auto* file = dynamic_cast<const TFFileUser*>(mSourceFile.get());
    // A file user of another kind, or one without a window, gives null here, and the cursor then
    // runs over the table itself.
    TFWindowModel* window = file ? file->GetDefaultWindow() : nullptr;
    mCursor = window ? DBRecordCursor(window->GetResultSet(table)) : DBRecordCursor(*mSourceFile, table);
    mCursor.BeginIteration();
    mRecordCount = mCursor.GetRowCount();
    RestartData();
    return hasColumns;
}

void TFImportTFTable::ClearFieldList() {
    mSourceFields.clear();
    mColumnNames.clear();
    mColumnTypes.clear();
    mColumnCount = 0;
}

// Appends to the parallel lists together, so that one index fits them all. A field that has gone
// still gets its column, under a placeholder name, as the field map goes by position.
void TFImportTFTable::AddColumn(const HBSerialKey<>& table, const HBAbstractKey& field, bool withName) {
    DBFieldCatalog& fields = mSourceFile->GetFieldCatalog(table);
    const DBFieldDefinition definition = DBField(fields, field).GetFieldDefinition();
    mSourceFields.push_back({{table, field}, static_cast<int16_t>(definition.repetitions)});
    mColumnTypes.push_back(definition.dataType);
    ++mColumnCount;
    if (!withName) return;
    mColumnNames.push_back(fields.MemberExists(field) ? fields.GetMemberName(field)
                                                      : Localized(StringId::kMissingField));
}

bool TFImportTFTable::BuildSourceFieldList(const HBSerialKey<>& table, bool withNames) {
    ClearFieldList();
    for (const HBAbstractKey& field : mSourceFile->GetFieldCatalog(table).GetMemberKeys()) {
        AddColumn(table, field, withNames);
    }
    return mColumnCount > 0;
}

DBDataType TFImportTFTable::GetColumnDataType(unsigned column) const {
    return column < mColumnTypes.size() ? mColumnTypes[column] : DBDataType::kNone;
}

int16_t TFImportTFTable::GetRepetitionCount(unsigned column) const {
    return column < mSourceFields.size() ? mSourceFields[column].repetitions : 0;
}

// Records

void TFImportTFTable::RestartData() {
    TFImportTranslator::RestartData();
    mCursor.Set(KBegin);
}

bool TFImportTFTable::GetNextRecord() {
    // After a damaged cell has been reported no further record is given, even if the cursor could
    // still move.
    if (HasFailed() || !mCursor.GetNext()) return false;
    TFImportTranslator::GetNextRecord();
    return true;
}

bool TFImportTFTable::GetNextField(DBData* value) {
    // The base call below moves mFieldIndex on, so the test looks one ahead: with three fields,
    // index 2 is the last and 2 + 1 >= 3 ends the record. A null value passes over the field
    // without reading it.
    if (mFieldIndex + 1 >= std::ssize(mSourceFields)) return false;
    TFImportTranslator::GetNextField(value);
    return !value || ReadCell(*value, mFieldIndex, 1);
}

bool TFImportTFTable::GetNextRepetition(DBData* value) {
    if (mRepetition >= GetRepetitionCount(mFieldIndex)) return false;
    TFImportTranslator::GetNextRepetition(value);
    return !value || ReadCell(*value, mFieldIndex, static_cast<int16_t>(mRepetition));
}

bool TFImportTFTable::GetData(DBData& value, int column, int16_t repetition) {
    // Repetitions count from 1. This test also guards the indexing in ReadCell: a column out of
    // range, or a negative one turned unsigned, has 0 repetitions and is refused.
    return repetition <= GetRepetitionCount(column) && repetition > 0 && ReadCell(value, column, repetition);
}

bool TFImportTFTable::ReadCell(DBData& value, int column, int16_t repetition) {
    // The stored spec is changed in place, so it keeps the repetition of the last read; that is
    // why it is set anew before the cursor is asked.
    DBFieldSpec& cell = mSourceFields[column].spec;
    cell.SetRepetition(repetition);
    if (!mPreview) {
        // What the account may not see, or a formula cannot give, is empty.
        const Error error = mCursor.GetData(value, cell);
        // A damaged file ends the import; after any other error the reading goes on with the next
        // value.
        return error != Error::kFileDamaged || Fail(error);
    }
    DBError error;
    if (mColumnTypes[column] == DBDataType::kContainer) {
        value.SetAsText(Localized(StringId::kContainerPlaceholder).view(), *mSourceFile);
        // The container's data is not fetched for a preview, so the right to see it has to be
        // asked for separately. A refusal replaces the placeholder below.
        error = DBField(*mSourceFile, cell).GetAccessError(mCursor.GetReadAccess());
    } else {
        error = mCursor.GetData(value, cell);
    }
    if (error) value.SetAsText(error.GetErrorString().view(), *mSourceFile);
    return true;
}

// Remembered fields

TFImportTFTable_Explicit::TFImportTFTable_Explicit(TFDatabaseProfile_Explicit* profile)
    : TFImportTFTable(profile), mExplicitProfile(*profile) {}

// Compares base tables rather than occurrences, so the remembered fields still serve when another
// occurrence of the same table is chosen.
bool TFImportTFTable_Explicit::Describes(const TFDatabaseProfile_Explicit& profile, const HBSerialKey<>& table) const {
    return profile.IsExplicit() &&
           profile.GetBaseTableKey() == GetSourceFile()->GetTableAliasCatalog().GetBaseTableKey(table);
}

bool TFImportTFTable_Explicit::LoadSourceFieldListFrom(const TFDatabaseProfile_Explicit& profile) {
    mExplicitFields.clear();
    if (!GetSourceFile()->GetTableAliasCatalog().MemberExists(profile.GetTableKey())) return false;
    // A profile that describes another base table leaves the list empty and still succeeds;
    // BuildSourceFieldList then takes the table's own order.
    if (Describes(profile, profile.GetTableKey())) mExplicitFields = profile.GetSourceFields();
    return true;
}

// With remembered fields 3, 1, 9 and a table that now has 1, 2, 3, the columns become 3, 1, 9, 2:
// the lost 9 keeps its place and the new 2 goes last. If none of the remembered fields is left, a
// strict step fails.
bool TFImportTFTable_Explicit::BuildSourceFieldList(const HBSerialKey<>& table, bool withNames) {
    ClearFieldList();
    if (!LoadSourceFieldListFrom(mExplicitProfile)) return false;
    if (mExplicitFields.empty()) return TFImportTFTable::BuildSourceFieldList(table, withNames);

    for (const HBAbstractKey& field : mExplicitFields) AddColumn(table, field, withNames);
    bool anyRemains = false;
    for (const HBAbstractKey& field : GetSourceFile()->GetFieldCatalog(table).GetMemberKeys()) {
        const bool remembered = std::ranges::find(mExplicitFields, field) != mExplicitFields.end();
        if (!remembered) AddColumn(table, field, withNames);
        anyRemains |= remembered;
    }
    return anyRemains || !IsStrict() || Fail(Error::kImportSourceEmpty);
}

Error TFImportTFTable_Explicit::ValidateExplicitInfo(TFImportOptions& options, TFDatabaseProfile_Explicit& profile,
                                                     const HBSerialKey<>& table) {
    using enum TFImportOptions::MappingOption;
    if (!GetSourceFile() || !Describes(profile, table)) return {};
    const DBFieldCatalog& fields = GetSourceFile()->GetFieldCatalog(table);
    const std::vector<HBAbstractKey>& remembered = profile.GetSourceFields();
    TFImportOptions::FieldMap& map = options.GetFieldMap();
    TFImportOptions::FieldMap kept, moved;
    Error report;
    for (size_t column = 0; column < map.size(); ++column) {
        const TFImportFieldMapEntry& entry = map[column];
        // Map and remembered list go by the same index. Entries past the end of the remembered
        // list have no source field to check and stay.
        if (column >= remembered.size() || fields.MemberExists(remembered[column])) {
            kept.push_back(entry);
            continue;
        }
        // The entry keeps its target field but not its mapping, which falls back to the default.
        // With B gone, a map of A, B, C becomes A, C, B.
        moved.push_back({.field = entry.field, .madeHere = false});
        if (entry.mapping == kImport) report.KeepFirst(Error::kImportFieldsChanged);
        // Assignment here against KeepFirst above lets a lost match field outrank a lost imported
        // one, whichever comes first.
        if (entry.mapping == kMatch) report = Error::kImportMatchFieldsChanged;
    }
    if (moved.empty()) return {};
    map = std::move(kept);
    map.insert(map.end(), moved.begin(), moved.end());
    // Comes after the loop because `remembered` refers to the profile's own list, which is
    // resolved anew here.
    ResetFieldList(profile, table);
    return report;
}

void TFImportTFTable_Explicit::ResetFieldList(TFDatabaseProfile_Explicit& profile, const HBSerialKey<>& table) {
    if (!GetSourceFile()) return;
    // The profile has to be resolved before its list is loaded, or the columns would be built from
    // the old fields.
    profile.ResolveExplicitInfo(*GetSourceFile(), table);
    if (LoadSourceFieldListFrom(profile)) BuildSourceFieldList(table, true);
}

}  // namespace Zelto
