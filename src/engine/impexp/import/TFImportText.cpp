/*
 * Turns a delimited text file into records, fields and repetitions. Bytes come in blocks into
 * mBytes, ReadBlockText decodes them into mCharacters, and GetNextLump cuts those into values.
 * mLastSeparator, which tells what ended the last value, carries the state between the reading
 * calls: it decides whether a repetition, a field or a new record may come next. RestartFile reads
 * the names and a sample of the records to learn the columns, then rewinds for the data. Failures
 * and a user's stop are reported through Fail, after which the reading calls give nothing more.
 */
#include "engine/impexp/import/TFImportText.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "basekit/core/ErrorString.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/schema/DBFieldDefinition.h"
#include "engine/impexp/TFTranslationManager.h"
#include "strings/import.h"

namespace Zelto {

using Unicode::kLineFeed;
using Unicode::kReturn;

namespace {

constexpr size_t kBlockSize = 16'384;
constexpr char16_t kQuote = u'"';
constexpr char16_t kVerticalTab = u'\v';
// The group separator. TakePlainRun also uses it as the upper bound of the characters to stop at,
// which takes in the returns, line feeds and vertical tabs below it.
constexpr char16_t kRepetitionSeparator = 29;

}  // namespace

TFImportText::TFImportText(TFTranslationProfile* profile) : TFImportTranslator(profile) {
    // Under a Japanese locale the character set stays as the base class left it.
    if (Locale().GetType() != LocaleType::kJapanese) SetCharacterSet(TCharacterSet::kUTF8);
}

// The file

Error TFImportText::OpenFile(UniversalPath& path) {
    mFile = File(path);
    mFileLength = 0;
    // Without this, position 0 could fall into the window of bytes left from an earlier file, and
    // SetFilePosition would keep them.
    mBytes.clear();
    SetFilePosition(0);
    Error error = mFile.Open(File::Permission::kRead);
    // A file that cannot be opened for plain reading gets a second try with shared access; the
    // error of that try is the one that counts.
    if (error) error = mFile.Open(File::Permission::kSharedRead);
    // A length that cannot be told is treated like a length of 0: both end as an empty source.
    if (!error && (mFile.PlatformGetEOF(mFileLength) || mFileLength == 0)) {
        mRecordCount = 0;
        error = Error::kImportSourceEmpty;
    }
    if (error) Fail(error);
    return error;
}

bool TFImportText::OpenTranslator(UniversalPath& path) {
    mLocale = GetValueLocale();
    if (OpenFile(path)) return false;
    int64_t markSize = 0;
    // A UTF-8 mark sets the character set here alone, while RewindFile looks for the UTF-16 marks
    // at each rewind. A set chosen after opening therefore lasts, unless the file begins with a
    // UTF-16 mark.
    if (TFTranslationManager::CheckForUnicodeHeader(&mFile, markSize) == UnicodeEncodingBOMType::kUTF8) {
        SetCharacterSet(TCharacterSet::kUTF8);
    }
    RewindFile();
    return true;
}

void TFImportText::CloseFile() {
    mFile = File();
    mFileLength = 0;
}

void TFImportText::RewindFile() {
    int64_t markSize = 0;
    const UnicodeEncodingBOMType mark = TFTranslationManager::CheckForUnicodeHeader(&mFile, markSize);
    if (mark == UnicodeEncodingBOMType::kUTF16LE) SetCharacterSet(TCharacterSet::kUnicode);
    if (mark == UnicodeEncodingBOMType::kUTF16BE) SetCharacterSet(TCharacterSet::kUnicodeBE);
    // Reading starts behind the mark. The decoded characters are dropped below, since they belong
    // to the old position.
    SetFilePosition(markSize);
    mCharacters.clear();
    mNextCharacter = 0;
    mCurrentCharacter = 0;
    mEndOfData = false;
    mInQuotes = false;
    // As if a record had just ended: GetNextField and GetNextRepetition refuse until GetNextRecord
    // has begun one.
    mLastSeparator = Separator::kRecord;
    mRecordNumber = 0;
    mRowsPassedOver = 0;
}

void TFImportText::GetDataSourceName(unistring& name) const { name = mFile.GetPath().GetName(); }

void TFImportText::SetFieldDelimiter(bool predefined, const unistring& text) {
    TFImportTranslator::SetFieldDelimiter(predefined, text);
    // The first character alone separates fields. Empty text gives U+0000, which TakePlainRun
    // stops at in any case as a control character.
    mFieldSeparator = text.empty() ? u'\0' : text.front();
}

// Bytes

void TFImportText::SetFilePosition(int64_t position) {
    // A position within the bytes at hand, their end included, just moves the index. With 16,384
    // bytes held from 0, going back to 3 reads nothing again.
    if (position < mBlockStart || position > mBlockStart + std::ssize(mBytes)) {
        mBlockStart = position;
        mBytes.clear();
    }
    mNextByte = static_cast<size_t>(position - mBlockStart);
}

bool TFImportText::ReadBlockBinary() {
    // A stop is heard every mebibyte or so, also within one long value or record.
    constexpr uint32_t kBlocksBetweenAsks = 64;
    // 64 blocks of 16,384 bytes make 1,048,576 bytes between two questions.
    if (++mBlocksRead % kBlocksBetweenAsks == 0) {
        Task task;
        task.Begin();
        if (!task.Continue()) return Fail(Error::kUserCanceled);
    }
    // Drops what has been used and moves the rest to the front, with mBlockStart following by the
    // same amount. A character or line cut by the block's end is thus completed by the next bytes.
    // Views into mBytes do not outlive this.
    mBytes.erase(0, mNextByte);
    mBlockStart += static_cast<int64_t>(std::exchange(mNextByte, 0));
    const size_t kept = mBytes.size();
    const int64_t position = mBlockStart + std::ssize(mBytes);
    if (position >= mFileLength || HasFailed()) return false;

    // The last block is cut to what is left: a file of 20,000 bytes is read as 16,384 and 3,616.
    size_t count = std::min(kBlockSize, static_cast<size_t>(mFileLength - position));
    mBytes.resize(kept + count);
    const Error error = mFile.Read(mBytes.data() + kept, count, position);
    // Reaching the end early is no failure; the buffer is trimmed to the count just below. After a
    // real failure it goes back to the bytes kept from before.
    const bool failed = error && error != Error::kEndOfFile;
    mBytes.resize(failed ? kept : kept + count);
    return failed ? Fail(error) : count > 0;
}

// Gives fewer bytes than asked for at the end of the file or after a failure. The view holds until
// the next block is read.
std::string_view TFImportText::GetBytes(size_t count) {
    while (mBytes.size() - mNextByte < count && ReadBlockBinary()) {
    }
    const std::string_view bytes = std::string_view(mBytes).substr(mNextByte, count);
    mNextByte += bytes.size();
    return bytes;
}

// The lowest byte comes first: 0x34 0x12 gives 0x1234. A size above 4 would shift past the 32
// bits, and bytes that are missing at the end count as 0. The cast to uint8_t keeps bytes from
// 0x80 up from being extended with their sign.
uint32_t TFImportText::GetNumber(size_t size) {
    const std::string_view bytes = GetBytes(size);
    uint32_t number = 0;
    for (size_t index = 0; index < bytes.size(); ++index) number |= uint32_t{uint8_t(bytes[index])} << (8 * index);
    return number;
}

// Characters

bool TFImportText::ReadBlockText() {
    const bool isUTF16 = mEncoding == Unicode::Encoding::kUTF16LE;
    const auto encoding = mCharacterSet == TCharacterSet::kUnicodeBE ? Unicode::Encoding::kUTF16BE : mEncoding;
    mCharacters.clear();
    mNextCharacter = 0;
    // Goes on until there is at least one character, as a block may end before the first one is
    // whole.
    while (mCharacters.empty() && !mEndOfData) {
        const bool moreRead = ReadBlockBinary();
        std::string_view bytes = mBytes;
        // Decoding whole lines keeps a letter together with its accents, which are composed.
        const size_t lineEnd = moreRead && !isUTF16 ? bytes.find_last_of("\r\n") : std::string_view::npos;
        // From "ab\ncd" just "ab\n" is decoded now; "cd" waits in mBytes for the rest of its line.
        // Where no line end is found, all the bytes are decoded.
        if (lineEnd != std::string_view::npos) bytes = bytes.substr(0, lineEnd + 1);

        Error error = Unicode::ConvertToUTF16(bytes, encoding, mCharacters, mNextByte);
        // mNextByte now tells how many bytes were decoded. With nothing more to come, any left
        // over are a character cut short.
        if (!moreRead && mNextByte < bytes.size()) error.KeepFirst(Error::kInvalidEncoding);
        // An error that reading has already reported, such as a stop by the user, is not replaced
        // by one of decoding.
        if (error && !HasFailed()) Fail(error);
        if (HasFailed()) mCharacters.clear();
        // The last bytes may still give characters although no block was read, so the end is noted
        // by the call after that one.
        mEndOfData = HasFailed() || (!moreRead && mCharacters.empty());
    }
    return !mCharacters.empty();
}

bool TFImportText::GetChar(char16_t& character) {
    if (!HasCharacter()) return false;
    character = mCharacters[mNextCharacter++];
    // "\r\n", "\r" and "\n" all come out as one return. The look ahead may refill the buffer, so
    // the character was copied before it.
    if (character == kReturn && PeekNextChar() == kLineFeed) ++mNextCharacter;
    if (character == kLineFeed) character = kReturn;
    mCurrentCharacter = character;
    return true;
}

char16_t TFImportText::GetChar() {
    char16_t character = 0;
    GetChar(character);
    return character;
}

void TFImportText::SkipTil(char16_t wanted) {
    // GetChar turns line feeds into returns, so a wait for a line feed would run to the end of the
    // file.
    if (wanted == kLineFeed) wanted = kReturn;
    for (char16_t character; GetChar(character) && character != wanted;) {
    }
}

int32_t TFImportText::ScanNumber() {
    // The minus may be the character that was read last. Any minus on the way to the first digit
    // counts too.
    bool negative = GetCurChar() == u'-';
    char16_t character = 0;
    while (GetChar(character) && !Unicode::IsDigit(character)) negative |= character == u'-';
    uint32_t number = 0;
    // Also takes the character behind the number: "-12," gives -12 and leaves the comma as the
    // current character. Unsigned arithmetic makes a number that is too long wrap, where signed
    // overflow would be undefined.
    for (; Unicode::IsDigit(character); character = GetChar()) number = number * 10 + Unicode::DigitValue(character);
    return static_cast<int32_t>(negative ? -number : number);
}

// An estimate, as it takes one byte for each unread character outside UTF-16. With 16,384 bytes
// used and 1,000 UTF-16 units unread it gives 14,384.
int64_t TFImportText::GetTextPosition() const {
    const size_t bytesPerCharacter = mEncoding == Unicode::Encoding::kUTF16LE ? 2 : 1;
    const size_t unread = (mCharacters.size() - mNextCharacter) * bytesPerCharacter;
    return std::max<int64_t>(GetFilePosition() - static_cast<int64_t>(unread), 0);
}

// Values

std::u16string_view TFImportText::TakePlainRun() {
    // The run ends at the latest with the decoded buffer and does not refill it, so a value may
    // take several runs. The view returned points into mCharacters and is lost with the next
    // refill.
    const char16_t* const start = mCharacters.data() + mNextCharacter;
    const char16_t* const end = mCharacters.data() + mCharacters.size();
    const char16_t separator = mFieldSeparator;
    const char16_t* next = start;
#if defined(__SSE2__)
    // Eight units at a time, while none of them may have a meaning.
    const __m128i lastControl = _mm_set1_epi16(kRepetitionSeparator);
    const __m128i separators = _mm_set1_epi16(static_cast<short>(separator));
    const __m128i quotes = _mm_set1_epi16(kQuote);
    for (constexpr size_t kStep = sizeof(__m128i) / sizeof(char16_t); end - next >= std::ptrdiff_t{kStep};) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
        // SSE2 compares 16-bit units as signed only, so the test for at most 29 uses saturating
        // subtraction: a line feed gives 10 - 29 = 0 and is a stop, the letter A gives 65 - 29 =
        // 36 and is none.
        const __m128i controls = _mm_cmpeq_epi16(_mm_subs_epu16(units, lastControl), _mm_setzero_si128());
        const __m128i stops =
            _mm_or_si128(controls, _mm_or_si128(_mm_cmpeq_epi16(units, separators), _mm_cmpeq_epi16(units, quotes)));
        if (const int mask = _mm_movemask_epi8(stops)) {
            // The mask has two bits for each unit: a first stop at unit 5 gives 10 trailing zeros,
            // and 10 / 2 = 5. The plain loop below then halts at once; otherwise it handles the
            // last units, fewer than eight.
            next += std::countr_zero(static_cast<unsigned>(mask)) / 2;
            break;
        }
        next += kStep;
    }
#endif
    while (next != end && *next > kRepetitionSeparator && *next != separator && *next != kQuote) ++next;
    mNextCharacter += next - start;
    return {start, next};
}

