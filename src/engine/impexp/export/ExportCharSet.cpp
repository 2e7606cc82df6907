/*
 * Maps the stored character set codes to encodings and HTML names through one table, and picks the
 * code that suits a file type.
 */
#include "engine/impexp/export/ExportCharSet.h"

#include <iterator>

#include "engine/impexp/spec/TFTranslationData.h"

namespace Zelto {
namespace {

using Unicode::Encoding;

// A row's position in the table is its code, so the rows have to follow the order of
// ExportCharSet::Code.
struct CharSetEntry {
    Encoding encoding;
    std::string_view htmlName;
};

/// By code.
constexpr CharSetEntry kCharSets[] = {
    {Encoding::kWindows1252, "Windows-1252"},
    {Encoding::kDOS, ""},
    {Encoding::kMacRoman, "Macintosh"},
    {Encoding::kUTF16LE, ""},
    {Encoding::kUTF8, "UTF-8"},
    {Encoding::kISO8859_1, "ISO-8859-1"},
    {Encoding::kShiftJIS, "x-sjis"},
    {Encoding::kNative, ""},
    {Encoding::kGB18030, "GB18030"},
    {Encoding::kBig5, "big5"},
    {Encoding::kEUCKR, "euc-kr"},
};

const CharSetEntry& Find(uint8_t code) {
    // The table has 11 rows, so codes 0 to 10 are looked up directly, and a code such as 200 gets
    // row 7, kNative.
    return kCharSets[code < std::size(kCharSets) ? code : uint8_t{ExportCharSet::kDefault}];
}

}  // namespace

ExportCharSet::Code ExportCharSet::GetDefault(QuadChar fileType) {
    using namespace TFTranslationData;
    if (fileType == FTTFPro) return kUnicode;
    if (fileType == FTHTML) return kIsoLatin1;
    if (fileType == FTDBase) return kDOS;
    if (fileType == FTXMLExport || fileType == FTTabSep || fileType == FTCommaSep) return kUTF8;
    // Reached by the types not tested above, FTMerge among them.
    return kMacintosh;
}

std::string_view ExportCharSet::GetHTMLName(uint8_t code) { return Find(code).htmlName; }

Encoding ConvertEncoding(uint8_t charSet) { return Find(charSet).encoding; }

}  // namespace Zelto
