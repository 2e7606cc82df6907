#include "engine/impexp/export/TextWriter.h"

#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportFormats.h"
#include "engine/impexp/export/ExportOutput.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "strings/export.h"

namespace Zelto {

using namespace TFTranslationData;

namespace {

constexpr char16_t kVerticalTab = 11;
constexpr char16_t kNoBreakSpace = 0xA0;

bool EncodesASCIIAsItself(Unicode::Encoding encoding) {
    using enum Unicode::Encoding;
    return encoding == kUTF8 || encoding == kDOS || encoding == kWindows1252 || encoding == kMacRoman ||
           encoding == kISO8859_1;
}

/// Writes a text that is ASCII and has nothing to escape, as most are, in one pass. False, with nothing written, for
/// any other.
bool ExportEasyAscii(std::u16string_view text, File& file, DataExportInfo& info) {
    if (!EncodesASCIIAsItself(info.encoding)) return false;
    if (info.converted.size() < text.size()) info.converted.resize(text.size());
    char* out = info.converted.data();
    for (const char16_t unit : text) {
        if (unit < u' ' || unit > u'~' || unit == u'"') return false;
        *out++ = static_cast<char>(unit);
    }
    WriteAndCheckForError(file, info.converted.data(), text.size(), info);
    return true;
}

void ExportDelimitedText(std::u16string_view text, File& file, DataExportInfo& info) {
    if (ExportEasyAscii(text, file, info)) return;
    info.scratch.assign(text);
    info.scratch.ReplaceAllNewLines(kVerticalTab);
    if (info.fileType == FTTabSep) {
        info.scratch.ReplaceAll(Unicode::kTab, u' ');
    } else {
        info.scratch.ReplaceAll(u"\"", u"\"\"");
    }
    ExportStr(info.scratch, file, info);
}

/// Comma-separated text has the number itself, not what was typed around it. An entry without one stays as it is.
std::u16string_view GetNumberText(const DBData& value, unistring& text) {
    const FixPt number = value.GetAsNumber();
    if (value.IsEmpty() || !number.IsValid()) return value.GetAsView();
    number.GetFormattedText(FixPt::kFormatPlain, number.GetFractionDigitCount(), value.GetLocale(), text);
    return text;
}

/// Empty for a unit that stands for itself. Only markup is escaped in a cluster of several units.
std::u16string_view GetHTMLEscape(char16_t unit, bool inCluster) {
    switch (unit) {
        case u'"': return Unicode::kTFXML_quot;
        case u'&': return Unicode::kTFXML_amp;
        case u'<': return Unicode::kTFXML_lt;
        case u'>': return Unicode::kTFXML_gt;
        case Unicode::kReturn:
        case Unicode::kParagraphSeparator: return inCluster ? u"" : u"<BR>";
        case kNoBreakSpace: return inCluster ? u"" : u"&nbsp;";
        default: return {};
    }
}

void ExportHTMLCharSet(File& file, DataExportInfo& info) {
    if (const std::string_view name = ExportCharSet::GetHTMLName(info.charSet); !name.empty()) {
        ExportStr("CHARSET=", file, info);
        ExportStr(name, file, info);
    }
    ExportByte('"', file, info);
}

}  // namespace

void ExportUTF16ID(DataExportInfo& info, File& file) {
    const bool isText = info.fileType == FTTabSep || info.fileType == FTCommaSep || info.fileType == FTMerge;
    if (isText && info.charSet == ExportCharSet::kUnicode) ExportChar(Unicode::kByteOrderMark, file, info);
}

void ExportMergeHeader(File& file, DataExportInfo& info, const TFExportOptions& options) {
    for (const ExportField& field : info.fields) {
        unistring name = GetExportFieldName(info, options, field.spec);
        if (!field.summaryBy.IsEmpty()) {
            name += Localized(StringId::kSummaryByJoiner) + GetExportFieldName(info, options, field.summaryBy);
        }
        const bool quoted = name.contains(info.mergeDelimiter) || name.contains(u'"');
        if (&field != info.fields.data()) info.ExportFieldDelimiter(file);
        if (quoted) info.ExportQuote(file);
        ExportDelimitedText(name, file, info);
        if (quoted) info.ExportQuote(file);
    }
    ExportNewLine(file, info);
}

void ExportHTMLHeader(File& file, DataExportInfo& info, const TFExportOptions& options) {
    ExportStr("<HTML>\r<HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html;", file, info);
    ExportHTMLCharSet(file, info);
    ExportStrCR("></HEAD>\r<BODY><TABLE BORDER=1>\r<TR>", file, info);
    for (const ExportField& field : info.fields) {
        ExportStr("<TH>", file, info);
        ExportHTMLText(GetExportFieldName(info, options, field.spec), file, info);
        ExportStrCR("</TH>", file, info);
    }
    ExportStrCR("</TR>", file, info);
}

void ExportTextField(File& file, DataExportInfo& info) {
    const ExportField& field = info.GetField();
    ProcessFieldData(info, field.spec);
    if (info.fileType == FTHTML) {
        ExportHTMLField(file, info);
    } else if (info.fileType == FTCommaSep && field.type == DBDataType::kNumber && !info.useLayoutFormats) {
        unistring text;
        ExportDelimitedText(GetNumberText(info.value, text), file, info);
    } else {
        ExportDelimitedText(info.value.GetAsView(), file, info);
    }
}

void ExportRepeatingField(File& file, DataExportInfo& info, const DBRecordCursor& cursor) {
    const ExportField& field = info.GetField();
    for (int repetition = field.spec.GetRepetition() + 1; repetition <= field.repetitions; ++repetition) {
        if (cursor.GetData(info.value, field.spec.WithRepetition(static_cast<int16_t>(repetition)))) continue;
        info.ExportRepDelimiter(file);
        if (info.fileType == FTHTML) info.value->ReplaceAllNewLines(kVerticalTab);
        ExportTextField(file, info);
    }
}

void ExportHTMLField(File& file, DataExportInfo& info) {
    info.value.IsEmpty() ? ExportStr("<BR>", file, info) : ExportHTMLText(info.value.GetAsView(), file, info);
}

void ExportHTMLText(std::u16string_view text, File& file, DataExportInfo& info) {
    const bool simple = Unicode::HasSimpleGraphemes(text);
    info.scratch.clear();
    for (size_t start = 0, end = 0; start < text.size(); start = end) {
        end = simple ? start + 1 : Unicode::NextGrapheme(text, start);
        for (const char16_t unit : text.substr(start, end - start)) {
            const std::u16string_view escape = GetHTMLEscape(unit, end - start > 1);
            escape.empty() ? info.scratch += unit : info.scratch += escape;
        }
    }
    ExportStr(info.scratch, file, info);
}

}  // namespace Zelto