bool TFImportText::EndsValue(char16_t character) {
    // Tested before the quotes, so this separator ends a value even within a quoted stretch, where
    // returns and field separators are text.
    if (character == kRepetitionSeparator) {
        mLastSeparator = Separator::kRepetition;
        return true;
    }
    if (mInQuotes || (character != kReturn && !isFieldSepChar(character))) return false;
    mLastSeparator = character == kReturn ? Separator::kRecord : Separator::kField;
    return true;
}

bool TFImportText::GetNextLump(DBData* value) {
    mValueText.clear();
    // The end of the file ends the record too.
    mLastSeparator = Separator::kRecord;
    std::u16string_view run = TakePlainRun();
    if (value && mNextCharacter < mCharacters.size() && !HasFailed()) {
        // Most values are one plain run, which is taken as it lies in the buffer. Not one before a carriage return,
        // whose reading looks past it and may refill the buffer.
        const char16_t next = mCharacters[mNextCharacter];
        const char16_t read = next == kLineFeed ? kReturn : next;
        // EndsValue comes last because it sets mLastSeparator, which must not change if the slower
        // way is taken after all.
        if (next != kReturn && next != kQuote && EndsValue(read)) {
            ++mNextCharacter;
            mCurrentCharacter = read;
            const Error error = value->SetAsText(run, mLocale);
            return !error || Fail(error);
        }
    }
    // A quote opens a quoted stretch only at the start of a value; within one it is a character of the value.
    bool begun = false;
    for (char16_t character;; run = TakePlainRun()) {
        // The run is copied before GetChar, which may refill the buffer that it points into.
        if (value) mValueText += run;
        begun |= !run.empty();
        if (!GetChar(character)) {
            // The end of the file within quotes is an error that names the record; outside them it
            // simply ends the value.
            if (mInQuotes && !HasFailed()) {
                Fail(ErrorString(Error::kWrongFileType, FormatLocalized(StringId::kImportQuoteNotClosed,
                                                                        {unistring::NumToString(mRecordNumber)})));
            }
            break;
        }
        // The text "a ""b""" in quotes shows the cases: the first quote opens, a doubled one gives
        // a single quote, and the lone last one closes, leaving a "b". In 5"x the quote is plain
        // text, as the value has begun. What follows a closing quote still belongs to the value.
        if (character == kQuote && mQuotesRecognized && (mInQuotes || !begun)) {
            begun = true;
            if (!mInQuotes || PeekNextChar() != kQuote) {
                mInQuotes = !mInQuotes;
                continue;
            }
            // The second quote of the pair is skipped; the look ahead has made sure that it is in
            // the buffer.
            ++mNextCharacter;
        } else if (EndsValue(character)) {
            break;
        }
        begun = true;
        // A vertical tab stands for a line break within a value, since an unquoted return would
        // end the record.
        if (value) mValueText += character == kVerticalTab ? kReturn : character;
    }
    if (HasFailed()) return false;
    if (!value) return true;
    // A long value goes to the value whole rather than being copied, which would hold it twice; the buffer of a short
    // one serves the next.
    constexpr size_t kLongValue = size_t{1} << 20;
    const Error error = mValueText.size() >= kLongValue ? value->AdoptText(std::move(mValueText), mLocale)
                                                        : value->SetAsText(mValueText.view(), mLocale);
    return !error || Fail(error);
}

