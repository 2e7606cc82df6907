/*
 * Fills, reads and writes the attribute record of a layout object. The object's kind and text
 * flags decide the extent, and the extent decides how far down the record the stream goes. Nothing
 * in the bytes tells the extent, so a record has to be read with the one it was written with.
 */
#include "engine/layout/attributes/TLayoutBaseObjectAttrs.h"

#include "basekit/locale/Locale.h"
#include "datacore/resource/DBResource.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "strings/common.h"

namespace Zelto {
namespace {

constexpr uint32_t kDefaultNegativeColor = 0xDD000000;
constexpr int16_t kDefaultDecimalDigits = 2;

void SetDefaultFormat(TNumericStyle& style, const Locale& locale) {
    style = {};
    // A locale whose currency symbol leads gives 0x0100 | 0x0800 = 0x0900, any other just 0x0100.
    style.flags = TNumericStyle::kGeneral | (locale->currencyLeads ? TNumericStyle::kCurrencyLeads : 0);
    style.currencySymbol = locale->currencySymbol;
    style.thousandsSep = locale->thousandsSeparator;
    style.decimalPoint = locale->decimalSeparator;
    style.SetNegativeColor(kDefaultNegativeColor);
    style.decimalDigits = kDefaultDecimalDigits;
    style.trueString = Localized(StringId::kYes);
    style.falseString = Localized(StringId::kNo);
}

void SetDefaultFormat(TDateStyle& style, const Locale& locale) {
    style.format = TDateStyle::Format::kAsEntered;
    style.charStyle = DigitStyle::kASCII;
    style.monthStyle = locale->monthLeadingZero ? PadStyle::kZero : PadStyle::kNone;
    style.dayStyle = locale->dayLeadingZero ? PadStyle::kZero : PadStyle::kNone;
    style.separator = locale->dateSeparator;
    style.DateElement = locale->longDateElements;
    // The separator after the last element keeps its value.
    for (size_t i = 0; i < style.DateElement.size(); ++i) style.DateElementSep[i] = locale->longDateSeparators[i];
}

void SetDefaultFormat(TTimeStyle& style, const Locale& locale) {
    using enum TTimeStyle::Flag;
    style = {};
    // With a twelve-hour clock the flags come to 0x008F, otherwise to 0x009F.
    style.flags =
        kHours | kMinutes | kSeconds | kAsEntered | kSeparated | (locale->twelveHourClock ? 0 : kTwentyFourHour);
    style.minsecStyle = PadStyle::kZero;
    style.separator = locale->timeSeparator;
    style.amString = locale->amText;
    style.pmString = locale->pmText;
    style.ampmString = locale->ampmText;
}

}  // namespace

void TLayoutBaseObjectAttrs::SetDefaults(const Locale& locale) {
    fontHeight = 0;
    SetDefaultFormat(numberFormat, locale);
    SetDefaultFormat(dateFormat, locale);
    SetDefaultFormat(timeFormat, locale);
    graphicFormat = GraphicFormat::kReduce | GraphicFormat::kKeepProportions;
    // This clears kUnreadable too, so a record that could not be read counts as readable once it
    // has its defaults.
    attributeState = 0;
}

TLayoutBaseObjectAttrs::Extent TLayoutBaseObjectAttrs::GetExtent(const LayoutObject& object) {
    const LayoutObjectType type = object.GetType();
    if (type == LayoutObjectType::kField) return Extent::kAll;
    // Only texts and buttons are asked for their flags; another kind that has text flags still
    // stores just the font height.
    const auto* text = type == LayoutObjectType::kText || IsButtonType(type) ? object.As<ITextFlags>() : nullptr;
    return text && text->HasTextFlag(ITextFlags::kTextFlagHasSymbols) ? Extent::kFormats : Extent::kFontHeight;
}

// Fields beyond the extent keep their values, and a stream that fails midway can leave the record
// partly changed.
bool TLayoutBaseObjectAttrs::Read(Extent extent, SwapIStream& in) {
    in >> fontHeight;
    // The comparison relies on the order of the enumerators: each extent stores what the one
    // before it does, and more.
    if (extent >= Extent::kFormats) {
        numberFormat.Read(in);
        dateFormat.Read(in);
        timeFormat.Read(in);
    }
    if (extent == Extent::kAll) in >> graphicFormat >> attributeState;
    return in.IsGood();
}

bool TLayoutBaseObjectAttrs::Write(Extent extent, SwapOStream& out) const {
    out << fontHeight;
    if (extent >= Extent::kFormats) {
        numberFormat.Write(out);
        dateFormat.Write(out);
        timeFormat.Write(out);
    }
    if (extent == Extent::kAll) out << graphicFormat << attributeState;
    return out.IsGood();
}

}  // namespace Zelto
