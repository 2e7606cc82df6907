/*
 * Keeps what the steps of an export share: the encoded delimiters, the current field and value,
 * the layout formats and the first write error. The file type has to be set before
 * SetExportCharSet, which may replace the requested code, and SetupForCharSet has to follow, since
 * it encodes the delimiters with the encoding chosen there. A later change of encoding leaves the
 * stored delimiter bytes as they were until SetupForCharSet runs again.
 */
#include "engine/impexp/export/DataExportInfo.h"

#include "basekit/text/Unicode.h"
#include "engine/impexp/export/ExportDatabase.h"
#include "engine/impexp/export/ExportOutput.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

using namespace TFTranslationData;

DataExportInfo::DataExportInfo() = default;
DataExportInfo::~DataExportInfo() = default;

void DataExportInfo::SetSourceFileUserPtr(TFFileUser& file) { sourceFile = file.GetShared(); }

void DataExportInfo::SetExportCharSet(uint8_t code) {
    // The XML declaration names UTF-8, and the bytes that frame dBase and HTML values do not mix with UTF-16.
    const bool hasByteFraming = fileType == FTDBase || fileType == FTHTML;
    if (fileType == FTXMLExport || (hasByteFraming && code == ExportCharSet::kUnicode)) code = ExportCharSet::kUTF8;
    charSet = code;
    encoding = ConvertEncoding(code);
}

void DataExportInfo::SetupForCharSet(char16_t delimiter) {
    constexpr char16_t kGroupSeparator = 29;
    // Copies the bytes into a string of their own, because ConvertToCStr returns a view of the
    // shared `converted` buffer, which its next call overwrites.
    const auto encode = [this](char16_t character) { return std::string(ConvertToCStr({&character, 1})); };

    mergeDelimiter = delimiter;
    quote = encode(u'"');
    lineEnd = encode(Unicode::kReturn);
    fieldDelimiter.clear();
    // The HTML delimiter is plain ASCII and skips the encoder, which works because
    // SetExportCharSet does not leave HTML in UTF-16.
    repDelimiter = fileType == FTHTML ? "</TD><TD>" : "";
    if (fileType == FTTabSep || fileType == FTCommaSep || fileType == FTMerge) {
        // With code 3 a tab becomes the two bytes 09 00, with code 4 the single byte 09.
        fieldDelimiter = encode(fileType == FTTabSep ? Unicode::kTab : fileType == FTCommaSep ? u',' : delimiter);
        repDelimiter = encode(kGroupSeparator);
    }
}

void DataExportInfo::ClearFieldLists() {
    fields.clear();
    formats.clear();
}

void DataExportInfo::NoteValue(ExportNotices::Kind kind) {
    notices.Note({.kind = kind, .fieldIndex = currentField, .record = currentRecord},
                 [this] { return GetField().spec.GetNameIn(*sourceFile, tableKey); });
}

const TLayoutObjectAttrs* DataExportInfo::FindFormat(const DBFieldSpec& field) const {
    const auto found = formats.find(field.GetFieldSpecKey());
    return found == formats.end() ? nullptr : found->second.get();
}

std::string_view DataExportInfo::ConvertToCStr(std::u16string_view text) {
    converted.clear();
    if (const Error error = Unicode::ConvertFromUTF16(text, encoding, converted)) {
        SetWriteError(error);
        converted.clear();
    }
    return converted;
}

void DataExportInfo::SetWriteError(const Error& error) {
    // Success returns here too, so callers can pass the result of a call straight in.
    if (!error || writeError) return;
    writeError = error;
    if (window) window->GetSession().HandleError(error);
}

void DataExportInfo::ExportQuote(File& file) { ExportStr(quote, file, *this); }
void DataExportInfo::ExportNewline(File& file) { ExportStr(lineEnd, file, *this); }
void DataExportInfo::ExportFieldDelimiter(File& file) { ExportStr(fieldDelimiter, file, *this); }
void DataExportInfo::ExportRepDelimiter(File& file) { ExportStr(repDelimiter, file, *this); }

}  // namespace Zelto
