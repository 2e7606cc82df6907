/*
 * Replaces the symbols in a layout object's text by the values they stand for, formatted with the
 * object's attributes. ProcessMergeFields makes one pass with a SymbolMerger, which handles each
 * symbol by its kind, as a function, field, variable or calculation, and writes the result back
 * through the scanner. The cursors, the print state and the draw flags decide which record a value
 * comes from and whether a page number is known. GetFormattedLayoutText loads an object's text,
 * runs the same pass without a print job and then applies conditional formatting.
 */
#include "engine/dataentry/display/MergeFields.h"

#include <optional>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBGetId.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/display/FieldDisplay.h"
#include "engine/foundation/format/ApplyFormat.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/LayoutObjectCalculations.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"
#include "engine/session/TFWindowModel.h"
#include "engine/style/vocabulary/State.h"

namespace Zelto {
namespace {

constexpr char16_t kUnknownValue[] = u"?";
constexpr int kUnknownPage = -1;

// An object without extended attributes gets default ones, so callers need no check of their own.
TLayoutObjectAttrs GetAttrs(const LayoutObject& object) {
    TLayoutObjectAttrs attrs;
    if (const auto* source = object.As<IExtendedAttrs>()) source->GetExtendedAttrs(attrs);
    return attrs;
}

/// Tells whether the value asks for the negative colour.
bool Format(DBData& value, const TLayoutBaseObjectAttrs& attrs, const TFWindowModel& window) {
    return ApplyFormat::ApplyDataFormat(window.GetFileUser(), value, attrs, !window.IsInMode(UserMode::kFind),
                                        window.HasFlag(WindowFlag::kUseSystemFormats));
}

/// `text` takes the negative colour, unless it is null.
unistring FormatNumber(int64_t number, Text* text, const TLayoutObjectAttrs& attrs, const TFWindowModel& window) {
    DBData value(window.GetFileUser());
    value.SetAsNumber(FixPt(number));
    if (Format(value, attrs, window) && text) ApplyNegativeColor(*text, attrs);
    return value.GetAsUnistring();
}

void ShowCalculationResult(Text& text, DBData& value, const Error& error, const TFWindowModel& window,
                           const LayoutObject& object) {
    // On an error, whatever text the solver left in `value` is shown unformatted, and "?" only
    // when there is none.
    if (error) {
        text = value.IsEmpty() ? Text(kUnknownValue) : value.GetAsText();
        return;
    }
    const TLayoutBaseObjectAttrs attrs = object.GetBaseExtendedAttrs();
    const bool negative = Format(value, attrs, window);
    text = value.GetAsText();
    // The colour has to follow the assignment above, which replaces the whole text.
    if (negative) ApplyNegativeColor(text, attrs);
}

/// One pass over the symbols of a text.
struct SymbolMerger {
    Text& text;
    TFWindowModel& window;
    DrawParams params;
    const DBCursor* record;
    const DBCursor* portalRow;
    const DBCursor* printRecord;
    const LayoutObject& object;
    DateTime now;
    bool hasPrintJob;
    // This, `printRecNumber` and `pageCount` count only with `hasPrintJob` and
    // DrawParams::kPrinting both set, so other callers can pass zeros.
    int pageNumber;
    int64_t printRecNumber;
    int16_t partIndex;
    int pageCount;

    // This member and those below are initialized from the ones above, so they must stay after
    // them and out of the positional initializer in ProcessMergeFields.
    TFFileUser& file = window.GetFileUser();
    const TLayoutObjectAttrs attrs = GetAttrs(object);
    TFTextSymbolScanner scanner{text};
    // Counts the calculation symbols met, since an object's stored calculations are found by
    // position: the third symbol takes index 2.
    unsigned nextCalculation = 0;

    void Run() {
        using enum TFTextSymbolScanner::SymbolType;
        while (scanner.GetNextSymbol()) {
            switch (scanner.GetSymbolType()) {
                case kGetFunction: MergeGetFunction(); break;
                case kMergeFieldKey: MergeField(); break;
                case kMergeVariable: MergeVariable(); break;
                case kLayoutCalculation: MergeCalculation(); break;
                default: break;
            }
        }
    }