bool TFImportText::GetNextField(DBData* value) {
    // "a," gives two fields: the comma after a allows another one, which is empty and ends the
    // record. While repetitions are pending this returns false, so a caller has to take them with
    // GetNextRepetition before it asks for the next field.
    if (mLastSeparator != Separator::kField || !GetNextLump(value)) return false;
    TFImportTranslator::GetNextField(value);
    return true;
}

bool TFImportText::GetNextRepetition(DBData* value) {
    if (mLastSeparator != Separator::kRepetition || !GetNextLump(value)) return false;
    TFImportTranslator::GetNextRepetition(value);
    return true;
}

bool TFImportText::GetNextRecord() {
    // Passes over whatever the caller left unread of the current record, quoted line breaks
    // included.
    while (mLastSeparator != Separator::kRecord && GetNextLump(nullptr)) {
    }
    // A line that holds no value makes no record, before the names or after them.
    while (!HasFailed() && mFile.IsOpen() && HasCharacter()) {
        const size_t blank = GetBlankLineLength();
        if (blank == 0) break;
        mNextCharacter += blank;
        mCurrentCharacter = kReturn;
        ++mRowsPassedOver;
    }
    if (HasFailed() || !mFile.IsOpen() || !HasCharacter()) return false;
    TFImportTranslator::GetNextRecord();
    // Allows the first field to be read, as though a separator stood before it.
    mLastSeparator = Separator::kField;
    return true;
}

