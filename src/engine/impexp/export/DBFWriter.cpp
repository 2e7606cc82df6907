/*
 * Writes records as a dBASE file with fields of fixed width. `ComputeDBFFieldLengths` must first
 * have seen the records to be exported, as it widens the format in each field's `dbf`.
 * `ExportDBFHeader` turns those measurements into the final layout, which `ExportDBFField` then
 * follows for each value, and `UpdateRecordCount` puts the number of rows into the header at the
 * end. `info.value` and `info.scratch` are shared workspace that each step overwrites, and
 * `info.dbfOverflow` gathers signs of lost data until the header reports them.
 */
#include "engine/impexp/export/DBFWriter.h"

#include <algorithm>

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/text/Unicode.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/cursor/DBSummary.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "engine/impexp/export/DataExportInfo.h"
#include "engine/impexp/export/ExportFormats.h"
#include "engine/impexp/export/ExportOutput.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "strings/export.h"

namespace Zelto {
namespace {

constexpr uint8_t kVersion = 3;
constexpr int64_t kRecordCountOffset = 4;
constexpr uint8_t kJapaneseMark = 0x13;
constexpr uint8_t kWesternMark = 0x02;
constexpr uint8_t kEndOfHeader = 0x0D;
/// Of the fixed start of the header, and of each field's descriptor.
constexpr int kBlockSize = 32;
/// As many as the 16-bit length of the header can count.
constexpr int kMaxFields = 2046;
constexpr int kMaxRecordLength = 4001;
constexpr size_t kMaxNameLength = 10;
constexpr int kMaxTextWidth = 254;
constexpr int kMaxNumberWidth = 19;
constexpr int kMaxDecimals = 15;
constexpr int kDateWidth = 8;

/// The encoded text, cut between characters to at most `limit` bytes.
std::string_view ConvertToFit(std::u16string_view text, size_t limit, DataExportInfo& info) {
    text = text.substr(0, limit + 1);
    std::string_view bytes = info.ConvertToCStr(text);
    while (bytes.size() > limit) {
        constexpr size_t kMaxBytesPerUnit = 4;
        // A unit takes at most four bytes, so dropping a quarter of the excess does not cut too
        // much. With a limit of 10, eleven units of 3 bytes make 33 bytes; dropping 5, 2 and 1
        // units leaves three units in 9 bytes.
        text.remove_suffix(std::clamp<size_t>((bytes.size() - limit) / kMaxBytesPerUnit, 1, text.size()));
        // A lead surrogate at the end has lost its other half and goes too.
        if (!text.empty() && Unicode::IsLeadSurrogate(text.back())) text.remove_suffix(1);
        bytes = info.ConvertToCStr(text);
    }
    return bytes;
}

void ExportPadded(std::string_view bytes, size_t width, char fill, File& file, DataExportInfo& info) {
    // Text longer than `width` is not cut here, so callers fit it first.
    ExportStr(bytes, file, info);
    for (size_t written = bytes.size(); written < width; ++written) ExportByte(fill, file, info);
}

// The result lives in `info.scratch` until the next call. Measuring and writing both use it, so
// the widths fit the text that is written.
const unistring& GetStoredText(DataExportInfo& info) {
    info.scratch.assign(info.value.GetAsView());
    info.scratch.ReplaceAllNewLines();
    return info.scratch;
}

void MeasureValue(ExportField& field, DataExportInfo& info, uint64_t record) {
    DBFFieldFormat& format = field.dbf;
    if (field.type == DBDataType::kNumber) {
        const FixPt number = info.value.GetAsNumber();
        // Remembers the record that set the longest integer part, for the message of
        // `NumberTooLong`.
        if (number.GetIntegerDigitCount() > format.leftDigits) {
            format.leftDigits = number.GetIntegerDigitCount();
            format.widestRecord = record;
        }
        format.rightDigits = std::max(format.rightDigits, number.GetFractionDigitCount());
        format.negative |= number.IsNegative();
    } else {
        // Lengths are counted in bytes of the export's character set, not in characters.
        const size_t length = info.ConvertToCStr(GetStoredText(info)).size();
        info.dbfOverflow |= length > kMaxTextWidth;
        format.width = std::max(format.width, static_cast<int>(std::min<size_t>(length, kMaxTextWidth)));
    }
}

/// Lays out a number field so that every value keeps all of its integer digits, and as many of its decimals as there
/// is room for beside the longest of them, at most 15; false when one has more integer digits than the field can hold
/// at all. A value that keeps fewer decimals than it has is noted as data cut short.
bool ComputeDBFNumberFieldWidths(DBFFieldFormat& format, DataExportInfo& info) {
    const int signWidth = format.negative ? 1 : 0;
    const int room = kMaxNumberWidth - signWidth;
    if (format.leftDigits > room) return false;
    if (format.rightDigits == 0 && format.leftDigits >= 2) {
        format.integerDigits = format.width = format.leftDigits;
    } else {
        // The added place is for the decimal point. Values of 123.45 and -7 give 3 integer and 2
        // decimal digits, so 4 + 2 = 6 places, and 7 with the sign, as "-123.45" needs.
        format.integerDigits = std::min(format.leftDigits + 1, room);
        format.decimals = std::min({format.rightDigits, kMaxDecimals, room - format.integerDigits});
        format.width = std::max(format.decimals + 2, format.integerDigits + format.decimals);
    }
    info.dbfOverflow |= format.decimals < format.rightDigits;
    format.width += signWidth;
    return true;
}

Error NumberTooLong(const ExportField& field, DataExportInfo& info, const TFExportOptions& options) {
    const int room = kMaxNumberWidth - (field.dbf.negative ? 1 : 0);
    return ErrorString(
        Error::kExportNumberTooLong,
        FormatLocalized(StringId::kDBFNumberTooLong,
                        {GetExportFieldName(info, options, field.spec), unistring::NumToString(field.dbf.widestRecord),
                         unistring::NumToString(field.dbf.leftDigits), unistring::NumToString(room)}));
}

struct RecordShape {
    int fieldCount = 0;
    // Starts at 1 for the flag byte that precedes the fields in a dBASE record.
    int length = 1;
};

/// The fields that the record has room for; an error when a number does not fit its field.
Error ChooseDescribedFields(DataExportInfo& info, const TFExportOptions& options, RecordShape& shape) {
    bool full = false;
    for (ExportField& field : info.fields) {
        // Runs even when the record is already full, so a number that is too long fails the export
        // although its field might have been left out.
        if (field.type == DBDataType::kNumber && !ComputeDBFNumberFieldWidths(field.dbf, info))
            return NumberTooLong(field, info, options);
        if (field.type == DBDataType::kDate) field.dbf.width = kDateWidth;
        const bool isContainer = field.type == DBDataType::kContainer;
        // Once one field does not fit, all later ones are left out, even narrow ones. Fifteen
        // texts of 254 bytes make a record of 3811; a sixteenth would make 4065 and is dropped.
        // Containers are left out without counting as lost data.
        full |= !isContainer && (shape.length + field.dbf.width > kMaxRecordLength || shape.fieldCount == kMaxFields);
        field.dbf.described = !full && !isContainer;
        if (!field.dbf.described) continue;
        ++shape.fieldCount;
        shape.length += field.dbf.width;
    }
    info.dbfOverflow |= full;
    return {};
}

// "_rate %" becomes "XRATE__", "1st" becomes "X1ST", and an empty name "X". With other scripts
// allowed, any unit from 'A' upwards counts as a letter.
unistring MakeDescriptorName(unistring name, bool allowsOtherScripts) {
    const auto isLetter = [&](char16_t unit) { return unit >= u'A' && (unit <= u'Z' || allowsOtherScripts); };
    for (char16_t& unit : name) unit = unit == u' ' ? u'_' : Unicode::ToUpper(unit);
    if (name.starts_with(u'_')) name[0] = u'X';
    if (name.empty() || !isLetter(name[0])) name.insert(0, u"X");
    for (char16_t& unit : name) {
        if (!isLetter(unit) && !Unicode::IsASCIIDigit(unit)) unit = u'_';
    }
    return name;
}

void ExportDescriptor(const ExportField& field, File& file, DataExportInfo& info, const TFExportOptions& options) {
    const unistring name =
        MakeDescriptorName(GetExportFieldName(info, options, field.spec), info.charSet == ExportCharSet::kShiftJIS);
    // The name is cut to 10 bytes in a place of 11, so a zero always ends it. With the type, 4
    // zeros, width, decimals and 14 more zeros, the descriptor fills its 32 bytes.
    ExportPadded(ConvertToFit(name, kMaxNameLength, info), kMaxNameLength + 1, 0, file, info);
    ExportByte(field.type == DBDataType::kNumber ? 'N' : field.type == DBDataType::kDate ? 'D' : 'C', file, info);
    ExportLongSwap(0, file, info);
    ExportByte(static_cast<uint8_t>(field.dbf.width), file, info);
    ExportByte(static_cast<uint8_t>(field.dbf.decimals), file, info);
    ExportPadded({}, 14, 0, file, info);
}

unistring WriteDecimals(const FixPt& number, const DBFFieldFormat& format) {
    // A fixed locale keeps the user's number format out of the file.
    static const Locale neutral(LocaleType::kEnglish);
    unistring text = number.AsUnistring(neutral);
    if (format.decimals == 0) return text;
    if (number.IsInteger()) text += u'.';
    // With three decimals, 2.5 becomes "2.500" and 7 becomes "7.000". The number must already be
    // rounded to the format's decimals, or the count of zeros would be negative.
    return text.append(format.decimals - number.GetFractionDigitCount(), u'0');
}

unistring FormatNumber(const DBData& value, const DBFFieldFormat& format) {
    const FixPt number = value.GetAsNumber();
    if (value.IsEmpty() || !number.IsValid()) return {};
    const auto width = static_cast<size_t>(format.width);
    // In a field of 19 places without decimals, nineteen nines and a fraction of .6 round up to 20
    // digits; truncating keeps the nineteen nines.
    unistring text = WriteDecimals(FixPt(number).Round(format.decimals), format);
    // Rounding up can carry into a digit for which there is no room.
    if (text.size() > width) text = WriteDecimals(FixPt(number).Truncate(format.decimals), format);
    if (format.decimals > 0 && text.size() < width) text.insert(0, width - text.size(), u' ');
    return text;
}

unistring FormatDate(const DateTime& date) {
    if (!date.IsValidDate()) return {};
    // 5 March 2024 gives (2024 * 100 + 3) * 100 + 5 = 20240305. An invalid date leaves the field
    // blank.
    unistring text = unistring::NumToString((date.GetYear() * 100 + date.GetMonth()) * 100 + date.GetDay());
    PadWithZeros(text, kDateWidth);
    return text;
}

}  // namespace

// Measures one record, and may run for many: the widths only grow. Dates have a fixed width and
// containers get no field, so neither is read.
void ComputeDBFFieldLengths(const DBRecordCursor& cursor, DataExportInfo& info) {
    for (ExportField& field : info.fields) {
        if (field.type == DBDataType::kDate || field.type == DBDataType::kContainer) continue;
        const auto measure = [&](const Error& readError, const DBRecordCursor& record) {
            if (!readError) MeasureValue(field, info, record.GetRecordId());
        };
        if (!field.summaryBy.IsEmpty()) {
            measure(DBSummary::GetData(info.value, cursor, field.spec, field.level), cursor);
            continue;
        }
        measure(cursor.GetData(info.value, field.spec), cursor);
        if (!field.isRelated) continue;
        // The field's related records are measured too; meeting a value twice does no harm to a
        // maximum.
        for (DBRecordCursor related(DBRelatedSet::Create(cursor, field.spec)); related.GetNext();) {
            measure(related.GetData(info.value, field.spec), related);
        }
    }
}

void ExportDBFHeader(File& file, DataExportInfo& info, const TFExportOptions& options) {
    RecordShape shape;
    // Nothing has been written yet when a number turns out not to fit.
    if (const Error error = ChooseDescribedFields(info, options, shape)) return info.SetWriteError(error);
    const DateTime today = DateTime::Now();
    ExportByte(kVersion, file, info);
    ExportByte(static_cast<uint8_t>(today.GetYear() - (today.GetYear() >= 2000 ? 2000 : 1900)), file, info);
    ExportByte(static_cast<uint8_t>(today.GetMonth()), file, info);
    ExportByte(static_cast<uint8_t>(today.GetDay()), file, info);
    ExportLongSwap(0, file, info);  // UpdateRecordCount fills it in.
    // Three fields give (3 + 1) * 32 + 1 = 129: the fixed block, the descriptors and the closing
    // byte. The most fields allowed, 2046, give 65505, which still fits 16 bits.
    ExportIntSwap(static_cast<uint16_t>((shape.fieldCount + 1) * kBlockSize + 1), file, info);
    ExportIntSwap(static_cast<uint16_t>(shape.length), file, info);
    ExportPadded({}, 17, 0, file, info);
    ExportByte(info.charSet == ExportCharSet::kShiftJIS ? kJapaneseMark : kWesternMark, file, info);
    ExportIntSwap(0, file, info);

    for (const ExportField& field : info.fields) {
        if (field.dbf.described) ExportDescriptor(field, file, info, options);
    }
    if (info.dbfOverflow) info.window->GetSession().HandleError(Error::kExportDataTruncated);
    ExportByte(kEndOfHeader, file, info);
}

void ExportDBFField(File& file, DataExportInfo& info) {
    const ExportField& field = info.GetField();
    // A field without a descriptor must write nothing, or the record would outgrow the length
    // given in the header.
    if (!field.dbf.described) return;
    const auto write = [&](std::u16string_view text) {
        // Cut and then padded, each value takes exactly its field's width, and an empty one
        // becomes spaces.
        ExportPadded(ConvertToFit(text, field.dbf.width, info), field.dbf.width, ' ', file, info);
    };
    switch (field.type) {
        case DBDataType::kNumber: return write(FormatNumber(info.value, field.dbf));
        case DBDataType::kDate: return write(FormatDate(info.value.GetAsDate()));
        default: return write(GetStoredText(info));
    }
}

void UpdateRecordCount(File& file, DataExportInfo& info) {
    if (info.fileType != TFTranslationData::FTDBase || !file.IsOpen()) return;
    // Flushed before the position moves, so that what is still buffered goes to its place at the
    // end. The count lies behind the version byte and the three bytes of the date.
    info.SetWriteError(file.Flush());
    info.SetWriteError(file.PlatformSetSeek(kRecordCountOffset));
    ExportLongSwap(static_cast<uint32_t>(info.rowsWritten + info.extraRows), file, info);
}

}  // namespace Zelto