    // Formatting works on `value` itself, so it must come before the text is read. The colour
    // waits until the new text is in place.
    void MergeValue(DBData& value) {
        const bool negative = Format(value, attrs, window);
        scanner.ReplaceSymbolText(value.GetAsText());
        if (negative) ApplyNegativeColor(text, attrs);
    }

    // Works from the `now` handed in, so that the date and time symbols of one pass agree on the
    // moment.
    unistring FormatNow(DBDataType type) const {
        DBData value(file);
        value.SetDateTime(now, type);
        const bool systemFormats = window.HasFlag(WindowFlag::kUseSystemFormats);
        if (type == DBDataType::kDate) {
            ApplyFormat::ApplyDateFormat(file, value, attrs.dateFormat, systemFormats);
        } else if (type == DBDataType::kTime) {
            ApplyFormat::ApplyTimeFormat(file, value, attrs.timeFormat, attrs.numberFormat, systemFormats);
        } else {
            ApplyFormat::ApplyTimeStampFormat(file, value, attrs, systemFormats);
        }
        return value.GetAsUnistring();
    }

    /// For the symbols whose value depends on the drawing, not on the file.
    std::optional<unistring> GetDrawingValue(DBGetId id) {
        switch (id) {
            case DBGetId::kCurrentDate: return FormatNow(DBDataType::kDate);
            case DBGetId::kCurrentTime: return FormatNow(DBDataType::kTime);
            case DBGetId::kCurrentTimeStamp: return FormatNow(DBDataType::kTimeStamp);
            case DBGetId::kPageNumber: return GetPageSymbolResult(text, attrs, window, params, hasPrintJob, pageNumber);
            case DBGetId::kPageCount:
                return GetPageCountSymbolResult(text, attrs, window, params, hasPrintJob, pageCount);
            case DBGetId::kRecordNumber:
                return GetRecordNumberSymbolResult(record, portalRow, text, attrs, window, params, hasPrintJob,
                                                   printRecNumber);
            default: return std::nullopt;
        }
    }

    // A portal row comes first, even with kNoFieldData; while a job prints, the printed record
    // takes the place of the current one. Null means that there is no record to read, and callers
    // must check for it.
    const DBCursor* ChooseCursor() const {
        if (portalRow) return portalRow;
        if (hasPrintJob && params.Has(DrawParams::kPrinting)) return printRecord;
        return params.Has(DrawParams::kNoFieldData) ? nullptr : record;
    }

    void MergeGetFunction() {
        unistring name;
        if (!scanner.GetMergeVariable(name)) return;
        const auto id = static_cast<DBGetId>(TFTextSymbolScanner::GetSymbolIDByName(name));
        // An empty string is an answer too: a record number of 0 clears the symbol instead of
        // going on to the file's lookup below.
        if (const std::optional<unistring> shown = GetDrawingValue(id)) {
            scanner.ReplaceSymbolText(*shown);
            return;
        }
        DBData value(file);
        const DBCursor* cursor = ChooseCursor();
        // Without a cursor, or when the lookup reports an error, the symbol stays in the text as
        // it is.
        if (cursor && !file.GetValue(id, cursor, 1, value)) MergeValue(value);
    }

    void MergeField() {
        DBFieldSpec spec;
        if (!scanner.GetTokenizedMergeFieldSpec(spec)) {
            // A field reference that can't be read shows an error message under the layout flags,
            // and is replaced by nothing otherwise.
            if (params.Has(DrawParams::kLayoutMode | DrawParams::kLayoutSamples)) {
                scanner.ReplaceMergeField(DBError(Error::kFieldMissing).GetErrorString());
            } else {
                scanner.ReplaceSymbolText(unistring());
            }
            return;
        }
        const DBField field(file, spec);
        // Choose needs a record to set against the portal row, so the window's own cursor stands
        // in for a null `record`.
        const DBCursor& cursor = DBCursor::Choose(record ? *record : window.GetCursor(), portalRow, spec);
        DBData value(file);
        const DBError error = GetFieldData(window, params, cursor, field, spec, partIndex, value);
        if (error) {
            scanner.ReplaceSymbolText(error.GetErrorString());
        } else {
            MergeValue(value);
        }
    }

