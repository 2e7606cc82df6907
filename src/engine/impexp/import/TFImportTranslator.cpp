/*
 * Keeps the state that readers of import sources share: the cursor of record, field and
 * repetition, the cached record, the error and the notices. Overrides call the base GetNextRecord,
 * GetNextField and GetNextRepetition to move the cursor, and GetData, CacheRecord and
 * SkipRemainingCells are built on those virtual calls. The cursor runs forward only, so values
 * wanted in another order must go through CacheRecord first. Session and script state are reached
 * through the service and are absent without it.
 */
#include "engine/impexp/import/TFImportTranslator.h"

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "engine/impexp/import/TFImportTranslatorService.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"

namespace Zelto {

using namespace TFTranslationData;

// A Japanese default locale wins over the file type. Other types, and a null profile, keep the
// Macintosh set that the members start with.
TFImportTranslator::TFImportTranslator(TFTranslationProfile* profile) : mProfile(profile) {
    const QuadChar type = profile ? profile->GetFileType() : FTNone;
    if (Locale().GetType() == LocaleType::kJapanese) {
        SetCharacterSet(TCharacterSet::kShiftJIS);
    } else if (type == FTTabSep || type == FTCommaSep || type == FTHTML) {
        SetCharacterSet(TCharacterSet::kUTF8);
    }
}

TFImportTranslator::~TFImportTranslator() = default;

// Opening

bool TFImportTranslator::OpenTranslator(UniversalPath& path, const UniversalPath* targetPath,
                                        const TFFileUser* targetFile) {
    // Both are kept before the override runs, so that GetValueLocale already answers for the
    // target file while the source is being opened.
    mTargetPath = targetPath;
    mTargetFile = targetFile;
    return OpenTranslator(path);
}

Locale TFImportTranslator::GetValueLocale() const {
    return mTargetFile ? mTargetFile->GetLocale() : Locale(LocaleType::kEnglish);
}

Error TFImportTranslator::OpenFile(UniversalPath& path) { return File(path).Open(File::Permission::kRead); }

bool TFImportTranslator::EditOptions(UniversalPathList&, const DBFileUser&) { return SpecifyFirstRowIsData(); }

bool TFImportTranslator::SpecifyFirstRowIsData() {
    if (HasFailed()) return false;
    if (!mNamesRowChoice || !mService) return true;
    int row = GetFieldNamesRow();
    unistring name;
    GetDataSourceName(name);
    // The row is stored only after this, so a cancel leaves the profile's choice as it was.
    if (!mService->SpecifyFirstRowIsData(name, row, this)) return Fail(Error::kUserCanceled);
    SetFieldNamesRow(row);
    return true;
}

bool TFImportTranslator::RestartFile(bool) {
    mRecordCount = kUnknownCount;
    mColumnCount = 0;
    mRecordNumber = 0;
    mRowsPassedOver = 0;
    mColumnNames.clear();
    mColumnTypes.clear();
    return true;
}

void TFImportTranslator::RestartData() {
    mRecordNumber = 0;
    mRowsPassedOver = 0;
    mRefusedValueCount = 0;
    mNotices.clear();
    mUntoldNotices = 0;
}

void TFImportTranslator::AddNotice(unistring notice) {
    // Of 25 notices, the first 20 are kept and 5 are only counted.
    if (mNotices.size() < kNoticesKept) {
        mNotices.push_back(std::move(notice));
    } else {
        ++mUntoldNotices;
    }
}

void TFImportTranslator::RefuseValue(unistring notice) {
    ++mRefusedValueCount;
    AddNotice(std::move(notice));
}

// Reading

bool TFImportTranslator::GetNextRecord() {
    ++mRecordNumber;
    mFieldIndex = -1;
    mRepetition = 0;
    // From here GetData reads from the source again, until CacheRecord is called for the new
    // record.
    mRecordCached = false;
    return false;
}

bool TFImportTranslator::GetNextField(DBData*) {
    ++mFieldIndex;
    mRepetition = 1;
    return false;
}

bool TFImportTranslator::GetNextRepetition(DBData*) {
    ++mRepetition;
    return false;
}

// Repetitions left over in the current field are used up before each step to the next. From field
// 1 to column 3, field 2 is passed over with null and field 3 fills `value`. When the cursor is
// already at or past the column, it answers true and leaves `value` alone.
bool TFImportTranslator::AdvanceToColumn(int column, DBData& value) {
    while (mFieldIndex < column) {
        while (mFieldIndex >= 0 && GetNextRepetition(nullptr)) {
        }
        if (!GetNextField(mFieldIndex + 1 == column ? &value : nullptr)) return false;
    }
    return true;
}

bool TFImportTranslator::GetData(DBData& value, int column, int16_t repetition) {
    if (mRecordCached) {
        if (repetition < 1 || repetition > GetCachedRepetitionCount(column)) return false;
        value = mCache[column].repetitions[repetition - 1];
        return true;
    }
    // What the cursor has passed cannot be read again.
    if (column < mFieldIndex || (column == mFieldIndex && repetition <= mRepetition)) return false;
    // The next repetition of the column in hand, as an import asks after each value whether one follows.
    if (column == mFieldIndex && repetition == mRepetition + 1) return GetNextRepetition(&value);
    if (!AdvanceToColumn(column, value)) return false;
    // Repetition 3 of a column ahead takes two more reads, each into `value`; on false it may
    // therefore hold an earlier repetition.
    while (mRepetition < repetition) {
        if (!GetNextRepetition(&value)) return false;
    }
    return true;
}

void TFImportTranslator::CacheRecord(std::span<const CachedColumn> columns) {
    // Only the counts are reset, so that the buffers are reused.
    for (CachedValues& values : mCache) values.count = 0;
    for (const auto& [column, keepOriginalData, target] : columns) {
        // A container column keeps a count of 0, so GetData answers false for it while the record
        // is cached.
        if (GetColumnDataType(column) == DBDataType::kContainer) continue;
        if (std::ssize(mCache) <= column) mCache.resize(column + 1);
        auto& [repetitions, count] = mCache[column];
        // Both settings must precede the read, as the reader may consult them while it converts
        // the value.
        SetKeepOriginalData(keepOriginalData);
        SetTargetType(target);
        for (; count < INT16_MAX; ++count) {
            // The slot must exist before the read that may fail. Three repetitions thus leave four
            // slots and a count of 3.
            if (std::ssize(repetitions) == count) repetitions.emplace_back();
            DBData& value = repetitions[count];
            if (!(count == 0 ? AdvanceToColumn(column, value) : GetNextRepetition(&value))) break;
        }
        // Not even a first repetition means that the record has ended, so the later columns keep
        // their count of 0.
        if (count == 0) break;
    }
    mRecordCached = true;
}

int16_t TFImportTranslator::GetCachedRepetitionCount(int column) const {
    return mRecordCached && column >= 0 && column < std::ssize(mCache) ? mCache[column].count : 0;
}

bool TFImportTranslator::SkipRemainingCells() {
    do {
        // Before the first field there are no repetitions to use up.
        while (mFieldIndex >= 0 && GetNextRepetition(nullptr)) {
        }
    } while (GetNextField(nullptr));
    return false;
}

// The source

QuadChar TFImportTranslator::GetFileType() const { return FTNone; }

void TFImportTranslator::GetDataSourceBaseName(unistring& name) const {
    GetDataSourceName(name);
    name = UniversalPath({}, {}, name).GetBasename();
}

DBDataType TFImportTranslator::GetColumnDataType(unsigned column) const {
    return column < mColumnTypes.size() ? mColumnTypes[column] : DBDataType::kText;
}

int TFImportTranslator::GetFieldNamesRow() const {
    return mProfile && mNamesRowChoice ? mProfile->GetFieldNameRow() : TFTranslationProfile::kNoNamesRow;
}

void TFImportTranslator::SetFieldNamesRow(int row) {
    if (mProfile) mProfile->SetFieldNameRow(row);
}

void TFImportTranslator::SetFieldDelimiter(bool predefined, const unistring& text) {
    if (mProfile) mProfile->SetFieldDelimiter(predefined, text);
}

void TFImportTranslator::SetCharacterSet(TCharacterSet set) {
    using enum Unicode::Encoding;
    // Indexed by the value of TCharacterSet, so the order must follow that enumeration. Values
    // past the end get kNative.
    static constexpr Unicode::Encoding kEncodings[] = {kWindows1252, kDOS,      kMacRoman, kUTF16LE, kUTF16LE,
                                                       kUTF8,        kShiftJIS, kGB18030,  kBig5,    kEUCKR};
    mCharacterSet = set;
    mEncoding = size_t(set) < std::size(kEncodings) ? kEncodings[size_t(set)] : kNative;
}

void TFImportTranslator::SetPreImportTask(std::unique_ptr<Task> task) { mPreImportTask = std::move(task); }

// State

bool TFImportTranslator::Fail(const Error& error) {
    mError = error;
    return false;
}

TFSession* TFImportTranslator::GetSession() const { return mService ? mService->GetSession() : nullptr; }

ScriptRuntimeBase* TFImportTranslator::GetScriptRuntime() const {
    return GetSession() ? &GetSession()->GetScriptRuntime() : nullptr;
}

// The session is tested first, because the runtime pointer is null without one.
bool TFImportTranslator::IsStepRunning() const { return GetSession() && GetScriptRuntime()->IsExecutingStep(); }

bool TFImportTranslator::StepSuppressesDialogs() const {
    return IsStepRunning() && !GetScriptRuntime()->ShowsStepDialog();
}

// Leaves mError alone, so the reader can go on; without a session the error is dropped.
void TFImportTranslator::Report(const Error& error) const {
    if (GetSession()) GetSession()->HandleError(error);
}

}  // namespace Zelto