// Gives the length of the line ahead with its line end, or 0 when it holds a value. A line of two
// separators and "\r\n" counts 4 and is blank. It works on decoded characters alone and moves
// nothing.
size_t TFImportText::GetBlankLineLength() const {
    const std::u16string_view ahead = std::u16string_view(mCharacters).substr(mNextCharacter);
    const auto endsValue = [&](size_t at) {
        if (at == ahead.size()) return true;
        const char16_t next = ahead[at];
        return next == kReturn || next == kLineFeed || next == kRepetitionSeparator || isFieldSepChar(next);
    };
    for (size_t at = 0; at < ahead.size();) {
        const char16_t character = ahead[at];
        if (character == kReturn) return at + (at + 1 < ahead.size() && ahead[at + 1] == kLineFeed ? 2 : 1);
        if (character == kLineFeed) return at + 1;
        if (character == kRepetitionSeparator || isFieldSepChar(character)) {
            ++at;
        } else if (character == kQuote && mQuotesRecognized && at + 1 < ahead.size() && ahead[at + 1] == kQuote &&
                   endsValue(at + 2)) {
            // An empty quoted value, as a writer of csv gives a row of one empty column; every one that is reached
            // begins a value, since only separators come before it.
            at += 2;
        } else {
            return 0;
        }
    }
    // The text decoded so far ends within the line: it is blank where the file ends there too.
    return GetFilePosition() >= mFileLength ? ahead.size() : 0;
}