    void MergeVariable() {
        unistring name;
        if (!scanner.GetMergeVariable(name)) return;
        const DBVarMap& variables = DBVarMap::IsGlobalName(name) ? file.GetGlobalVars() : file.GetScopedVars();
        DBData value(file);
        variables.GetVariableValue(DBVarMap::Key(name), value);
        MergeValue(value);
    }

    void MergeCalculation() {
        Text result;
        // Stored calculations are solved by index. Otherwise `result` first receives the formula
        // held in the symbol and is then overwritten with its outcome, so the scanner call must
        // come before the resolving one.
        const bool resolved = object.HasLayoutCalculation_dbcalcs()
                                  ? ResolveLayoutCalcSymbol_dbcalc(nextCalculation++, result, window, object, record,
                                                                   portalRow, partIndex)
                                  : scanner.GetLayoutCalculation(result) &&
                                        ResolveLayoutCalcSymbol_textonly(result, window, object, record, portalRow);
        if (resolved) scanner.ReplaceSymbolText(result);
    }
};

}  // namespace

void ProcessMergeFields(Text& text, TFWindowModel& window, DrawParams params, const DBCursor* record,
                        const DBCursor* portalRow, const DBCursor* printRecord, const LayoutObject& object,
                        const DateTime& now, bool hasPrintJob, int pageNumber, int64_t printRecNumber,
                        int16_t partIndex, int pageCount) {
    // SymbolMerger is an aggregate: the values go by position and must follow the order in which
    // its fields are declared.
    SymbolMerger merger{text, window,      params,     record,         portalRow, printRecord, object,
                        now,  hasPrintJob, pageNumber, printRecNumber, partIndex, pageCount};
    merger.Run();
}

Error GetFormattedLayoutText(TFWindowModel& window, DrawParams params, const DBCursor& record,
                             const DBCursor* portalRow, const LayoutObject* object, DBData& data) {
    data.Clear();
    const auto* source = object ? object->As<IExtendedData>() : nullptr;
    const auto* flags = object ? object->As<ITextFlags>() : nullptr;
    // A null object, or one that lacks either interface, gives empty data and no error.
    if (!source || !flags) return {};
    source->LoadData(data);
    if (flags->HasTextFlag(ITextFlags::kTextFlagHasSymbols)) {
        // Without a print job the zeros are never shown: page symbols give "?", or 1 with
        // kLayoutSamples.
        ProcessMergeFields(data.GetWritableText(), window, params, &record, portalRow, nullptr, *object,
                           DateTime::Now(), false, 0, 0, LayoutPartListIter::kNoPart, 0);
    }

    // The style goes with the text: the object is shared by all records, and would keep it for the next.
    CharacterStyle style = GetAttrs(*object).GetTextStyle(TFStyle::kNormal);
    std::vector<const IStyle*> styles;
    DBData scratch(window.GetFileUser());
    // Must follow the merge, because it is handed `data` with the symbols already replaced. The
    // style is set on the text only when this answers true.
    if (ApplyConditionalFormatting(window, *object, &record, portalRow, style, styles, scratch, &data, 1,
                                   params.Has(DrawParams::kLayoutSamples), false)) {
        data->SetDefaultStyle(style);
    }
    return {};
}

unistring GetPageSymbolResult(Text& text, const TLayoutObjectAttrs& attrs, const TFWindowModel& window,
                              DrawParams params, bool hasPrintJob, int pageNumber) {
    // The number passed in is used only while a print job is printing. Page 3 then shows as 3 in
    // the object's format, layout samples show 1, and other drawing shows "?".
    if (!hasPrintJob || !params.Has(DrawParams::kPrinting)) {
        pageNumber = params.Has(DrawParams::kLayoutSamples) ? 1 : kUnknownPage;
    }
    return pageNumber == kUnknownPage ? unistring(kUnknownValue) : FormatNumber(pageNumber, &text, attrs, window);
}

unistring GetPageCountSymbolResult(Text&, const TLayoutObjectAttrs& attrs, const TFWindowModel& window,
                                   DrawParams params, bool hasPrintJob, int pageCount) {
    // Preview discards the count even when a print job is printing. The test below also turns a
    // count of 0 into "?", which the page number's test doesn't do.
    if (!hasPrintJob || !params.Has(DrawParams::kPrinting) || window.IsInMode(UserMode::kPreview)) {
        pageCount = params.Has(DrawParams::kLayoutSamples) ? 1 : kUnknownPage;
    }
    return pageCount < 1 ? unistring(kUnknownValue) : FormatNumber(pageCount, nullptr, attrs, window);
}

unistring GetRecordNumberSymbolResult(const DBCursor* record, const DBCursor* portalRow, Text& text,
                                      const TLayoutObjectAttrs& attrs, const TFWindowModel& window, DrawParams params,
                                      bool hasPrintJob, int64_t printRecNumber) {
    int64_t number = 0;
    if (portalRow) {
        number = portalRow->GetRowOffset();
    } else if (hasPrintJob && params.Has(DrawParams::kPrinting)) {
        number = printRecNumber;
    } else if (record && !params.Has(DrawParams::kNoFieldData)) {
        number = record->GetRowOffset();
    }
    // Zero stands for no number, as when there is neither a record nor a portal row, and gives an
    // empty string rather than "?".
    return number == 0 ? unistring() : FormatNumber(number, &text, attrs, window);
}

bool ResolveLayoutCalcSymbol_dbcalc(unsigned index, Text& result, const TFWindowModel& window,
                                    const LayoutObject& object, const DBCursor* record, const DBCursor* portalRow,
                                    int16_t partIndex) {
    // False makes MergeCalculation leave the symbol in the text. Past this point the answer is
    // true even if solving fails, because the error is shown in the symbol's place.
    if (index >= LayoutObject::kMaxLayoutCalculations || !object.HasLayoutCalculation_textflag()) return false;
    uint16_t level = DBCursor::kNoSummaryLevel;
    // The summary level comes from the part and the record, with the portal row used only when
    // there is no record. In Find mode, or without a cursor, the calculation is solved with
    // kNoSummaryLevel.
    if (const DBCursor* cursor = record ? record : portalRow; cursor && !window.IsInMode(UserMode::kFind)) {
        level = static_cast<uint16_t>(window.GetLayout().GetPartList().FindSummaryLevel(partIndex, *cursor));
    }
    DBData value(window.GetFileUser());
    const Error error = SolveLayoutCalculation(object, static_cast<int>(index), value, record, portalRow, 1, level);
    ShowCalculationResult(result, value, error, window, object);
    return true;
}

bool ResolveLayoutCalcSymbol_textonly(Text& calculation, const TFWindowModel& window, const LayoutObject& object,
                                      const DBCursor* record, const DBCursor* portalRow) {
    const TFLayout* layout = object.GetLayout();
    if (!layout) return false;
    // This counts as resolved with `calculation` untouched, so MergeCalculation puts the formula's
    // own text in place of the symbol.
    if ((!record && !portalRow) || calculation.empty()) return true;

    unistring source;
    bool hasType = false;
    // Escapes are decoded before the data type is split off, and the formula is then built from
    // `source` alone.
    const DBDataType type = LayoutObject::LayCalc_ExtractDataType(
        LayoutObject::LayCalc_DecodeEscapedSequences(calculation.view()), source, hasType);
    DBCalcFormula formula(layout->GetFileUser());
    DBData value(window.GetFileUser());
    Error error = formula.Set(source, layout->GetTableAliasKey());
    if (!error) error = formula.Solve(value, record, portalRow);
    // The conversion comes before the display step, so that the object's format is applied to a
    // value of the declared type.
    if (!error && hasType) value.Translate(type, layout->GetLocale());
    ShowCalculationResult(calculation, value, error, window, object);
    return true;
}

}  // namespace Zelto
