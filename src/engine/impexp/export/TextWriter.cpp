#include "engine/impexp/export/TextWriter.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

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
constexpr char kVerticalTabByte = static_cast<char>(kVerticalTab);
constexpr char16_t kNoBreakSpace = 0xA0;
/// What the three text types put between the repetitions of a value.
constexpr char16_t kRepetitionSeparator = 29;

bool EncodesASCIIAsItself(Unicode::Encoding encoding) {
    using enum Unicode::Encoding;
    return encoding == kUTF8 || encoding == kDOS || encoding == kWindows1252 || encoding == kMacRoman ||
           encoding == kISO8859_1;
}

/// Whether a unit of ASCII text is written as it is.
constexpr bool IsEasyAscii(char16_t unit) { return unit >= u' ' && unit <= u'~' && unit != u'"'; }

/// The same for ASCII bytes, eight at a time: none is below a space, a quotation mark or the one above a tilde.
bool IsEasyAscii(std::string_view bytes) {
    constexpr uint64_t kEachByte = 0x0101'0101'0101'0101, kHighBits = kEachByte * 0x80;
    const auto hasZeroByte = [](uint64_t word) { return (word - kEachByte) & ~word & kHighBits; };
    size_t at = 0;
    for (uint64_t word; at + sizeof word <= bytes.size(); at += sizeof word) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
        const uint64_t below = (word - kEachByte * u' ') & ~word & kHighBits;
        if (below | hasZeroByte(word ^ (kEachByte * u'"')) | hasZeroByte(word ^ (kEachByte * 0x7F))) return false;
    }
    return std::all_of(bytes.begin() + at, bytes.end(), [](char byte) { return IsEasyAscii(char16_t(byte)); });
}

/// Writes a text that is ASCII and has nothing to escape, as most are, in one pass. False, with nothing written, for
/// any other.
bool ExportEasyAscii(std::u16string_view text, File& file, DataExportInfo& info) {
    if (!EncodesASCIIAsItself(info.encoding)) return false;
    if (info.converted.size() < text.size()) info.converted.resize(text.size());
    char* out = info.converted.data();
    for (const char16_t unit : text) {
        if (!IsEasyAscii(unit)) return false;
        *out++ = static_cast<char>(unit);
    }
    WriteAndCheckForError(file, info.converted.data(), text.size(), info);
    return true;
}

/// The UTF-8 of a text as the three text types change it: each line break, a return and a line feed together as one,
/// becomes a vertical tab; tab-separated text has spaces for its tabs, and the others double their quotation marks.
/// The group separator, which would end the value's repetition, is left out: true when there was one. ASCII bytes are
/// their own UTF-8.
template <typename Unit>
bool AppendDelimitedUTF8(std::basic_string_view<Unit> text, bool tabSeparated, std::string& out) {
    const auto appendRun = [&out](std::basic_string_view<Unit> run) {
        if constexpr (std::is_same_v<Unit, char>) {
            out += run;
        } else {
            Unicode::AppendUTF8(out, run);
        }
    };
    // The units that change are never halves of a pair, so the runs between them are encoded as they stand.
    size_t runStart = 0;
    const auto replace = [&](size_t position, std::string_view replacement) {
        appendRun(text.substr(runStart, position - runStart));
        out += replacement;
        runStart = position + 1;
    };
    bool leftOut = false;
    for (size_t position = 0; position < text.size(); ++position) {
        const char16_t unit = text[position];
        if (unit == kRepetitionSeparator) {
            replace(position, {});
            leftOut = true;
        } else if (Unicode::IsLineBreak(unit)) {
            const bool endsReturn =
                unit == Unicode::kLineFeed && position > 0 && text[position - 1] == Unicode::kReturn;
            replace(position, endsReturn ? std::string_view() : std::string_view(&kVerticalTabByte, 1));
        } else if (tabSeparated ? unit == Unicode::kTab : unit == u'"') {
            replace(position, tabSeparated ? " " : "\"\"");
        }
    }
    appendRun(text.substr(runStart));
    return leftOut;
}

