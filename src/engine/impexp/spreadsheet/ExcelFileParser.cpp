/*
 * Reads the older binary workbooks, whose stream is a chain of records, each with a four-byte
 * header. OpenExcelFile finds the stream; PrepareWorksheetNamesForDisplay then walks it several
 * times, for the version, formats and code page, for the country, and for the sheets. What these
 * walks keep answers later calls such as GetFormat and GetSheetPosition, so they must come first.
 * They share mPosition and mReadError: NextBIFFRecordType steps over a header, the calling loop
 * steps over the body, and a failed read blocks further records until mReadError is cleared.
 */
#include "engine/impexp/spreadsheet/ExcelFileParser.h"

#include <algorithm>
#include <array>

#include "basekit/text/Unicode.h"
#include "engine/impexp/spreadsheet/NumberFormatKind.h"
#include "engine/impexp/spreadsheet/OLEFile.h"

namespace Zelto {
namespace {

using FormatClass = ExcelFileParser::FormatClass;

constexpr size_t kBufferStep = 1024;
constexpr size_t kRecordHeaderSize = 4;
// A file that shows no BOF among its first records is refused as another type, instead of being
// searched to its end.
constexpr int kMaxRecordsBeforeBOF = 100;
constexpr int16_t kFirstUnknownVersion = 9;
constexpr int16_t kVersion5 = 5;
// From version 5 on, formats below this number are classed by kBuiltInFormats, and those from it
// on by the file's FORMAT records.
constexpr uint16_t kFirstCustomFormat = 60;
/// Where a number format's class stands in its entry, beside the format's index.
constexpr uint32_t kClassShift = 16;
constexpr uint32_t kClassMask = 0x7;
constexpr uint8_t kSheetTypeMask = 0x0F;
constexpr uint8_t kWorksheetType = 0;
constexpr uint8_t kArea3DToken = 0x3B;
constexpr uint16_t kDateMode1904 = 1;

// BOUNDSHEET
constexpr size_t kSheetPosition = 0;
constexpr size_t kSheetType = 5;
constexpr size_t kSheetName = 6;

// NAME
constexpr size_t kNameOptions = 0;
constexpr size_t kNameLength = 3;
constexpr size_t kNameDefinitionLength = 4;
constexpr size_t kNameSheet = 6;
constexpr size_t kNameText = 14;

/// The classes of the built-in number formats below 60; those from 59 on are numbers.
constexpr std::array<FormatClass, 59> kBuiltInFormats = [] {
    std::array<FormatClass, 59> classes{};
    for (const int index : {14, 15, 16, 17, 30, 31, 55, 56, 57, 58}) classes[index] = FormatClass::kDate;
    for (const int index : {18, 19, 20, 21, 32, 33, 45, 47}) classes[index] = FormatClass::kTime;
    classes[22] = FormatClass::kDateTime;
    // "[h]:mm:ss"
    classes[46] = FormatClass::kDuration;
    return classes;
}();

// Undoes the packing of ReadFormatRec. An entry without class bits gives class 0.
FormatClass ClassOf(uint32_t entry) { return static_cast<FormatClass>(entry >> kClassShift & kClassMask); }

struct CodePage {
    uint16_t number;
    Unicode::Encoding encoding;
};

/// The code pages of the CODEPAGE record that the base library can decode. 32768 and 32769 are the oldest versions'
/// numbers for the Macintosh and the Windows Latin-1 sets.
constexpr CodePage kCodePages[] = {
    {367, Unicode::Encoding::kASCII},
    {437, Unicode::Encoding::kDOS},
    {932, Unicode::Encoding::kShiftJISWindows},
    {936, Unicode::Encoding::kGBKWindows},
    {949, Unicode::Encoding::kKoreanWindows},
    {950, Unicode::Encoding::kBig5Windows},
    {1250, Unicode::Encoding::kWindows1250},
    {1251, Unicode::Encoding::kWindows1251},
    {1252, Unicode::Encoding::kWindows1252},
    {1253, Unicode::Encoding::kWindows1253},
    {1254, Unicode::Encoding::kWindows1254},
    {1255, Unicode::Encoding::kWindows1255},
    {1256, Unicode::Encoding::kWindows1256},
    {1257, Unicode::Encoding::kWindows1257},
    {10000, Unicode::Encoding::kMacRoman},
    {10003, Unicode::Encoding::kKoreanMac},
    {10006, Unicode::Encoding::kGreekMac},
    {10007, Unicode::Encoding::kCyrillicMac},
    {10029, Unicode::Encoding::kCentralEuropeMac},
    {10081, Unicode::Encoding::kTurkishMac},
    {32768, Unicode::Encoding::kMacRoman},
    {32769, Unicode::Encoding::kWindows1252},
    {65001, Unicode::Encoding::kUTF8},
};

// A number that is not in the table gives kNone, which DecodeByteText handles like Latin-1 instead
// of failing.
Unicode::Encoding EncodingOfCodePage(uint16_t number) {
    const auto known = std::ranges::find(kCodePages, number, &CodePage::number);
    return known == std::end(kCodePages) ? Unicode::Encoding::kNone : known->encoding;
}

}  // namespace

ExcelFileParser::ExcelFileParser() : mBuffer(kBufferStep) {}

ExcelFileParser::~ExcelFileParser() { CloseExcelFile(); }

bool ExcelFileParser::IsOpen() const { return mOLEFile && mOLEFile->IsOpen(); }

void ExcelFileParser::GetFileName(unistring& name) const { name = mFileInfo.fileName; }

std::vector<unistring> ExcelFileParser::GetWorksheetRecords() const {
    std::vector<unistring> names;
    for (const BoundSheetRec& sheet : mSheets) names.push_back(sheet.name);
    return names;
}

// Tries two stream names in turn, then the file without a stream name. A try runs when the one
// before it failed, and the error returned is that of the last one made.
Error ExcelFileParser::OpenExcelFile(const UniversalPath& path) {
    mOLEFile = std::make_unique<OLEFile>();
    Error error = mOLEFile->Open(path, u"Workbook");
    if (error) error = mOLEFile->Open(path, u"Book");
    if (error) error = mOLEFile->Open(path);
    return error;
}

void ExcelFileParser::CloseExcelFile() {
    if (mOLEFile) mOLEFile->Close();
    mOLEFile.reset();
}

// LoadFileInfo comes first, since the version and the sheet count steer the rest. It lets versions
// below 4 through, and they are refused here.
Error ExcelFileParser::PrepareWorksheetNamesForDisplay() {
    if (Error error = LoadFileInfo()) return error;
    GetCountryIndex();
    if (mFileInfo.version < ExcelFileInfo::kVersion4 || mFileInfo.version > ExcelFileInfo::kNewestVersion)
        return Error::kUnsupportedWorkbookVersion;
    return LoadWorksheetNames();
}

// Reading

uint8_t* ExcelFileParser::ResizeBuffer(size_t size) {
    // Grows to the next multiple of 1024, so 1500 bytes give 2048, and does not shrink. Growing
    // may move the memory, which makes pointers from earlier calls invalid.
    if (size > mBuffer.size()) mBuffer.resize((size + kBufferStep - 1) / kBufferStep * kBufferStep);
    return mBuffer.data();
}

// `count` goes in as the bytes wanted and comes back as the bytes read. A short read keeps what
// arrived but sets mReadError, so the next NextBIFFRecordType answers kReadFailed.
void ExcelFileParser::ReadBinary(void* buffer, uint32_t& count, uint32_t position) {
    if (!mOLEFile || (position != kCurrentPosition && !mOLEFile->SetPosition(position))) {
        count = 0;
        mReadError = true;
        return;
    }
    const uint32_t wanted = count;
    count = mOLEFile->Read(buffer, wanted);
    if (count < wanted) mReadError = true;
}

// Returns the type with the mask applied, while `header` keeps the whole field, whose high byte
// gives LoadFileInfo the version. On success mPosition is at the body, and the next record lies
// `length` bytes further.
uint16_t ExcelFileParser::NextBIFFRecordType(uint16_t& header, uint32_t& length) {
    if (mReadError) return BIFFRecord::kReadFailed;
    if (uint64_t(mPosition) + kRecordHeaderSize > mOLEFile->GetStreamSize()) {
        mReadError = true;
        return BIFFRecord::kReadFailed;
    }
    ++mRecordsRead;
    uint8_t bytes[kRecordHeaderSize];
    uint32_t count = kRecordHeaderSize;
    ReadBinary(bytes, count, mPosition);
    if (mReadError) return BIFFRecord::kReadFailed;
    const BIFFBytes fields({bytes, kRecordHeaderSize});
    header = fields.U16(0);
    length = fields.U16(2);
    // Positions are 32-bit: a record that would end beyond them ends the stream instead of wrapping to its start.
    if (uint64_t(mPosition) + kRecordHeaderSize + length > UINT32_MAX) {
        mReadError = true;
        return BIFFRecord::kReadFailed;
    }
    mPosition += kRecordHeaderSize;
    return header & BIFFRecord::kTypeMask;
}

// Reads at mPosition without moving it. The bytes go into mBuffer, which the next call writes
// over, so finish with one body before reading another. After a short read the result covers just
// the bytes that arrived.
BIFFBytes ExcelFileParser::ReadBody(uint32_t length) {
    uint8_t* buffer = ResizeBuffer(length);
    uint32_t count = length;
    if (length > 0) ReadBinary(buffer, count, mPosition);
    return BIFFBytes({buffer, count});
}

// The workbook

Error ExcelFileParser::LoadFileInfo() {
    if (!mOLEFile) return Error::kFileNotOpen;
    // A reader may open a file again, or another one.
    mFileInfo = {};
    // The walks append to these lists and GetFormat goes by position, so entries left from an
    // earlier file would shift the new ones. In mFormatClasses an old class would win over the new
    // one.
    mNumberFormats.clear();
    mFormatClasses.clear();
    mCellFormats.clear();
    mNumberFormatCount = 0;
    mHasSST = mSSTIndexed = false;
    mByteEncoding = Unicode::Encoding::kNone;
    mOLEFile->GetFileName(mFileInfo.fileName);
    mPosition = 0;
    mReadError = false;
    uint16_t header = 0;
    uint32_t length = 0;
    for (int records = 0;; ++records) {
        if (records >= kMaxRecordsBeforeBOF) return Error::kWrongFileType;
        const uint16_t type = NextBIFFRecordType(header, length);
        if (type == BIFFRecord::kReadFailed) return Error::kWrongFileType;
        if (type == BIFFRecord::kBOF) break;
        // The body of a wrapper is not skipped, so the records inside it are read next and a BOF
        // there can be found.
        if (type != BIFFRecord::kWrapper) mPosition += length;
    }
    // A header of 0x0809 gives version 8, and 0x0409 gives 4.
    mFileInfo.version = static_cast<int16_t>(header >> 8);
    if (mFileInfo.version >= kFirstUnknownVersion) return Error::kUnsupportedWorkbookVersion;
    mFileInfo.versionCode = mFileInfo.version == ExcelFileInfo::kVersion4 ? 0 : ReadBody(length).U16(0);
    mPosition += length;

    int16_t count = 0;
    if (Error error = CountWorksheets(mPosition, count)) return error;
    if (mFileInfo.HasUnicodeStrings()) LocateSharedStrings();
    return {};
}

// Does more than count: the same walk gathers the cell formats, number formats, date system and
// code page. A stream that ends before EOF is no error, but worksheetCount then stays at the 0
// that LoadFileInfo set.
Error ExcelFileParser::CountWorksheets(uint32_t position, int16_t& count) {
    mPosition = position;
    count = 0;
    uint16_t header = 0;
    uint32_t length = 0;
    for (;;) {
        const uint16_t type = NextBIFFRecordType(header, length);
        if (type == BIFFRecord::kReadFailed) return {};
        const uint32_t body = mPosition;
        switch (type) {
            case BIFFRecord::kBoundSheet:
                // From version 5 on, sheets of other types, such as charts, are left out of the
                // count.
                if (mFileInfo.version < kVersion5 ||
                    (ReadBody(length).U8(kSheetType) & kSheetTypeMask) == kWorksheetType) {
                    ++count;
                }
                break;
            // The number format is looked up at once, so its FORMAT record has to come earlier in
            // the stream.
            case BIFFRecord::kXF: ReadXFRec(ReadBody(length), false); break;
            case BIFFRecord::kFormat:
                if (mFileInfo.version >= kVersion5) ReadFormatRec(ReadBody(length));
                break;
            case BIFFRecord::kDateMode: mFileInfo.epoch1904 = ReadBody(length).U16(0) == kDateMode1904; break;
            case BIFFRecord::kCodePage: mByteEncoding = EncodingOfCodePage(ReadBody(length).U16(0)); break;
            case BIFFRecord::kFilePass: mFileInfo.encrypted = true; return Error::kOperationAbandoned;
            case BIFFRecord::kEOF:
                // A version 4 file with a single sheet may have no BOUNDSHEET record. Counting it
                // as 1 is what lets LoadWorksheetNames recognise it.
                mFileInfo.worksheetCount = std::max<int16_t>(count, 1);
                mFileInfo.nameCount = mFileInfo.usableNameCount = 0;
                return {};
            default: break;
        }
        // Worked out from the start of the body, so it does not matter how much of it a case has
        // read.
        mPosition = body + length;
    }
}

// Searches from the start of the stream. On success mPosition is at the body and `length` is its
// size, ready for ReadBody. A failed search may leave mReadError set, which the callers clear.
bool ExcelFileParser::FindGlobalRecord(uint16_t wanted, uint32_t& length) {
    mPosition = 0;
    mReadError = false;
    uint16_t header = 0;
    for (uint16_t type; (type = NextBIFFRecordType(header, length)) != BIFFRecord::kReadFailed;) {
        // The first EOF after the first BOF ends the workbook's globals.
        if (type == BIFFRecord::kEOF) return false;
        if (type == wanted) return true;
        mPosition += length;
    }
    return false;
}

void ExcelFileParser::LocateSharedStrings() {
    uint32_t length = 0;
    if (FindGlobalRecord(BIFFRecord::kSST, length)) {
        mSSTPosition = mPosition;
        mSSTLength = length;
        mHasSST = true;
        mSSTIndexed = false;
    }
    // A workbook without shared strings is no failure, and a flag left set would block the next
    // read.
    mReadError = false;
}

void ExcelFileParser::GetCountryIndex() {
    uint32_t length = 0;
    if (FindGlobalRecord(BIFFRecord::kCountry, length)) mFileInfo.country = ReadBody(length).U16(0);
    mReadError = false;
}

// Fills two lists: mSheets with the worksheets alone, and mSheetRecordPositions with an entry for
// each BOUNDSHEET record handled, whatever the sheet's type.
Error ExcelFileParser::LoadWorksheetNames() {
    mSheets.clear();
    mSheetRecordPositions.clear();
    mPosition = 0;
    mReadError = false;
    const bool version4 = mFileInfo.version == ExcelFileInfo::kVersion4;
    // The sheet of such a file follows directly on the first BOF, so its position is the end of
    // that BOF's body, and its name stays empty.
    const bool singleSheet = version4 && mFileInfo.worksheetCount == 1;
    bool metBOF = false;
    bool metEOF = false;
    uint16_t header = 0;
    uint32_t length = 0;
    for (uint16_t type; !metEOF && (type = NextBIFFRecordType(header, length)) != BIFFRecord::kReadFailed;) {
        const uint32_t body = mPosition;
        if (type == BIFFRecord::kBOF && !metBOF) {
            metBOF = true;
            if (singleSheet) mSheets.push_back({body + length, {}});
        } else if (type == BIFFRecord::kBoundSheet && !singleSheet) {
            const BIFFBytes record = ReadBody(length);
            // For version 4 the 0 holds the place in mSheets until the second walk below finds the
            // BOF records.
            const uint32_t position = version4 ? 0 : record.U32(kSheetPosition);
            // Added before the type is checked, because GetSheetPosition counts sheets of other
            // types too. A worksheet, a chart and a worksheet make three entries here and two in
            // mSheets.
            mSheetRecordPositions.push_back(position);
            if (mFileInfo.version >= kVersion5 && (record.U8(kSheetType) & kSheetTypeMask) != kWorksheetType) {
                // `continue` leaves out the step at the end of the loop, so it is made here.
                mPosition = body + length;
                continue;
            }
            BoundSheetRec& sheet = mSheets.emplace_back();
            sheet.position = position;
            if (mFileInfo.HasUnicodeStrings()) {
                // The count of 0 tells ReadUnicodeString to take the length from the byte at
                // kSheetName.
                ReadUnicodeString(record, kSheetName, 0, sheet.name);
            } else {
                sheet.name = DecodeByteText(record.Sub(kSheetName + 1, record.U8(kSheetName)));
            }
        } else if (type == BIFFRecord::kEOF) {
            metEOF = true;
        }
        mPosition = body + length;
    }
    if (mSheets.empty()) return Error::kWorksheetMissing;

    if (version4 && !singleSheet) {
        // The sheets of such a workbook follow its globals, one BOF each, in order.
        size_t next = 0;
        for (uint16_t type;
             next < mSheets.size() && (type = NextBIFFRecordType(header, length)) != BIFFRecord::kReadFailed;) {
            // Points at the BOF header itself, four bytes back, whereas the single sheet above is
            // placed after its BOF.
            if (type == BIFFRecord::kBOF) mSheets[next++].position = mPosition - kRecordHeaderSize;
            mPosition += length;
        }
    }
    mReadError = false;
    return {};
}

// Formats

FormatClass ExcelFileParser::ClassifyFormat(std::u16string_view code) {
    // The letters that tell the kinds apart are ASCII; any other character stands for itself.
    std::string letters;
    // A space keeps the character's place without adding a letter that could be taken for part of
    // a date or time.
    for (const char16_t unit : code) letters.push_back(unit < 0x80 ? static_cast<char>(unit) : ' ');
    switch (ClassifyNumberFormat(letters)) {
        case NumberFormatKind::kDate: return FormatClass::kDate;
        case NumberFormatKind::kTime: return FormatClass::kTime;
        case NumberFormatKind::kTimestamp: return FormatClass::kDateTime;
        case NumberFormatKind::kDuration: return FormatClass::kDuration;
        default: return FormatClass::kNumber;
    }
}

// After the index, the Unicode layout has a 16-bit count, a byte of options and the characters
// from offset 5. The older one has a one-byte count and the characters from offset 3.
void ExcelFileParser::ReadFormatRec(const BIFFBytes& body) {
    const uint16_t index = body.U16(0);
    std::u16string code;
    if (mFileInfo.HasUnicodeStrings()) {
        const uint16_t count = body.U16(2);
        const bool wide = body.U8(4) & kSixteenBitCharacters;
        for (size_t character = 0; character < count; ++character) {
            const size_t offset = 5 + character * (wide ? 2 : 1);
            if (!body.Has(offset, wide ? 2 : 1)) break;
            code.push_back(body.U8(offset));
        }
    } else {
        for (const uint8_t byte : body.Sub(3, body.U8(2))) code.push_back(byte);
    }
    // Packs both into one number: index 164 (0xA4) with class 2 becomes 0x000200A4.
    const uint32_t entry = index | uint32_t(ClassifyFormat(code)) << kClassShift;
    // The order of this list matters in version 4, where GetFormat finds a number format by its
    // position.
    mNumberFormats.push_back(entry);
    // The shift goes before the mask, so just the class bits remain, in place for ReadXFRec to
    // merge. If an index comes twice, the first record holds.
    mFormatClasses.try_emplace(index, entry & kClassMask << kClassShift);
    ++mNumberFormatCount;
}

// GetFormat finds a cell format by its place among the XF records, so an entry is added even when
// its number format is unknown and the class bits stay 0.
void ExcelFileParser::ReadXFRec(const BIFFBytes& body, bool isBIFF4) {
    const uint16_t index = isBIFF4 ? body.U8(1) : body.U16(2);
    uint32_t entry = index;
    if (index >= kFirstCustomFormat) {
        ++mNumberFormatsExamined;
        if (const auto found = mFormatClasses.find(index); found != mFormatClasses.end()) entry |= found->second;
    }
    mCellFormats.push_back(entry);
}

// Finds the class in one of three ways: by position in mNumberFormats for version 4, by the
// built-in table for numbers below 60, and otherwise by the class bits that ReadXFRec merged in.
FormatClass ExcelFileParser::GetFormat(uint16_t cellFormat) const {
    // A cell format or number format that the file does not have leaves the number a number.
    if (cellFormat >= mCellFormats.size()) return FormatClass::kNumber;
    const uint32_t entry = mCellFormats[cellFormat];
    const uint16_t format = entry & 0xFFFF;
    if (mFileInfo.version == ExcelFileInfo::kVersion4) {
        return format < mNumberFormats.size() ? ClassOf(mNumberFormats[format]) : FormatClass::kNumber;
    }
    if (format < kFirstCustomFormat) {
        // 59 is below the first custom number but past the table's end, hence the second test.
        return format < kBuiltInFormats.size() ? kBuiltInFormats[format] : FormatClass::kNumber;
    }
    return ClassOf(entry);
}

// Texts

unistring ExcelFileParser::DecodeLatin1(std::span<const uint8_t> bytes) {
    // Windows-1252 differs from Latin-1 in 0x80 to 0x9F, where it has characters such as the euro
    // sign in place of control codes.
    return unistring(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                     Unicode::Encoding::kWindows1252);
}

unistring ExcelFileParser::DecodePiece(std::span<const uint8_t> bytes, bool eightBit) {
    if (eightBit) return DecodeLatin1(bytes);
    unistring text;
    // The low byte comes first: 0x41 0x04 becomes U+0441. An odd last byte is dropped.
    for (size_t unit = 0; unit + 1 < bytes.size(); unit += 2)
        text.push_back(char16_t(bytes[unit] | bytes[unit + 1] << 8));
    return text;
}

unistring ExcelFileParser::DecodeByteText(std::span<const uint8_t> bytes) const {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Without a known code page, or with 1252, the bytes are first tried as UTF-8. Plain ASCII
    // reads the same both ways, while a lone 0xE9 is not valid UTF-8 and goes to DecodeLatin1.
    // Other code pages are applied directly.
    const bool latin1 = mByteEncoding == Unicode::Encoding::kNone || mByteEncoding == Unicode::Encoding::kWindows1252;
    unistring decoded = !latin1                      ? unistring(text, mByteEncoding)
                        : Unicode::IsValidUTF8(text) ? unistring(text)
                                                     : DecodeLatin1(bytes);
    decoded.ReplaceAll(u'\n', u'\r');
    return decoded;
}

// Answers how many bytes the string took from `offset`. A count of 0 means that a length byte
// comes first: 03 00 41 42 43 gives "ABC" and the answer 5, for the length, the options and three
// characters.
size_t ExcelFileParser::ReadUnicodeString(const BIFFBytes& bytes, size_t offset, size_t count, unistring& string) {
    size_t position = offset;
    if (count == 0) count = bytes.U8(position++);
    const bool wide = bytes.U8(position++) & kSixteenBitCharacters;
    string.clear();
    if (wide) {
        size_t character = 0;
        for (; character < count && bytes.Has(position + character * 2, 2); ++character) {
            const char16_t unit = bytes.U16(position + character * 2);
            // A zero ends the text, but the position below still moves over the whole count, so
            // that the data after the string is found.
            if (unit == 0) break;
            string.push_back(unit);
        }
        // Limited to the pairs that are there. The inner min keeps the unsigned subtraction from
        // wrapping when `position` is already past the end.
        position += std::min(count, (bytes.size() - std::min(position, bytes.size())) / 2) * 2;
    } else {
        const std::span<const uint8_t> characters = bytes.Sub(position, count);
        string = DecodeLatin1(characters);
        position += characters.size();
    }
    string.ReplaceAll(u'\n', u'\r');
    return position - offset;
}

// Defined names

void ExcelFileParser::ParseName(const BIFFBytes& body, NamedRangeRec& record, uint16_t& nameBytes) const {
    // The fixed fields reach up to offset 14; then come the name and the formula that defines it.
    // `nameBytes` comes back as the size of the characters, which is needed to place the formula.
    record.options = body.U16(kNameOptions);
    record.nameLength = body.U8(kNameLength);
    record.definitionLength = body.U16(kNameDefinitionLength);
    record.sheetField = body.U16(kNameSheet);
    std::span<const uint8_t> definition;
    if (mFileInfo.HasUnicodeStrings()) {
        const bool wide = body.U8(kNameText) & kSixteenBitCharacters;
        nameBytes = static_cast<uint16_t>(record.nameLength * (wide ? 2 : 1));
        ReadUnicodeString(body, kNameText, record.nameLength, record.name);
        // The extra 1 is the options byte. A name of 5 eight-bit characters puts the formula at
        // offset 20 here, and at 19 in the older layout.
        definition = body.Sub(kNameText + 1 + nameBytes, record.definitionLength);
    } else {
        nameBytes = record.nameLength;
        record.name = DecodeByteText(body.Sub(kNameText, record.nameLength));
        definition = body.Sub(kNameText + record.nameLength, record.definitionLength);
    }
    record.SetNameDef(definition.data(), static_cast<int>(definition.size()));
}

// Walks the globals once for EXTERNSHEET and NAME records. A name looks up mExternSheets at once,
// so the entry it refers to has to come earlier. Names that cannot be imported stay in the list
// with `usable` false and are part of nameCount.
uint16_t ExcelFileParser::LoadNamedRangeInfo() {
    mNameRecords.clear();
    mExternSheets.clear();
    mFileInfo.nameCount = mFileInfo.usableNameCount = 0;
    if (mFileInfo.version < kVersion5 || !mOLEFile) return 0;
    mPosition = 0;
    mReadError = false;
    uint16_t header = 0;
    uint32_t length = 0;
    uint16_t externSheetRecords = 0;
    for (uint16_t type; (type = NextBIFFRecordType(header, length)) != BIFFRecord::kEOF;) {
        if (type == BIFFRecord::kReadFailed) {
            // Without an EOF the list may be incomplete, so none of it is kept; nameCount is still
            // 0 from the start.
            mNameRecords.clear();
            mFileInfo.usableNameCount = 0;
            mReadError = false;
            return 0;
        }
        const uint32_t body = mPosition;
        if (type == BIFFRecord::kExternSheet) {
            if (mFileInfo.HasUnicodeStrings()) {
                const BIFFBytes record = ReadBody(length);
                // Entries of 6 bytes follow a 16-bit count. The loop also stops where the record
                // ends, should the count promise more.
                for (size_t entry = 0, count = record.U16(0); entry < count && record.Has(2 + entry * 6, 6); ++entry) {
                    const size_t at = 2 + entry * 6;
                    mExternSheets.push_back({record.U16(at), record.U16(at + 2), record.U16(at + 4)});
                }
            } else {
                // The older layout has no table, so a record's place among the EXTERNSHEET records
                // serves as its sheet number.
                mExternSheets.push_back({0, externSheetRecords, externSheetRecords});
                ++externSheetRecords;
            }
        } else if (type == BIFFRecord::kName) {
            NamedRangeRec parsed;
            ExcelNameRecord& name = mNameRecords.emplace_back();
            // Points at the header, not the body, since ReadNameArea begins with
            // NextBIFFRecordType.
            name.position = body - kRecordHeaderSize;
            ParseName(ReadBody(length), parsed, name.nameLength);
            name.name = parsed.name;
            const BIFFBytes formula(parsed.definition);
            if (mFileInfo.HasUnicodeStrings()) {
                name.externIndex = static_cast<int16_t>(formula.U16(1));
                const uint16_t entry = formula.U16(1);
                // The entry must exist and have 0 as its book; otherwise the name gets sheet -1
                // and cannot be usable.
                const bool local = formula.Has(1, 2) && entry < mExternSheets.size() && mExternSheets[entry].book == 0;
                name.sheetIndex = local ? static_cast<int16_t>(mExternSheets[entry].firstSheet) : -1;
            } else {
                name.externIndex = 0;
                name.sheetIndex = 0;
            }
            // Just the first token is looked at, and an option bit of whatever kind rules the name
            // out.
            name.usable = name.sheetIndex >= 0 && formula.U8(0) == kArea3DToken && parsed.options == 0;
            if (name.usable) ++mFileInfo.usableNameCount;
        }
        mPosition = body + length;
    }
    mFileInfo.nameCount = static_cast<uint16_t>(mNameRecords.size());
    return mFileInfo.nameCount;
}

// Reads the record again from the position that LoadNamedRangeInfo kept. A false answer may come
// after `area` was filled, so its contents count only when the answer is true.
bool ExcelFileParser::ReadNameArea(const ExcelNameRecord& name, NameArea& area) {
    mPosition = name.position;
    mReadError = false;
    uint16_t header = 0;
    uint32_t length = 0;
    if (NextBIFFRecordType(header, length) != BIFFRecord::kName) return false;
    NamedRangeRec parsed;
    uint16_t nameBytes = 0;
    ParseName(ReadBody(length), parsed, nameBytes);
    const BIFFBytes formula(parsed.definition);
    if (formula.U8(0) != kArea3DToken) return false;
    if (mFileInfo.HasUnicodeStrings()) {
        if (!formula.Has(1, 10)) return false;
        // After the token and a 16-bit sheet reference come two rows and two columns of 16 bits
        // each. The low byte of a column is taken, as the high byte holds the flags for relative
        // references.
        area = {formula.U16(3), formula.U16(5), formula.U8(7), formula.U8(9)};
    } else {
        if (!formula.Has(1, 20)) return false;
        // The sheet reference is longer here, so the rows start at 15, and the columns take one
        // byte each.
        area = {formula.U16(15), formula.U16(17), formula.U8(19), formula.U8(20)};
    }
    // A single cell passes, as first and last may be equal; reversed corners do not.
    return area.firstRow <= area.lastRow && area.firstColumn <= area.lastColumn;
}

// Needs the lists that LoadWorksheetNames fills. In the older layout the index is not looked at
// and the first worksheet is given, in step with the 0 that LoadNamedRangeInfo writes for such
// names.
bool ExcelFileParser::GetSheetPosition(int16_t sheetIndex, uint32_t& position) const {
    if (!mFileInfo.HasUnicodeStrings()) {
        if (mSheets.empty()) return false;
        position = mSheets.front().position;
        return true;
    }
    if (sheetIndex < 0 || static_cast<size_t>(sheetIndex) >= mSheetRecordPositions.size()) return false;
    position = mSheetRecordPositions[sheetIndex];
    return true;
}

}  // namespace Zelto
