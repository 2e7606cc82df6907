/*
 * Reads a dBase table in two passes over one file. TranslateHeader takes the sizes, the code page
 * and the field descriptors, counts the deleted records and decodes a sample; after that the
 * caller goes through RestartData, GetNextRecord and GetNextField. The record at hand is kept as a
 * view of raw bytes, and a value is decoded and converted only when its field is asked for.
 * mRecordSize, mDataStart and mStoredCount come from the header pass and steer all later reading,
 * so no record can be read before it.
 */
#include "engine/impexp/import/TFImportDBase.h"

#include <algorithm>

#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "strings/import.h"
#include "strings/storage.h"

namespace Zelto {
namespace {

using Unicode::Encoding;

// The version byte.
constexpr uint8_t kLevelMask = 0x07;
// Compared with the low three bits of the version byte alone. 0x8B gives 3 and passes, with memos
// of the counted kind; 0x04 gives 4 and is refused.
constexpr uint8_t kLevels[] = {3, 5};
constexpr uint8_t kCountedMemos = 0x08;
constexpr uint8_t kHasMemos = 0x80;

// The header.
constexpr int64_t kRecordCountOffset = 4;
constexpr int64_t kLanguageOffset = 29;
constexpr int64_t kHeaderSize = 32;

// A field descriptor.
constexpr size_t kNameSize = 11;
constexpr size_t kTypeOffset = 11;
constexpr size_t kLengthOffset = 16;
constexpr size_t kDescriptorSize = 32;
constexpr char kDescriptorsEnd = '\r';

// The mark before each record.
constexpr char kLive = ' ';
constexpr char kDeleted = '*';

// Field types.
constexpr char kDate = 'D';
constexpr char kFloat = 'F';
constexpr char kLogical = 'L';
constexpr char kMemo = 'M';
constexpr char kNumeric = 'N';

struct Language {
    uint8_t code;
    Encoding encoding;
    TCharacterSet characterSet;
};

// A code that is not listed here leaves the reader's character set as it was.
constexpr Language kLanguages[] = {
    {1, Encoding::kDOS, TCharacterSet::kDOS},
    {2, Encoding::kDOS, TCharacterSet::kDOS},
    {3, Encoding::kWesternWindows, TCharacterSet::kDOS},
    {19, Encoding::kShiftJISWindows, TCharacterSet::kShiftJIS},
    {200, Encoding::kWindows1250, TCharacterSet::kDOS},
};

// Logical fields are numbers here, since SetLogical turns them into 1 and 0. Memos and unknown
// types fall through to text.
DBDataType ToDataType(char type) {
    if (type == kDate) return DBDataType::kDate;
    return type == kFloat || type == kLogical || type == kNumeric ? DBDataType::kNumber : DBDataType::kText;
}

}  // namespace

TFImportDBase::TFImportDBase(TFTranslationProfile* profile) : TFImportText(profile) { mNamesRowChoice = false; }

QuadChar TFImportDBase::GetFileType() const { return TFTranslationData::FTDBase; }

bool TFImportDBase::OpenTranslator(UniversalPath& path) {
    // Whoever picks the memo file gets the table it belongs to.
    if (path.GetExtension() == u".DBT") path.SetExtension(u".DBF");
    if (OpenFile(path)) return false;
    const uint8_t version = GetByte();
    if (std::ranges::count(kLevels, version & kLevelMask) == 0) {
        CloseFile();
        return Fail(Error::kWrongFileType);
    }
    // The version byte tells whether memos exist and in which of two forms they are stored.
    // Failing to open them does not stop the import.
    if ((version & kHasMemos) && !mMemos.Open(path, version & kCountedMemos)) Report(Error::kMemoFileMissing);
    return true;
}

void TFImportDBase::CloseTranslator() {
    mMemos.Close();
    CloseFile();
    // With a count of zero GetNextRecord ends at once, so nothing is read from the closed file.
    mStoredCount = 0;
}

// The header

bool TFImportDBase::TranslateHeader(Task& task, bool loadNames) {
    RewindDBaseFile();
    SetFilePosition(kRecordCountOffset);
    const int64_t announcedCount = GetLongInt();
    // The two sizes follow the record count directly, so these reads must stay in this order. Both
    // are unsigned: 0x8001 means 32769.
    mDataStart = static_cast<uint16_t>(GetInteger());
    const size_t announcedSize = static_cast<uint16_t>(GetInteger());
    SetFilePosition(kLanguageOffset);
    ApplyLanguage(GetByte());
    // Past this check the data size below cannot be negative.
    if (mDataStart < 2 || GetImportFileLength() < std::max(mDataStart, kHeaderSize)) return Fail(Error::kWrongFileType);

    mRecordSize = ReadDescriptors(loadNames);
    const int64_t dataSize = GetImportFileLength() - mDataStart;
    // Some programs pad their records.
    if (announcedSize > mRecordSize && announcedCount * int64_t(announcedSize) <= dataSize) mRecordSize = announcedSize;
    // The division is sound because a record has at least its mark, one byte. With 100 records
    // announced, 21 bytes each and 1000 bytes of data, 47 are stored and 53 missing.
    mStoredCount = std::min(announcedCount, dataSize / int64_t(mRecordSize));
    mMissingCount = announcedCount - mStoredCount;
    // The sample leaves the reader somewhere in the data, so RestartData has to come before the
    // real import.
    return !HasFailed() && CountDeletedRecords(task) && CheckCharacterSet();
}

void TFImportDBase::ApplyLanguage(uint8_t language) {
    // The language byte counts only the first time the header is read. A second reading, after
    // another character set was tried, must not put the first one back.
    if (std::exchange(mCodePageDecided, true)) return;
    const auto known = std::ranges::find(kLanguages, language, &Language::code);
    if (known == std::end(kLanguages)) return;
    mCharacterSet = known->characterSet;
    mEncoding = known->encoding;
}

size_t TFImportDBase::ReadDescriptors(bool loadNames) {
    mFields.clear();
    // Offsets start behind the mark. Fields of 10 and 8 bytes lie at 1 and 11 and make a record of
    // 19.
    size_t recordSize = sizeof kLive;
    // The comparison is strict because an end byte follows the descriptors. With data at 97,
    // descriptors at 32 and 64 are read, and the next would not fit.
    for (SetFilePosition(kHeaderSize); GetFilePosition() + int64_t{kDescriptorSize} < mDataStart;) {
        const std::string_view descriptor = GetBytes(kDescriptorSize);
        if (descriptor.size() < kDescriptorSize || descriptor.front() == kDescriptorsEnd) break;
        // The length goes through uint8_t, as a plain char may be signed and 200 would turn
        // negative.
        mFields.push_back({descriptor[kTypeOffset], recordSize, uint8_t(descriptor[kLengthOffset])});
        recordSize += mFields.back().length;
        mColumnTypes.push_back(ToDataType(mFields.back().type));
        if (loadNames) Decode(descriptor.substr(0, kNameSize), mColumnNames.emplace_back());
    }
    mColumnCount = static_cast<int>(mFields.size());
    return recordSize;
}

bool TFImportDBase::CountDeletedRecords(Task& task) {
    // Only the marks are read, by seeking from record to record. Those with an invalid mark stay
    // in the count, and GetNextRecord counts them as refused later.
    mRecordCount = mStoredCount;
    for (int64_t index = 0; index < mStoredCount && !HasFailed(); ++index) {
        if (!task.Continue()) return Fail(Error::kUserCanceled);
        SetFilePosition(mDataStart + index * int64_t(mRecordSize));
        if (GetByte() == kDeleted) --mRecordCount;
    }
    return !HasFailed();
}

bool TFImportDBase::CheckCharacterSet() {
    DBData value;
    for (RestartData(); mRecordNumber < kSampleSize && GetNextRecord();) {
        // The values are thrown away. What matters is the failure that Decode leaves behind when
        // bytes do not fit the encoding.
        while (GetNextField(&value)) {
        }
    }
    return !HasFailed();
}

// Records

void TFImportDBase::RewindDBaseFile() {
    SetFilePosition(0);
    // The record is only a view, so it is dropped when the file is rewound.
    mRecord = {};
}

void TFImportDBase::RestartData() {
    RewindDBaseFile();
    SetFilePosition(mDataStart);
    TFImportTranslator::RestartData();
    mNextStored = 0;
    mRefusedCount = 0;
    // A header that claims more records than the file holds is damaged, or the file was cut short: which, and so how
    // many records went missing, is not known.
    if (mMissingCount > 0) {
        const auto count = [](int64_t number) {
            return FormatCount(StringId::kRecordCount, static_cast<uint64_t>(std::max<int64_t>(number, 0)));
        };
        AddNotice(FormatLocalized(StringId::kImportRecordsMissing,
                                  {count(mStoredCount + mMissingCount), count(mStoredCount)}));
    }
}

bool TFImportDBase::GetNextRecord() {
    // Records are read one after the other without seeking, which relies on RestartData having put
    // the file at mDataStart.
    while (!HasFailed() && mNextStored++ < mStoredCount) {
        mRecord = GetBytes(mRecordSize);
        if (mRecord.size() < mRecordSize) return !HasFailed() && Fail(Error::kEndOfFile);
        // A zero byte passes for a live mark too.
        if (mRecord.front() == kLive || mRecord.front() == '\0') {
            TFImportTranslator::GetNextRecord();
            return true;
        }
        if (mRecord.front() != kDeleted) ++mRefusedCount;
    }
    mRecord = {};
    return false;
}

bool TFImportDBase::GetNextField(DBData* value) {
    // The base class moves mFieldIndex on, hence the check one field ahead. A null value skips the
    // field without decoding it.
    if (HasFailed() || mRecord.empty() || mFieldIndex + 1 >= std::ssize(mFields)) return false;
    TFImportTranslator::GetNextField(value);
    return !value || ReadValue(mFields[mFieldIndex], *value);
}

/// A character that the field's width cuts off is dropped.
bool TFImportDBase::Decode(std::string_view bytes, unistring& text) {
    text.clear();
    size_t consumed = 0;
    // Bytes from the first zero on are padding, as behind short field names; without a zero all
    // bytes count.
    const Error error = Unicode::ConvertToUTF16(bytes.substr(0, bytes.find('\0')), mEncoding, text, consumed);
    return !error || Fail(error);
}

bool TFImportDBase::ReadValue(const Field& field, DBData& value) {
    // GetNextRecord hands on only whole records, and mRecordSize covers all fields, so the offset
    // lies within the view.
    std::string_view bytes = mRecord.substr(field.offset, field.length);
    // For a field of blanks npos + 1 is 0, which leaves an empty text.
    bytes = bytes.substr(0, bytes.find_last_not_of(' ') + 1);
    if (!Decode(bytes, mText)) return false;

    const bool isNumber = field.type == kFloat || field.type == kNumeric;
    if (isNumber || field.type == kDate) mText.DeleteChar(u' ');
    if (isNumber) {
        // Writers fill a number too wide for its field, or none, with asterisks; a lone point is no number either.
        if (mText.view().find_first_not_of(u"*.") == std::u16string_view::npos) mText.clear();
        // The file writes a point, but SetAsText reads by the locale, so 12.5 becomes 12,5 where
        // the comma is the decimal separator. The test for a lone point has to come first.
        mText.ReplaceAll(u'.', mLocale->decimalSeparator);
    } else if (field.type == kMemo) {
        // The field itself holds just the number under which the memo file keeps the text.
        if (Error error = mMemos.Read(mText.StringToNum(), mMemoBytes)) return Fail(error);
        if (!Decode(mMemoBytes, mText)) return false;
    } else {
        mText.ReplaceAll(Unicode::kLineFeed, Unicode::kReturn);
    }
    // The plain text goes in first, so SetDate and SetLogical can simply return when they do not
    // recognize it.
    value.SetAsText(mText.view(), mLocale, field.type == kLogical ? DBDataType::kText : ToDataType(field.type));
    if (field.type == kDate) SetDate(value);
    if (field.type == kLogical) SetLogical(value);
    return true;
}

/// True is 1 and false 0, as a number field holds them; unknown is empty. Any other byte stays the text that it is,
/// and so does every letter that goes into a field of another type, such as a text field.
void TFImportDBase::SetLogical(DBData& value) const {
    constexpr std::u16string_view kTrue = u"TtYy", kFalse = u"FfNn";
    if (mTargetType != DBDataType::kNone && mTargetType != DBDataType::kNumber) return;
    const std::u16string_view text = mText.view();
    if (text.empty() || text == u"?") return value.Clear(DBDataType::kNumber);
    if (text.size() != 1) return;
    if (kTrue.find(text.front()) != std::u16string_view::npos) value.SetAsNumber(FixPt(1));
    if (kFalse.find(text.front()) != std::u16string_view::npos) value.SetAsNumber(FixPt(0));
}

/// What is no date in the form YYYYMMDD stays the text that it is.
void TFImportDBase::SetDate(DBData& value) {
    if (mText.size() != 8 || !std::ranges::all_of(mText, Unicode::IsASCIIDigit)) return;
    const auto digits = static_cast<int>(mText.StringToNum());
    DateTime date;
    // For 20240315 this gives month 3, day 15 and year 2024. Eight digits fit an int.
    date.SetDate(digits / 100 % 100, digits % 100, digits / 10'000);
    if (date.IsValid()) value.SetDateTime(date, DBDataType::kDate);
}

}  // namespace Zelto