/// False when the text lost the group separator, as AppendDelimitedUTF8 says.
bool ExportDelimitedText(std::u16string_view text, File& file, DataExportInfo& info) {
    if (ExportEasyAscii(text, file, info)) return true;
    if (info.encoding == Unicode::Encoding::kUTF8 || info.encoding == Unicode::Encoding::kNative) {
        info.converted.clear();
        const bool leftOut = AppendDelimitedUTF8(text, info.fileType == FTTabSep, info.converted);
        WriteAndCheckForError(file, info.converted.data(), info.converted.size(), info);
        return !leftOut;
    }
    info.scratch.assign(text);
    const bool leftOut = info.scratch.contains(kRepetitionSeparator);
    if (leftOut) info.scratch.DeleteChar(kRepetitionSeparator);
    info.scratch.ReplaceAllNewLines(kVerticalTab);
    if (info.fileType == FTTabSep) {
        info.scratch.ReplaceAll(Unicode::kTab, u' ');
    } else {
        info.scratch.ReplaceAll(u"\"", u"\"\"");
    }
    ExportStr(info.scratch, file, info);
    return !leftOut;
}

/// Writes a value of the current field, naming its place when it lost the group separator.
void ExportDelimitedValue(std::u16string_view text, File& file, DataExportInfo& info) {
    if (!ExportDelimitedText(text, file, info)) info.NoteValue(ExportNotices::Kind::kRepetitionSeparator);
}

/// Comma-separated text has the number itself, not what was typed around it. An entry without one stays as it is.
std::u16string_view GetNumberText(const DBData& value, unistring& text) {
    const FixPt number = value.GetAsNumber();
    if (value.IsEmpty() || !number.IsValid()) return value.GetAsView();
    number.GetFormattedText(FixPt::kFormatPlain, number.GetFractionDigitCount(), value.GetLocale(), text);
    return text;
}

/// An unformatted time of day is written on the clock of the value's locale, the file's, whatever clock it was typed
/// on, so that the values of one field come out in one form. A duration, a text kept as it was typed and an invalid
/// value stay as they are.
std::u16string_view GetMomentText(const DBData& value, DBDataType type, unistring& text) {
    const std::u16string_view typed = value.GetAsView();
    DateTime moment;
    const bool reads = type == DBDataType::kTime ? moment.SetTimeFromText(typed, value.GetLocale())
                                                 : moment.SetTimeStampFromText(typed, value.GetLocale());
    if (!reads || moment.GetTimeStyle() == DateTime::TimeStyle::kLocale) return typed;
    moment.SetTimeStyle(DateTime::TimeStyle::kLocale);
    moment.GetText(text, value.GetLocale());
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
        ExportDelimitedValue(GetNumberText(info.value, text), file, info);
    } else if ((field.type == DBDataType::kTime || field.type == DBDataType::kTimeStamp) && !info.useLayoutFormats) {
        unistring text;
        ExportDelimitedValue(GetMomentText(info.value, field.type, text), file, info);
    } else {
        ExportDelimitedValue(info.value.GetAsView(), file, info);
    }
}

void FindPlainTextFields(DataExportInfo& info) {
    const bool isText = info.fileType == FTTabSep || info.fileType == FTCommaSep || info.fileType == FTMerge;
    const bool asStored = isText && !info.useLayoutFormats && EncodesASCIIAsItself(info.encoding);
    for (ExportField& field : info.fields) {
        // Summaries and the rows of groups are read otherwise, and other types change the text.
        const bool readAsItIs = field.summaryBy.IsEmpty() && !field.isSummary && info.minLevel == 0;
        field.mayBePlainText = asStored && readAsItIs && field.type == DBDataType::kText;
    }
}

bool GetPlainFieldText(const DBRecordCursor& cursor, const DataExportInfo& info, StoredText& text) {
    const ExportField& field = info.GetField();
    if (!field.mayBePlainText) return false;
    // Other encodings convert and escape the value itself, unless it is written as it stands.
    if (info.encoding == Unicode::Encoding::kUTF8) return cursor.GetStoredText(field.spec, text);
    text.isASCII = true;
    return cursor.GetStoredASCII(field.spec, text.ascii) && IsEasyAscii(text.ascii);
}

void ExportPlainFieldText(const StoredText& text, File& file, DataExportInfo& info) {
    if (text.isASCII && IsEasyAscii(text.ascii)) return ExportStr(text.ascii, file, info);
    const bool tabSeparated = info.fileType == FTTabSep;
    info.converted.clear();
    const bool leftOut = text.isASCII
                             ? AppendDelimitedUTF8(text.ascii, tabSeparated, info.converted)
                             : AppendDelimitedUTF8(std::u16string_view(text.unicode), tabSeparated, info.converted);
    WriteAndCheckForError(file, info.converted.data(), info.converted.size(), info);
    if (leftOut) info.NoteValue(ExportNotices::Kind::kRepetitionSeparator);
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
