/*
 * Writes what stands before and after the records of an XML export, in one of two grammars.
 * ExportXMLHeader and ExportXMLEOF both ask UsesColumnGrammar, so the root that one opens is the
 * root that the other closes. The header also stores in each field of `info` the markup that goes
 * around its values, so it has to run before any value is written. One grammar defines the fields
 * up front and gives them all the same column markup; the other makes an element name from each
 * field's name.
 */
#include "engine/impexp/export/XMLWriter.h"

#include <algorithm>

#include "basekit/process/ApplicationInfo.h"
#include "basekit/text/Unicode.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBField.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportFormats.h"
#include "engine/impexp/export/ExportOutput.h"
#include "engine/impexp/spec/TFExportOptions.h"
#include "engine/impexp/spec/TFXMLExportProfile.h"
#include "engine/session/TFWindowModel.h"
#include "strings/export.h"

namespace Zelto {
namespace {

constexpr const char16_t* kBuildDate = u"08-26-2026";
/// That of the declaration with which every document starts.
constexpr size_t kDeclarationLength = 39;

struct CharacterRange {
    char32_t first;
    char32_t last;
};
// The colon is left out, as it would name a namespace.
constexpr CharacterRange kNameStartCharacters[] = {
    {'A', 'Z'},       {'_', '_'},       {'a', 'z'},       {0xC0, 0xD6},     {0xD8, 0xF6},
    {0xF8, 0x2FF},    {0x370, 0x37D},   {0x37F, 0x1FFF},  {0x200C, 0x200D}, {0x2070, 0x218F},
    {0x2C00, 0x2FEF}, {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF},
};
// These may stand in a name but not begin it; GetFieldElementName puts an underscore before one
// that comes first.
constexpr CharacterRange kLaterNameCharacters[] = {
    {'-', '.'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040},
};

bool IsIn(std::span<const CharacterRange> ranges, char32_t c) {
    return std::ranges::any_of(ranges,
                               [c](const CharacterRange& range) { return c >= range.first && c <= range.last; });
}

// The parameters are taken by value so that they can be escaped in place. The piece itself holds
// markup and goes out as it is.
void ExportPiece(ResourceId piece, std::vector<unistring> parameters, File& file, DataExportInfo& info) {
    for (unistring& parameter : parameters) parameter = unistring::EscapeXML(parameter);
    ExportStr(FormatLocalized(piece, parameters), file, info);
}

// Empty unless the export uses the layout's formats; the piece that carries the name is written
// all the same.
unistring GetLayoutName(const DataExportInfo& info) {
    return info.useLayoutFormats ? info.window->GetLayout().GetName() : unistring();
}

const char16_t* GetFieldEmptyStatus(const DBField& field) {
    return field.GetFieldDefinition().Has(DBField::kNotEmpty) ? u"NO" : u"YES";
}

// Types without a name here, containers among them, are given as TEXT.
const char16_t* GetFieldType(DBDataType type) {
    switch (type) {
        case DBDataType::kNumber: return u"NUMBER";
        case DBDataType::kDate: return u"DATE";
        case DBDataType::kTime: return u"TIME";
        case DBDataType::kTimeStamp: return u"TIMESTAMP";
        default: return u"TEXT";
    }
}

void WriteTFPXMLRESULTHeader(File& file, DataExportInfo& info, const TFExportOptions& options) {
    using namespace StringId;
    const TFWindowModel& window = *info.window;
    // The file's, as its dates and times are written, whatever formats the window shows.
    const Locale& locale = info.sourceFile->GetLocale();
    ExportPiece(kXMLDocumentStart, {Localized(kXMLResultRoot), Localized(kXMLResultNamespace)}, file, info);
    ExportPiece(kXMLProduct, {kBuildDate, Localized(kXMLProductName), ApplicationInfo::GetVersionString()}, file, info);
    // The row count here is the whole table's; the found set's own count follows in the start of
    // the result set.
    ExportPiece(
        kXMLDatabase,
        {GetDateFormatString(locale), GetLayoutName(info), info.sourceFile->GetPath().GetName(),
         unistring::NumToString(window.GetRecordCursor().GetTableProxy().GetRowCount()), GetTimeFormatString(locale)},
        file, info);

    ExportPiece(kXMLMetadataStart, {}, file, info);
    for (ExportField& field : info.fields) {
        const unistring name = options.options.fieldNameStyle ? GetExportFieldName(info, options, field.spec)
                                                              : field.spec.GetNameIn(*info.sourceFile, info.tableKey);
        ExportPiece(kXMLFieldDefinition,
                    {GetFieldEmptyStatus(*field.field), unistring::NumToString(field.repetitions), name,
                     GetFieldType(field.type)},
                    file, info);
        field.xmlStart = Localized(kXMLColumnStart);
        field.xmlEnd = Localized(kXMLColumnEnd);
    }
    ExportPiece(kXMLMetadataEnd, {}, file, info);
    ExportPiece(kXMLResultSetStart, {unistring::NumToString(window.GetFoundSet()->GetRowCount())}, file, info);
}

void WriteTFPDSORESULTHeader(File& file, DataExportInfo& info) {
    using namespace StringId;
    unistring start = FormatLocalized(kXMLDocumentStart, {Localized(kXMLNamedRoot), Localized(kXMLNamedNamespace)});
    // The note goes in right behind the XML declaration, since nothing may come before that.
    // kDeclarationLength must change along with the declaration in kXMLDocumentStart.
    ExportStr(start.insert(kDeclarationLength, Localized(kXMLFieldElementsNote)), file, info);
    ExportPiece(kXMLDatabaseElement, {info.sourceFile->GetPath().GetName()}, file, info);
    ExportPiece(kXMLLayoutElement, {GetLayoutName(info)}, file, info);
    for (ExportField& field : info.fields) {
        const unistring name = GetFieldElementName(field.field->GetName());
        // The name needs no escaping: GetFieldElementName leaves no markup character in it.
        field.xmlStart = FormatLocalized(kXMLFieldElementStart, {name});
        field.xmlEnd = FormatLocalized(kXMLFieldElementEnd, {name});
    }
}

}  // namespace

bool UsesColumnGrammar(const DataExportInfo& info) {
    // An export without a profile, or with one that is not for XML, gets the column grammar.
    const auto* profile = dynamic_cast<const TFXMLExportProfile*>(info.profile.get());
    return !profile || profile->GetGrammar() == TFXMLExportProfile::Grammar::kXMLResult;
}

void ExportXMLHeader(File& file, DataExportInfo& info, const TFExportOptions& options) {
    UsesColumnGrammar(info) ? WriteTFPXMLRESULTHeader(file, info, options) : WriteTFPDSORESULTHeader(file, info);
}

void ExportXMLEOF(File& file, DataExportInfo& info) {
    // The result set that the header opened is closed before the root; the other grammar opened
    // none.
    if (UsesColumnGrammar(info)) {
        ExportPiece(StringId::kXMLResultSetEnd, {}, file, info);
        ExportPiece(StringId::kXMLResultRootEnd, {}, file, info);
    } else {
        ExportPiece(StringId::kXMLNamedRootEnd, {}, file, info);
    }
}

unistring GetDateFormatString(const Locale& locale) {
    // By International::DateOrder.
    constexpr const char16_t* kPatterns[] = {u"M/d/yyyy", u"D/m/yyyy", u"Yyyy/m/d",
                                             u"M/yyyy/d", u"D/yyyy/m", u"Yyyy/d/m"};
    const auto order = static_cast<size_t>(locale->dateOrder);
    // An order outside the table falls back to the first pattern. The second order with a point as
    // separator gives "D.m.yyyy".
    unistring pattern = kPatterns[order < std::size(kPatterns) ? order : 0];
    pattern.ReplaceAll(u'/', locale->dateSeparator);
    return pattern;
}

unistring GetTimeFormatString(const Locale& locale) {
    unistring pattern = locale->twelveHourClock ? u"h:mm:ss a" : u"k:mm:ss ";
    pattern.ReplaceAll(u':', locale->timeSeparator);
    return pattern;
}

unistring GetFieldElementName(unistring fieldName) {
    // "Orders::2nd Item" becomes "Orders.2nd_Item". This has to come first, since the loop would
    // turn each colon into an underscore.
    fieldName.ReplaceAll(u"::", u".");
    unistring name;
    for (size_t position = 0; position < fieldName.size();) {
        const char32_t c = Unicode::NextCodePoint(fieldName, position);
        const bool mayFollow = IsIn(kLaterNameCharacters, c);
        // A digit, hyphen or the like is kept behind an added underscore: "2nd" gives "_2nd". A
        // first character that no name may hold is replaced instead, so "#1" gives "_1".
        if (mayFollow && name.empty()) name += u'_';
        name.AppendCodePoint(mayFollow || IsIn(kNameStartCharacters, c) ? c : U'_');
    }
    return name.empty() ? u"_" : name;
}

}  // namespace Zelto