// The header

void TFImportText::RestartData() { RewindFile(); }

bool TFImportText::RestartFile(bool loadNames) {
    TFImportTranslator::RestartFile(loadNames);
    Task task;
    task.Begin();
    if (!task.Continue()) return Fail(Error::kUserCanceled);
    if (!mFile.IsOpen() || !TranslateHeader(task, loadNames)) return false;
    // The sample has used up records, so reading starts over at the file's first one, a row of
    // names included.
    RestartData();
    return true;
}

bool TFImportText::TranslateHeader(Task& task, bool loadNames) {
    RewindFile();
    // The names come first because CountColumns starts from their number.
    return (!loadNames || LoadColumnNames(task)) && CountColumns(task);
}

bool TFImportText::LoadColumnNames(Task& task) {
    const int row = GetFieldNamesRow();
    if (row < 0) return !HasFailed();
    // Rows count from 0 and mRecordNumber from 1 once a record is read, so row 0 takes one call
    // and row 2 takes three. Blank lines were passed over and do not count.
    while (mRecordNumber <= row) {
        if (!GetNextRecord()) return false;
    }
    for (DBData name; GetNextField(&name);) {
        if (!task.Continue()) return Fail(Error::kUserCanceled);
        mColumnNames.push_back(name.GetAsUnistring());
        // A name is one value; its further repetitions have to be used up, or GetNextField would
        // stop there.
        while (GetNextRepetition(nullptr)) {
        }
    }
    return !HasFailed();
}

int16_t TFImportText::GetRepetitionCount(unsigned column) const {
    return column < mRepetitionCounts.size() ? mRepetitionCounts[column] : int16_t{1};
}

bool TFImportText::CountColumns(Task& task) {
    RewindFile();
    // Rows shorter than the names do not narrow the table: five names over rows of three values
    // give five columns.
    int widest = static_cast<int>(mColumnNames.size());
    mRepetitionCounts.clear();
    while (mRecordNumber <= kSampleSize && GetNextRecord()) {
        if (!task.Continue()) return Fail(Error::kUserCanceled);
        // A value's repetitions stand apart by the group separator, as an export writes those of a field.
        while (GetNextField(nullptr)) {
            int16_t repetitions = 1;
            while (GetNextRepetition(nullptr)) {
                if (repetitions < DBFieldDefinition::kMaxRepetitions) ++repetitions;
            }
            const size_t column = static_cast<size_t>(mFieldIndex);
            // The list grows only for a column that repeats: three repetitions first met in column
            // 2 give 1, 1, 3. Columns beyond its end count as 1 in GetRepetitionCount.
            if (repetitions > 1 && mRepetitionCounts.size() <= column) mRepetitionCounts.resize(column + 1, 1);
            if (column < mRepetitionCounts.size())
                mRepetitionCounts[column] = std::max(mRepetitionCounts[column], repetitions);
        }
        widest = std::max(widest, mFieldIndex + 1);
    }
    // The number of records is known only if the sample reached the end of the file; otherwise
    // mRecordCount is left alone.
    if (!HasCharacter()) {
        const ApplicationType type = ApplicationInfo::GetApplicationType();
        const bool onWeb = type == ApplicationType::kWebClient || type == ApplicationType::kWebPublishing;
        // On the web a row of names is taken off: ten rows count as nine records there and as ten
        // elsewhere.
        mRecordCount = mRecordNumber - (onWeb && GetFieldNamesRow() >= 0);
    }
    if (HasFailed()) return false;
    mColumnCount = widest;
    return true;
}

}  // namespace Zelto
