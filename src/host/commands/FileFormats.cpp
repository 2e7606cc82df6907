/*
 * Turns the file names and character set names given to commands into the codes that the import
 * and export engine works with. Two constant tables hold what is known, and each lookup scans its
 * table from the top and takes the first match. Pointers handed out lead into these tables, so
 * they stay valid and nobody frees them. An import with an unlisted extension falls back on a
 * guess, while an export gets FTNone.
 */
#include "host/commands/FileFormats.h"

#include "engine/impexp/TFTranslationManager.h"
#include "engine/impexp/spec/TFTranslationData.h"

namespace Zelto {

using namespace TFTranslationData;

namespace {

// Reading and writing have separate types, since they can differ for one extension. FTNone in
// forExport marks a format that is only read.
struct FileFormat {
    std::u16string_view extension;
    QuadChar forImport;
    QuadChar forExport;
};

// The first match wins, so a row whose extension is the end of another's, as ".gz" would be, must
// stand after the longer one.
constexpr FileFormat kFormats[] = {
    {u".csv", FTCommaSep, FTMerge},
    {u".tsv", FTTabSep, FTTabSep},
    {u".tab", FTTabSep, FTTabSep},
    {u".txt", FTTabSep, FTTabSep},
    {u".dbf", FTDBase, FTDBase},
    {u".xml", FTXML, FTXMLExport},
    // The XML reader unpacks a document packed by gzip.
    {u".xml.gz", FTXML, FTNone},
    {u".xlsx", FTExcel2007, FTExcel2007Export},
    {u".xls", FTExcel2003, FTNone},
    {u".html", FTAllAvailable, FTHTML},
    {u".tfp12", FTTFPro, FTTFPro},
};

constexpr NamedCharacterSet kCharacterSets[] = {
    {"utf-8", "", TCharacterSet::kUTF8, ExportCharSet::kUTF8},
    // Little-endian unless the source's byte order mark says otherwise.
    {"utf-16", "unicode", TCharacterSet::kUnicode, ExportCharSet::kUnicode},
    {"utf-16le", "", TCharacterSet::kUnicode, ExportCharSet::kUnicode},
    {"utf-16be", "", TCharacterSet::kUnicodeBE, std::nullopt},
    {"windows-1252", "windows", TCharacterSet::kWindows, ExportCharSet::kWindows},
    // Whatever is printable in Latin-1 means the same in the Windows set.
    {"iso-8859-1", "latin1", TCharacterSet::kWindows, ExportCharSet::kIsoLatin1},
    {"macintosh", "macroman", TCharacterSet::kMacintosh, ExportCharSet::kMacintosh},
    {"cp437", "dos", TCharacterSet::kDOS, ExportCharSet::kDOS},
    {"shift-jis", "sjis", TCharacterSet::kShiftJIS, ExportCharSet::kShiftJIS},
    {"gb18030", "", TCharacterSet::kChineseSimplified, ExportCharSet::kChineseSimplified},
    {"big5", "", TCharacterSet::kChineseTraditional, ExportCharSet::kChineseTraditional},
    {"euc-kr", "", TCharacterSet::kEUCKR, ExportCharSet::kEUCKR},
};

/// By the end of the name, which holds more than the extension: ".xml.gz" has two periods.
const FileFormat* FindFormat(const UniversalPath& path) {
    const unistring& name = path.GetName();
    for (const FileFormat& format : kFormats) {
        // The name must be longer than the extension: a file called just ".csv" matches nothing,
        // so cutting off a matched extension leaves at least one character.
        if (name.size() > format.extension.size() && name.CaseInsensitiveEndsWith(format.extension)) return &format;
    }
    return nullptr;
}

// Applied to both sides of a comparison: "Shift_JIS" and "shift-jis" both become "shiftjis".
unistring Simplify(std::string_view name) {
    unistring simple = unistring(name).Folded();
    simple.DeleteChar(u'-');
    simple.DeleteChar(u'_');
    return simple;
}

}  // namespace

std::span<const NamedCharacterSet> GetCharacterSets() { return kCharacterSets; }

const NamedCharacterSet* FindCharacterSet(std::string_view name) {
    const unistring wanted = Simplify(name);
    for (const NamedCharacterSet& set : kCharacterSets) {
        // A name such as "-" simplifies to nothing and would equal the empty alias of the first
        // row, giving UTF-8 for an unknown name.
        if (!wanted.empty() && (wanted == Simplify(set.name) || wanted == Simplify(set.alias))) return &set;
    }
    return nullptr;
}

QuadChar GetImportType(const UniversalPath& source) {
    if (const FileFormat* format = FindFormat(source)) return format->forImport;
    QuadChar type = FTAllAvailable;
    TFTranslationManager::GuessFileType(source, type);
    // The merge reader would take its separator from the locale.
    if (type == FTMerge) return FTCommaSep;
    return type == FTNone || type == FTHTML ? FTAllAvailable : type;
}

unistring GetSourceStem(const UniversalPath& source) {
    const FileFormat* format = FindFormat(source);
    // "orders.xml.gz" has 13 characters and its extension 7, which leaves "orders".
    return format ? source.GetName().substr(0, source.GetName().size() - format->extension.size())
                  : source.GetBasename();
}

QuadChar GetExportType(const UniversalPath& target, bool withHeader) {
    const FileFormat* format = FindFormat(target);
    if (!format) return FTNone;
    // Only ".csv" depends on the header: FTMerge with it, FTCommaSep without.
    return format->forExport == FTMerge && !withHeader ? FTCommaSep : format->forExport;
}

}  // namespace Zelto
