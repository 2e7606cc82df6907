/*
 * Builds a new database file and fills its first table with the exported records. Create comes
 * first, then MakeFields, which also opens the cursor that the writing steps use. Each record then
 * goes through StartRecord, WriteField for its fields and EndRecord, and Finish commits the last
 * rows before Close. The targets run parallel to the exported fields, so the current field's index
 * finds both. Errors of the writing steps go to SetWriteError, while the setup steps and Close
 * return theirs.
 */
#include "engine/impexp/export/ExportDatabase.h"

#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFile.h"
#include "datacore/schema/DBField.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportFormats.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"
#include "strings/export.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kFirstTable{kTableSerialBase + 1};
constexpr int kRowsPerCommit = 102;
constexpr size_t kMaxNameLength = 100;
constexpr int kMaxNameSuffix = 1000;

unistring GetTargetName(const DataExportInfo& info, const TFExportOptions& options, const ExportField& field) {
    unistring name = options.options.fieldNameStyle ? GetExportFieldName(info, options, field.spec)
                                                    : field.spec.GetNameIn(*info.sourceFile, info.tableKey);
    if (const size_t qualifier = name.find(u"::"); field.isRelated && qualifier != unistring::npos) {
        // Takes out one of the two colons, so that Orders::Total becomes Orders:Total.
        name.erase(qualifier, 1);
    }
    // The same summary may be exported for several sort fields, and the name of the sort field
    // tells these columns apart.
    if (info.IsGrouped() && !field.summaryBy.IsEmpty()) {
        name += Localized(StringId::kSummaryByJoiner) + GetExportFieldName(info, options, field.summaryBy);
    }
    return name;
}

/// Shapes `target` after `source`, and numbers the name until it is one that the table accepts.
bool SetTFProFieldInfo(DBField& target, const ExportField& source, const unistring& name) {
    target.SetDataType(source.type);
    target.SetMaxRepetitions(source.repetitions);
    // The plain name is tried first, then the name with 1, 2 and so on up to 1000, until SetName
    // accepts one.
    for (int number = 0; number <= kMaxNameSuffix; ++number) {
        const unistring suffix = number == 0 ? unistring() : unistring::NumToString(number);
        unistring stem = name;
        // The stem gives way to the number: with the suffix 12 it is cut to 98, so the digits that
        // make the name different are not lost.
        Unicode::TruncateGraphemes(stem, kMaxNameLength - suffix.size(), Unicode::Truncation::kPlain);
        const Error error = target.SetName(stem + suffix);
        // A name that is merely awkward in formulas is accepted, since the field can still carry
        // it.
        if (!error || error == Error::kNameAwkwardInFormulas) return true;
    }
    return false;
}

}  // namespace

ExportDatabase::~ExportDatabase() { Close(); }

DBError ExportDatabase::Create(const UniversalPath& path, const Locale& locale, uint32_t permissions) {
    if (DBError error = mSession.CreateFileUser(path, locale, mFile, permissions)) return error;
    // The commits made every few rows need not wait for the disk; Finish makes up for this with
    // one Sync at the end.
    mTransaction.SetSyncDeferred(true);
    return mFile->GetAuthFileCatalog().SetRequiresAuthorization(DBAuthFileCatalog::AuthLevel::kNotRequired);
}

DBError ExportDatabase::MakeFields(DataExportInfo& info, const TFExportOptions& options) {
    DBSchema schema(*mFile);
    for (const ExportField& source : info.fields) {
        DBField target(schema.GetFieldCatalog(kFirstTable));
        if (Error error = target.Create()) return error;
        // The entry is added before the name is settled, so a field that is left out still takes
        // up its place as an empty spec. Without it the later targets would no longer match the
        // index of their source field.
        DBFieldSpec& spec = mTargets.emplace_back();
        if (!SetTFProFieldInfo(target, source, GetTargetName(info, options, source))) {
            mSession.HandleError(Error::kInvalidName);
            continue;
        }
        if (Error error = target.Commit()) return error;
        spec.Set(kFirstTable, target.GetKey());
    }
    // The new fields have to be committed before the cursor is opened on their table.
    if (DBError error = schema.Commit()) return error;

    mCursor = DBRecordCursor(*mFile, kFirstTable);
    mCursor.SetRelatedSetCaching(false);
    mCursor.DeferDependencies(mTransaction, {}, false);
    return {};
}

void ExportDatabase::StartRecord(DataExportInfo& info) { info.SetWriteError(mCursor.Create(mTransaction)); }

void ExportDatabase::WriteField(DataExportInfo& info, const DBRecordCursor& source) {
    if (mTargets[info.currentField].IsEmpty()) return;
    Put(info, 1);
    ExportTFPRepeatingField(info, source);
}

void ExportDatabase::ExportTFPRepeatingField(DataExportInfo& info, const DBRecordCursor& source) {
    const ExportField& field = info.GetField();
    // The current value has already gone to repetition 1. For a spec at repetition 1 of a field
    // with 3, the loop reads and stores 2 and 3. Each read replaces `info.value`, so the first
    // value is gone afterwards.
    for (int next = field.spec.GetRepetition() + 1; next <= field.repetitions; ++next) {
        const auto repetition = static_cast<int16_t>(next);
        if (!source.GetData(info.value, field.spec.WithRepetition(repetition))) Put(info, repetition);
    }
}

void ExportDatabase::Put(DataExportInfo& info, int16_t repetition) {
    // An empty value is not stored, and formatting is skipped for it as well.
    if (info.value.IsEmpty()) return;
    ProcessFieldData(info, info.GetField().spec);
    const DBFieldSpec target = mTargets[info.currentField].WithRepetition(repetition);
    info.SetWriteError(mCursor.PutData(mTransaction, info.value, target));
}

void ExportDatabase::EndRecord(DataExportInfo& info) {
    // With 250 records, commits follow records 102 and 204, and Finish commits the remaining 46.
    if (++mRowsSinceCommit == kRowsPerCommit) Commit(info);
}

void ExportDatabase::Commit(DataExportInfo& info) {
    mRowsSinceCommit = 0;
    info.SetWriteError(mTransaction.Commit());
}

void ExportDatabase::Finish(DataExportInfo& info) {
    Commit(info);
    info.SetWriteError(mTransaction.Sync());
}

DBError ExportDatabase::Close() {
    // There is no file before Create has succeeded or after an earlier Close, so the destructor
    // can call this in either case.
    if (!mFile) return {};
    mTransaction.Abort();
    mCursor = DBRecordCursor();
    // A write or a sync that the disk failed fails the export, whatever the step that met it made of it.
    DBError failed = mFile->GetFile() ? DBError(mFile->GetFile()->GetWriteFailure()) : DBError();
    // The write failure is read before the file is closed and takes precedence over an error from
    // closing. Exchanging the pointer for null is what makes a second Close return at once.
    failed.KeepFirst(mSession.CloseFileUser(std::exchange(mFile, nullptr)));
    return failed;
}

}  // namespace Zelto
