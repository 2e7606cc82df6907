/*
 * Produces what a field object shows: its name, its value, a sample or a placeholder, together
 * with the formats applied to it. A value is read through the cursor first, then replaced by a
 * sample or an error text where needed, then judged by the conditional formats and only after that
 * formatted as text. The result travels in one DBData that each step rewrites, while the returned
 * error tells callers whether the text is real data. Fill and icon styles are handed back
 * separately, as a list of pointers.
 */
#include "engine/dataentry/display/FieldDisplay.h"

#include <algorithm>
#include <utility>

#include "basekit/text/Text.h"
#include "basekit/text/TextIterator.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/cursor/DBSummary.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListIterPtr.h"
#include "engine/dataentry/display/DrawContextBase.h"
#include "engine/dataentry/display/ObjectCalculations.h"
#include "engine/foundation/format/ApplyFormat.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/conditions/RuntimeCFCondition.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/session/TFWindowModel.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"
#include "strings/display.h"
#include "strings/objects.h"

namespace Zelto {
namespace {

unistring Decimal(int number) { return unistring().AppendNumber(number); }

bool ShowsOnlyFirstRepetition(const FieldLayoutObject& object) {
    return object.GetFieldSpec().GetRepetition() == 1 && object.GetRepetitionCount() == 1;
}

// Access is checked before the field's existence, so a layout without data access reports that
// error even for a missing field.
Error ReadField(const TFWindowModel& window, DrawParams params, const DBCursor& cursor, const DBField& field,
                const DBFieldSpec& spec, int16_t partIndex, DBData& data) {
    // Has to be in place before the data is fetched, since GetDrawingMode() reports this mode only
    // while the scope lasts.
    const ScopedDrawingMode mode(window.GetFileUser(), params);
    if (params.Has(DrawParams::kNoDataAccess)) return Error::kRecordAccessDenied;
    if (!field.Exists()) return Error::kFieldMissing;
    if (field.GetFieldType() == DBField::FieldType::kSummary) {
        // Summaries are left empty in Find mode, and that is no error.
        if (params.Has(DrawParams::kFindMode) || window.IsInMode(UserMode::kFind)) return {};
        // The part being drawn decides the level, so one summary field can give different results
        // in different parts.
        const int16_t level = window.GetLayout().GetPartList().FindSummaryLevel(partIndex, cursor);
        return DBSummary::GetData(data, cursor, spec, static_cast<uint16_t>(level));
    }
    const Error error = cursor.GetData(data, spec);
    data.TranslateFonts(window.GetFileUser());
    return error;
}

// Puts a text in place of a value that could not be read. A missing record of the layout's own
// table shows a question mark, other errors their message.
void ShowReadError(const TFWindowModel& window, const DBCursor& cursor, const DBField& field, const DBFieldSpec& spec,
                   const Error& error, DBData& data) {
    const bool isOwnRecord = cursor.IsValidRowKey() && spec.GetTableKey() == window.GetLayout().GetTableAliasKey();
    // In table view, a key beyond the last one in the catalog marks a column whose field does not
    // exist yet. It stays blank instead of showing an error.
    const bool isNewColumn = error == Error::kFieldMissing && window.GetViewStyle() == TFLayout::ViewStyle::kTable &&
                             spec.GetFieldKey() > field.GetCatalog().GetLastMemberKey();
    if (error == Error::kRecordMissing && isOwnRecord) {
        data.SetAsText(u"?", window.GetFileUser());
    } else if (!isNewColumn) {
        data.SetAsText(DBError(error).GetErrorString(), Locale(LocaleType::kEnglish));
    }
}

/// Different fields get different samples.
void GetFieldSample(const TFWindowModel& window, DrawParams params, const DBField& field, const DBFieldSpec& spec,
                    DBData& data) {
    const HBAbstractKey& key = spec.GetFieldKey();
    // The sum is unsigned, so overflow wraps around. A large sum turns negative in the cast below,
    // which GetSampleData() accepts.
    auto index = static_cast<uint32_t>(key.GetSerialKeyValue());
    for (const auto byte : key.GetBytes()) index += static_cast<uint8_t>(byte);
    DBDataType type = params.Has(DrawParams::kNumberSamples) ? DBDataType::kNumber : field.GetDataType();
    // GetSampleData() would leave the data empty for a field without a type.
    if (type == DBDataType::kNone) type = DBDataType::kText;
    params.GetSampleData(window.GetFileUser(), type, static_cast<int32_t>(index), data, false,
                         params.Has(DrawParams::kAlwaysSamples));
}

void MergeCharacterStyle(const RuntimeCFCondition& condition, CharacterStyle& style) {
    const CharacterStyle given = condition.style.GetCharacterStyle(TFStyle::kSelf, TFStyle::kNormal);
    // Faces are only added, so a condition can't take away one that is already there. Size, colour
    // and font are replaced where the condition's flags name them, and the last condition to do so
    // wins.
    style.SetFaces(style.faces | given.faces);
    if (condition.flags & CFCondition::kFontSize) style.SetSize(given.size);
    if (condition.flags & CFCondition::kTextColor) style.SetColor(given.color);
    if (condition.flags & CFCondition::kFont) {
        // Having no font is a choice too: it clears the one set so far.
        given.fontID == kNoFont ? style.Unspecify(CharacterStyle::Mask::kFont) : style.SetFont(given.fontID);
    }
}

}  // namespace

// Names

Error AppendFieldName(DBData& data, const FieldLayoutObject& object, const TFLayout& layout) {
    const DBFieldSpec& spec = object.GetFieldSpec();
    // An object without a field adds nothing and reports no error.
    if (spec.GetTableKey() == KUnknown) return {};
    const DBField field(layout.GetFileUser(), spec);
    if (field.GetDataType() == DBDataType::kNone || field.GetAccessLevel() == DBAccessLevel::kNone) {
        const DBError error = field.GetAccessError(Error::kFieldMissing);
        // The message replaces what `data` held, whereas a name is appended to it.
        data.SetAsText(error.GetErrorString(), Locale(data.GetLocale()));
        return error;
    }
    // Marks a field from another table than the layout's own.
    if (spec.GetTableKey() != layout.GetTableAliasKey()) data.AppendText(u"::");
    data.AppendText(field.GetName());
    return {};
}

void AppendFieldRepetitionRange(DBData& data, const FieldLayoutObject& object) {
    const int first = object.GetFieldSpec().GetRepetition();
    // An object that starts at repetition 2 and shows 3 ends at 4, which gives "[2..4]". With one
    // repetition it is "[2]".
    const int last = first + object.GetRepetitionCount() - 1;
    data.AppendText(u"[" + Decimal(first));
    if (last != first) data.AppendText(u".." + Decimal(last));
    data.AppendText(u"]");
}

// Appends to `data` without clearing it, unlike the overload for a single repetition.
Error GetFieldName(const TFLayout& layout, const FieldLayoutObject& object, DBData& data) {
    const Error error = AppendFieldName(data, object, layout);
    if (!ShowsOnlyFirstRepetition(object)) AppendFieldRepetitionRange(data, object);
    return error;
}

// The name appears in the first repetition shown, the others carry a bare number. For repetitions
// 2 to 4 of a field called Name, the texts are "Name[2]", "3" and "4".
Error GetFieldName(const TFWindowModel& window, const FieldLayoutObject& object, int16_t repetition, DBData& data) {
    data.Clear();
    const bool isFirst = repetition == object.GetFieldSpec().GetRepetition();
    const Error error = isFirst ? AppendFieldName(data, object, window.GetLayout()) : Error();
    if (repetition == 1 && object.GetRepetitionCount() == 1) return error;
    // The object may show more repetitions than the field defines; those beyond the maximum get a
    // question mark.
    const unistring number = repetition > object.GetField().GetMaxRepetitions() ? unistring(u"?") : Decimal(repetition);
    data.AppendText(isFirst ? u"[" + number + u"]" : number);
    return error;
}

// Values

Error GetFieldData(const TFWindowModel& window, DrawParams params, const DBCursor& cursor, const DBField& field,
                   const DBFieldSpec& spec, int16_t partIndex, DBData& data) {
    data.Clear();
    Error error;
    // With either flag the record is not read, and the empty result is no error.
    if (!params.Has(DrawParams::kSingleSample | DrawParams::kNoFieldData)) {
        error = ReadField(window, params, cursor, field, spec, partIndex, data);
    }
    // One flag replaces even a value that was read, the other fills in only for an empty one. Both
    // discard the read error, since the sample is a complete result.
    if (params.Has(DrawParams::kAlwaysSamples) || (params.Has(DrawParams::kLayoutSamples) && data.IsEmpty())) {
        GetFieldSample(window, params, field, spec, data);
        return {};
    }
    // The error is returned along with its text, so callers can tell the message from a value.
    // Anything that was read in spite of the error is kept.
    if (error && data.IsEmpty()) ShowReadError(window, cursor, field, spec, error, data);
    return error;
}

Error GetFormattedFieldData(TFWindowModel& window, DrawParams params, const FieldLayoutObject& object,
                            const DBCursor& record, const DBCursor* portalRow, int16_t repetition, int16_t partIndex,
                            std::vector<const IStyle*>& styles, DBData& data, bool format) {
    const DBField& field = object.GetField();
    const DBFieldSpec spec = object.GetFieldSpec().WithRepetition(repetition);
    // Either the record or the portal row, depending on the field. Comparing addresses below shows
    // which one was chosen.
    const DBCursor& cursor = DBCursor::Choose(record, portalRow, spec);
    Error error = GetFieldData(window, params, cursor, field, spec, partIndex, data);
    // GetFieldData() has already put an error text in the data, so both it and the error must go.
    if (error == Error::kRecordMissing && &cursor == portalRow && cursor.GetRowKey() == KUnknown) {
        // The line for a new related record is blank.
        error = {};
        data.Clear();
    }
    if (!format) return error;

    TLayoutObjectAttrs attrs;
    object.GetExtendedAttrs(attrs);
    CharacterStyle style = attrs.GetTextStyle(TFStyle::kNormal);
    DBData scratch(window.GetFileUser());
    const bool restyled =
        ApplyConditionalFormatting(window, object, &record, portalRow, style, styles, scratch, error ? nullptr : &data,
                                   repetition, params.Has(DrawParams::kLayoutSamples), false);
    // Containers have no text to format, but the conditions above may already have added styles
    // for them.
    if (field.GetDataType() == DBDataType::kContainer) return error;

    if (!error && ApplyFormat::ApplyDataFormat(window.GetFileUser(), data, attrs, !params.Has(DrawParams::kFindMode),
                                               window.HasFlag(WindowFlag::kUseSystemFormats))) {
        ApplyNegativeColor(data.GetWritableText(), attrs);
    }
    if (restyled) data->SetDefaultStyle(style);
    // Comes last because the label goes in front of the formatted number and takes the default
    // style set just above.
    if (object.HasFlag(ObjectFlag::kSummaryCell)) ApplySummaryLabel(data.GetWritableText(), window.GetLayout(), object);
    return error;
}

// False only if there is neither a value list nor a value; the text then says that the list is
// missing.
bool GetFieldPopupMenuText(Text& text, const Locale& locale, const DBCursor& cursor, const FieldLayoutObject& object,
                           const DBField& field, const DBData& value) {
    const DBValueList list(cursor.GetFileUser(), object.GetValueListKey());
    if (!list.Exists() && value.IsEmpty()) {
        text = Text(Localized(StringId::kDisplayValueListMissing));
        return false;
    }
    DBValueList source = list;
    DBValueListIterPtr items;
    // When one of these holds, the value is shown as stored. Items are set up only if the first
    // two do not hold.
    if (list.ResolveExternalValueList(source) || source.SupportsAutoComplete() ||
        items.Setup(list, &cursor, object.GetFieldSpec().GetTableKey(), field.GetDataType(), locale)) {
        text = value.GetAsText();
        return true;
    }

    unistring shown;
    // Empty for the first line, a break for the following ones.
    const char16_t* separator = u"";
    // Each line is looked up on its own and replaced by the second value of its item. If 1 is
    // listed with Red and 7 is not listed, "1\r7" becomes "Red\r7".
    for (const std::u16string_view line : TextIterator::GetValues(value.GetAsView())) {
        DBData wanted;
        // Converted to the field's type first, so that the lookup compares values of that type,
        // not their spelling.
        wanted.SetAsText(line, value.GetLocale(), field.GetDataType());
        const DBValueListIterPtr::Item* item = items.GetItem(items.GetIndexOfValue(wanted));
        shown += std::exchange(separator, u"\r");
        shown += item ? item->secondValue.GetAsView() : line;
    }
    text = Text(shown);
    return true;
}

// Formats

bool ApplyConditionalFormatting(TFWindowModel& window, const LayoutObject& object, const DBCursor* record,
                                const DBCursor* portalRow, CharacterStyle& style, std::vector<const IStyle*>& styles,
                                DBData& scratch, const DBData* value, int16_t repetition, bool layoutSample,
                                bool skipCharacterStyle) {
    // In Layout mode conditions run only for samples, and in other modes only for real data.
    if (!object.HasConditionalFormatting() || layoutSample != window.IsInMode(UserMode::kLayout)) return false;
    LayoutObject::RuntimeConditions conditions;
    object.GetRuntimeCFConditions(conditions);

    bool applied = false;
    for (const auto& condition : conditions) {
        if (!(condition->flags & CFCondition::kEnabled) || !condition->formula) continue;
        // A formula that fails counts as one that does not hold.
        if (EvaluateCalc(scratch, window, object, record, portalRow, condition->formula.get(), value, repetition) ||
            !scratch.GetAsBoolean()) {
            continue;
        }
        applied = true;
        if (!skipCharacterStyle) MergeCharacterStyle(*condition, style);
        // The list gets addresses inside the conditions, not copies, so the conditions must
        // outlive its use.
        if (condition->flags & (CFCondition::kFillColor | CFCondition::kIconColor)) styles.push_back(&condition->style);
    }
    return applied;
}

// Does not test the sign; the caller goes by the result of ApplyDataFormat().
void ApplyNegativeColor(Text& text, const TLayoutBaseObjectAttrs& attrs) {
    CharacterStyle style;
    style.SetColor(attrs.numberFormat.GetNegativeColor() | CharacterStyle::kColorChannel_ON);
    text.SetStyle(style);
}

void ApplySummaryLabel(Text& text, const TFLayout& layout, const LayoutObject& object) {
    const auto* fieldObject = object.As<FieldLayoutObject>();
    // An empty summary gets no label, nor does one outside a table layout.
    if (!fieldObject || text.empty() || !layout.HasTableLayout()) return;
    const DBField& field = fieldObject->GetField();
    if (field.GetFieldType() != DBField::FieldType::kSummary) return;
    Text label;
    label.Append(text.GetDefaultCharacterStyle(),
                 Localized(StringId::kSummaryLabel + static_cast<int>(field.GetSummaryDef().operation)));
    text.Insert(label, 0);
}

Coord CalcRectCurvature(const CoordRect& rect) {
    constexpr float kSmallest = 1;
    constexpr float kLargest = 16;
    constexpr float kStraightEdge = 4;
    // Half of what the shorter side has beyond the straight edge, kept within 1 to 16. A 20 by 50
    // rectangle gives 8; a shorter side of 5 gives 0.5, raised to 1, and one of 40 gives 18, cut
    // to 16.
    return std::clamp((std::min(rect.width, rect.height).AsFloat() - kStraightEdge) / 2, kSmallest, kLargest);
}

// Placeholders

bool AllowPlaceholderText(const TFWindowModel& window, const FieldLayoutObject& object, const TFStyle::State& state) {
    if (!object.HasPlaceholderText()) return false;
    switch (window.GetUserMode()) {
        case UserMode::kBrowse: return object.IsPlaceholderTextApplicable();
        case UserMode::kFind: return object.IsPlaceholderTextApplicable() && object.HasPlaceholderTextInFindMode();
        // Here the state being drawn decides, not whether the placeholder applies.
        case UserMode::kLayout: return state.IsPlaceholder();
        // Previews and printouts show no placeholder.
        default: return false;
    }
}

// True means that `data` no longer holds the field's value, even if the formula left it empty.
bool ShowPlaceholderText(TFWindowModel& window, const FieldLayoutObject& object, const DBCursor& record,
                         const DBCursor* portalRow, const DBFieldSpec& spec, DBData& data) {
    const bool inLayoutMode = window.IsInMode(UserMode::kLayout);
    // Outside Layout mode a value takes precedence; in Layout mode the placeholder replaces
    // whatever is there.
    if (!inLayoutMode && !data.IsEmpty()) return false;
    data.Clear();
    if (!inLayoutMode) {
        GetPlaceholderText(window, object, record, portalRow, spec, data);
    } else if (object.HasFieldFlag(FieldLayoutObject::kFieldFlagPlaceholderConstant)) {
        Text formula;
        object.GetPlaceholderTextCalcText(formula);
        data.SetAsText(Unicode::StripQuotations(formula.view()), window.GetFileUser());
    } else {
        data.SetAsText(Localized(StringId::kObjectCalculatedLabel), window.GetFileUser());
    }
    return true;
}

void GetPlaceholderText(TFWindowModel& window, const FieldLayoutObject& object, const DBCursor& record,
                        const DBCursor* portalRow, const DBFieldSpec& spec, DBData& data) {
    const LayoutObject::Formula formula = object.GetPlaceholderTextCalc();
    // Without a formula `data` stays as it is, which is why ShowPlaceholderText() clears it
    // beforehand.
    if (!formula) return;
    DBData result(window.GetFileUser());
    // No field value is passed, since a placeholder stands for an empty field. The repetition
    // comes from `spec`, so each one can have its own text.
    EvaluateCalc(result, window, object, &record, portalRow, formula.get(), nullptr, spec.GetRepetition());
    data.SetAsText(result.GetAsText(), window.GetFileUser());
}

}  // namespace Zelto
