/*
 * Guesses what a file holds from its first 16 KiB. GuessDataType reads the sample and Guess tries
 * the binary formats on its raw bytes; what is left is decoded by its byte-order mark and goes to
 * GuessText. There the opening markup is tried first, then the extension, and the separators of
 * the first record come last. Tables are searched in order and the first match wins, so the order
 * of entries and checks matters.
 */
#include "basekit/io/DataTypeDetector.h"

#include <algorithm>
#include <string>

#include "basekit/io/File.h"

namespace Zelto {
namespace {

using namespace std::string_view_literals;
using DataType = DataTypeDetector::DataType;
using BOMType = UnicodeEncodingBOMType;

constexpr size_t kSampleSize = 16 * 1024;

struct Mark {
    BOMType type;
    std::string_view bytes;
    Unicode::Encoding encoding;
};

// The mark of UTF-32 begins with that of UTF-16, so it comes first.
constexpr Mark kMarks[] = {
    {BOMType::kUTF32LE, "\xFF\xFE\0\0"sv, Unicode::Encoding::kUTF32LE},
    {BOMType::kUTF32BE, "\0\0\xFE\xFF"sv, Unicode::Encoding::kUTF32BE},
    {BOMType::kUTF8, "\xEF\xBB\xBF"sv, Unicode::Encoding::kUTF8},
    {BOMType::kUTF16LE, "\xFF\xFE"sv, Unicode::Encoding::kUTF16LE},
    {BOMType::kUTF16BE, "\xFE\xFF"sv, Unicode::Encoding::kUTF16BE},
    {BOMType::kNone, ""sv, Unicode::Encoding::kISO8859_1},
};

constexpr std::pair<std::string_view, DataType> kSignatures[] = {
    {"\177ELF"sv, DataType::kApplication},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, DataType::kLegacyWorkbook},
    {"xar!"sv, DataType::kAddon},
    {"%PDF-"sv, DataType::kNotImportable},
};

constexpr std::pair<const char16_t*, DataType> kTextExtensions[] = {
    {u".csv", DataType::kCommaText},
    {u".mer", DataType::kMergeText},
    {u".tab", DataType::kTabText},
    {u".tsv", DataType::kTabText},
};

// The last entry has no bytes and so matches any start, which is why the result can be
// dereferenced unchecked. Text without a mark is thus read as ISO 8859-1, enough to find the ASCII
// characters looked for here.
const Mark& MarkOf(std::string_view start) {
    return *std::ranges::find_if(kMarks, [start](const Mark& mark) { return start.starts_with(mark.bytes); });
}

bool IsDatabase(std::string_view start) {
    constexpr size_t kApplicationIDAt = 68;
    // Other SQLite files fall through to GuessText, where the zero byte in their header makes them
    // kNotImportable.
    return start.starts_with("SQLite format 3\0"sv) && start.size() > kApplicationIDAt &&
           start.substr(kApplicationIDAt).starts_with("TFP1");
}

bool IsDBase(std::string_view start) {
    constexpr std::string_view kVersions = "\x03\x04\x05\x30\x31\x43\x63\x83\x8B\xCB\xF5";
    constexpr size_t kDescriptorSize = 32, kMonthAt = 2, kDayAt = 3, kHeaderSizeAt = 8, kFirstFieldTypeAt = 43;
    // Some version bytes are also plain characters, such as '0' and 'C', so the checks below must
    // rule out text.
    if (start.size() < 2 * kDescriptorSize || kVersions.find(start[0]) == std::string_view::npos) return false;
    // Goes through uint8_t because char may be signed, and a byte such as 0x83 would turn into a
    // huge size_t.
    const auto byte = [start](size_t index) { return size_t{static_cast<uint8_t>(start[index])}; };
    // The header size is little-endian: 0x61 0x00 is 97. It must exceed 64 because the header and
    // one field descriptor take 32 bytes each and a terminator follows. The first field's type is
    // byte 11 of its descriptor, 32 + 11 = 43.
    return byte(kMonthAt) <= 12 && byte(kDayAt) <= 31 &&
           (byte(kHeaderSizeAt) | byte(kHeaderSizeAt + 1) << 8) > 2 * kDescriptorSize &&
           start[kFirstFieldTypeAt] >= '@' && start[kFirstFieldTypeAt] <= 'Z';
}

/// Looks at the first record; separators inside quotation marks are data.
DataType GuessSeparator(const unistring& text) {
    bool quoted = false;
    bool hasComma = false;
    for (char16_t unit : text) {
        // A doubled quotation mark inside a field flips the flag twice and so changes nothing.
        if (unit == u'"') quoted = !quoted;
        if (quoted) continue;
        // A tab decides at once, whereas a comma is only remembered, because a tab may still
        // follow it.
        if (unit == u'\t') return DataType::kTabText;
        if (unit == u'\r' || unit == u'\n') break;
        hasComma |= unit == u',';
    }
    return hasComma ? DataType::kCommaText : DataType::kText;
}

DataType GuessText(const unistring& text, const unistring& extension) {
    // Binary data that matched no signature usually ends here, and so does UTF-16 text of Latin
    // letters without a mark, whose zero bytes stay in.
    if (text.contains(u'\0')) return DataType::kNotImportable;
    const unistring content = text.substr(text.SkipWhitespace(0));
    if (content.CaseInsensitiveStartsWith(u"<!DOCTYPE html") || content.CaseInsensitiveStartsWith(u"<html")) {
        return DataType::kHTML;
    }
    if (content.starts_with(u"<?xml") || content.starts_with(u"<TFP")) return DataType::kXML;
    // A listed extension outranks the separators found: a .csv file holding tabs stays kCommaText.
    for (const auto& [name, type] : kTextExtensions) {
        if (extension.CaseInsensitiveEqual(name)) return type;
    }
    if (content.starts_with(u'<') && extension.CaseInsensitiveEqual(u".xml")) return DataType::kXML;
    return GuessSeparator(text);
}

DataType Guess(std::string_view start, const unistring& extension) {
    if (start.empty()) return DataType::kUnknown;
    for (const auto& [signature, type] : kSignatures) {
        if (start.starts_with(signature)) return type;
    }
    if (start.starts_with("PK\x03\x04")) {
        // ZIP archives store member names uncompressed, so a workbook's "xl/" folder shows in the
        // raw bytes. The extension helps when no such name falls within the sample.
        const bool workbook = start.find("xl/") != std::string_view::npos || extension.CaseInsensitiveEqual(u".xlsx");
        return workbook ? DataType::kWorkbook : DataType::kNotImportable;
    }
    if (IsDatabase(start)) return DataType::kDatabase;
    if (IsDBase(start)) return DataType::kDBase;
    const Mark& mark = MarkOf(start);
    // The mark is cut off first, or the tests for an opening tag would meet it instead.
    return GuessText(unistring(start.substr(mark.bytes.size()), mark.encoding), extension);
}

}  // namespace

DataType DataTypeDetector::GuessDataType(const UniversalPath& path, BOMType* mark) {
    File file(path);
    return GuessDataType(file, mark);
}

DataType DataTypeDetector::GuessDataType(File& file, BOMType* mark) {
    const bool wasOpen = file.IsOpen();
    int64_t position = 0;
    wasOpen ? file.PlatformGetSeek(position) : file.Open(File::Permission::kSharedRead);
    std::string start(kSampleSize, '\0');
    size_t length = start.size();
    file.Read(start.data(), length, 0);
    // Cuts off the unread rest, whose zeros would make a short text kNotImportable.
    start.resize(length);
    wasOpen ? file.PlatformSetSeek(position) : file.Close();

    if (mark) *mark = DetectBOM(start);
    return Guess(start, file.GetPath().GetExtension());
}

BOMType DataTypeDetector::DetectBOM(std::string_view start) { return MarkOf(start).type; }

size_t DataTypeDetector::StandardBOMSize(BOMType mark) {
    const Mark* found = std::ranges::find(kMarks, mark, &Mark::type);
    return found == std::end(kMarks) ? 0 : found->bytes.size();
}

}  // namespace Zelto
