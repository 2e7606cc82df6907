#include <cstdio>
#include <string>

#include "basekit/locale/Locale.h"
#include "basekit/text/CharacterStyle.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/xml/FixedDocumentLocale.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"
#include "strings/common.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using enum LayoutObjectType;

constexpr std::u16string_view kDateStyleElementsTag = u"DateStyleElements";
constexpr std::u16string_view kDateStyleElementTag = u"DateStyleElement";
constexpr std::u16string_view kDateStyleSeparatorTag = u"DateStyleSeparator";
constexpr std::u16string_view kDateStyleTypeTag = u"DateStyleType";

/// The digits that a document without them gives.
constexpr int16_t kDefaultDecimalDigits = 2;
/// The currency symbol of a document without one, unless the locale's is asked for.
constexpr std::u16string_view kDefaultCurrencySymbol = u"#";
/// The locales whose numbers never show a fixed count of digits with the system's currency separators.
constexpr LocaleType kLocalesWithoutFixedCurrencyDigits[] = {LocaleType::kJapanese, LocaleType::kKorean};

bool ShowsFormats(LayoutObjectType type) { return type == kField || type == kText || type == kButton; }

const International& SystemConventions() { return FixedDocumentLocale().GetInternational(); }

unistring Number(int64_t value) { return unistring::NumToString(value); }

unistring OneUnit(char16_t unit) { return unit ? unistring(std::u16string_view(&unit, 1)) : unistring(); }

Node* AddText(TF_XML_Results& xml, Node* parent, std::u16string_view name, const unistring& text) {
    return xml.AddChild(name, text, parent);
}

/// The children of a "Style" that are not 0, in document order; no "Style" when all are.
void AddStyles(TF_XML_Results& xml, Node* parent, std::initializer_list<std::pair<std::u16string_view, int>> styles) {
    bool any = false;
    for (const auto& entry : styles) any = any || entry.second != 0;
    if (!any) return;
    Node* style = xml.AddChild(kXMLEngine_Style_Tag, {}, parent);
    for (auto entry = std::rbegin(styles); entry != std::rend(styles); ++entry) {
        if (entry->second != 0) AddText(xml, style, entry->first, Number(entry->second));
    }
}

const Node* Child(const TF_XML_Results& xml, const Node* parent, std::u16string_view name) {
    return parent ? xml.GetNextChildByName(name, parent) : nullptr;
}

unistring ValueOf(const TF_XML_Results& xml, const Node* node) {
    return node ? xml.GetNodeValueWithoutCDATAIfPresent(node) : unistring();
}

int64_t NumberOf(const TF_XML_Results& xml, const Node* node) { return ValueOf(xml, node).StringToNum(); }

/// The colour writer takes the stored colour's bytes in the reverse order.
BaseCharacterStyle::Color ToDocumentColor(uint32_t stored) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%06X", stored);
    const auto byte = [&](int pair) {
        return static_cast<uint32_t>(std::stoul(std::string(hex + 2 * pair, 2), nullptr, 16));
    };
    return BaseCharacterStyle::Color(byte(0) << 8 | byte(1) << 16 | byte(2) << 24 |
                                     BaseCharacterStyle::kColorChannel_ON);
}

uint32_t FromDocumentColor(const BaseCharacterStyle::Color& color) {
    const uint32_t rgba = color.rgba;
    return (rgba >> 24 & 0xFF) | (rgba >> 16 & 0xFF) << 8 | (rgba >> 8 & 0xFF) << 16;
}

}  // namespace

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_ExtendedAttributes(TF_XML_Results& xml,
                                                                             TF_XML_Result* element,
                                                                             LayoutObject& object) {
    const LayoutObjectType type = object.GetType();
    const auto* extended = object.As<IExtendedAttrs>();
    if (!element || !extended || (!ShowsFormats(type) && type != kGraphic)) return nullptr;
    TLayoutObjectAttrs attrs;
    if (!extended->GetExtendedAttrs(attrs)) return nullptr;
    const TNumericStyle& number = attrs.numberFormat;
    const TDateStyle& date = attrs.dateFormat;
    const TTimeStyle& time = attrs.timeFormat;
    if (number.flags == 0 && date.format == TDateStyle::Format::kAsEntered && time.flags == 0 && type != kField &&
        type != kGraphic) {
        return nullptr;
    }
    Node* section = xml.AddChild(kXMLEngine_ExtendedAttributes_Tag, {}, element);
    Node* formatting = xml.AddChild(kXMLEngine_Formatting_Tag, {}, section);

    if (ShowsFormats(type)) {
        Node* numeric = xml.AddChild(kXMLEngine_Numeric_Value, {}, formatting);
        if (!(number.flags & TNumericStyle::kAsEntered)) {
            AddText(xml, numeric, kXMLEngine_DecimalDigits_Tag, Number(number.decimalDigits));
            const uint32_t negativeColor = number.GetNegativeColor();
            const auto negativeStyle = static_cast<int>(number.negativeStyle);
            const auto charStyle = static_cast<int>(number.charStyle);
            if (negativeColor || negativeStyle || charStyle) {
                Node* style = xml.AddChild(kXMLEngine_Style_Tag, {}, numeric);
                Node* negative = xml.AddChild(kXMLEngine_Negative_Tag, {}, style);
                if (negativeColor)
                    ObjectTransferUtility::EmbedColor(this, xml, negative, ToDocumentColor(negativeColor));
                if (negativeStyle) AddText(xml, negative, kXMLEngine_Style_Tag, Number(negativeStyle));
                if (charStyle) AddText(xml, style, kXMLEngine_CharacterStyle_Tag, Number(charStyle));
            }
        }
        if (number.flags & TNumericStyle::kBoolean) {
            AddText(xml, numeric, kXMLEngine_TrueString_Tag, unistring(number.trueString.view()));
            AddText(xml, numeric, kXMLEngine_FalseString_Tag, unistring(number.falseString.view()));
        }
        constexpr uint16_t kNoSeparators =
            TNumericStyle::kAsEntered | TNumericStyle::kBoolean | TNumericStyle::kGeneral | TNumericStyle::kScientific;
        if (!(number.flags & kNoSeparators)) {
            if (number.flags & TNumericStyle::kHideZero) {
                AddText(xml, numeric, kXMLEngine_HideZero_Tag, unistring(kXMLEngine_True_Value));
            }
            if (!(number.flags & TNumericStyle::kPercent)) {
                AddText(xml, numeric, kXMLEngine_Symbol_Tag, unistring(number.currencySymbol.view()));
            }
            AddText(xml, numeric, kXMLEngine_DecimalPoint_Tag,
                    number.flags & TNumericStyle::kSystemSeparators ? unistring(kXMLEngine_System_Value)
                                                                    : OneUnit(number.decimalPoint));
            if ((number.flags & TNumericStyle::kGrouped) ||
                number.thousandsSep != SystemConventions().thousandsSeparator) {
                AddText(xml, numeric, kXMLEngine_UseThousandsSeparator_Tag, OneUnit(number.thousandsSep));
            }
        }
        AddText(xml, numeric, kXMLEngine_Options_Tag, Number(number.flags));
    }

    if (ShowsFormats(type) && date.format != TDateStyle::Format::kAsEntered) {
        Node* dateNode = xml.AddChild(kXMLEngine_Date_Value, {}, formatting);
        AddStyles(xml, dateNode,
                  {{kXMLEngine_CharacterStyle_Tag, static_cast<int>(date.charStyle)},
                   {kXMLEngine_Month_Tag, static_cast<int>(date.monthStyle)},
                   {kXMLEngine_Day_Tag, static_cast<int>(date.dayStyle)}});
        if (date.format == TDateStyle::Format::kNumericShortYear || date.format == TDateStyle::Format::kNumeric) {
            AddText(xml, dateNode, kXMLEngine_Separator_Tag, OneUnit(date.separator));
        }
        if (date.format == TDateStyle::Format::kCustom) {
            Node* elements = xml.AddChild(kDateStyleElementsTag, {}, dateNode);
            for (size_t index = 0; index < date.DateElementSep.size(); ++index) {
                unistring name(kDateStyleElementTag);
                name += Number(static_cast<int64_t>(index));
                Node* entry = xml.AddChild(name, {}, elements);
                if (index > 0) {
                    AddText(xml, entry, kDateStyleTypeTag,
                            International::DateElementToString(date.DateElement[index - 1]));
                }
                AddText(xml, entry, kDateStyleSeparatorTag, unistring(date.DateElementSep[index].view()));
            }
        }
        AddText(xml, dateNode, kXMLEngine_Options_Tag, Number(static_cast<int>(date.format)));
    }

    if (ShowsFormats(type) && time.flags != 0) {
        Node* timeNode = xml.AddChild(kXMLEngine_Time_Value, {}, formatting);
        if (!(time.flags & TTimeStyle::kAsEntered)) {
            AddStyles(xml, timeNode,
                      {{kXMLEngine_CharacterStyle_Tag, static_cast<int>(time.charStyle)},
                       {kXMLEngine_Hour_Tag, static_cast<int>(time.hourStyle)},
                       {kXMLEngine_MinuteSecond_Tag, static_cast<int>(time.minsecStyle)}});
            if (!(time.flags & (TTimeStyle::kSystemShort | TTimeStyle::kSystemLong))) {
                AddText(
                    xml, timeNode, kXMLEngine_Separator_Tag,
                    time.flags & TTimeStyle::kSeparated ? OneUnit(time.separator) : unistring(kXMLEngine_Kanji_Value));
                bool leads = false;
                if (time.flags & TTimeStyle::kTwentyFourHour) {
                    AddText(xml, timeNode, kXMLEngine_AMPMString_Tag, unistring(time.ampmString.view()));
                    leads = time.flags & TTimeStyle::kTwentyFourHourTextLeads;
                } else {
                    AddText(xml, timeNode, kXMLEngine_AMString_Tag, unistring(time.amString.view()));
                    AddText(xml, timeNode, kXMLEngine_PMString_Tag, unistring(time.pmString.view()));
                    leads = time.flags & TTimeStyle::kTwelveHourTextLeads;
                }
                AddText(xml, timeNode, kXMLEngine_Prefix_Tag,
                        unistring(leads ? kXMLEngine_Leading_Value : kXMLEngine_Trailing_Value));
            }
        }
        AddText(xml, timeNode, kXMLEngine_Options_Tag, Number(time.flags));
    }

    if (type == kField || type == kGraphic) {
        Node* graphic = xml.AddChild(kXMLEngine_Graphic_Tag, {}, formatting);
        AddText(xml, graphic, kXMLEngine_Options_Tag, Number(attrs.graphicFormat));
    }
    return section;
}

void ObjectTransferLayouts::XMLDeserialize_Object_ExtendedAttributes(TF_XML_Results& xml, TF_XML_Result* element,
                                                                     LayoutObject& object) {
    auto* extended = object.As<IExtendedAttrs>();
    const Node* section = Child(xml, element, kXMLEngine_ExtendedAttributes_Tag);
    const Node* formatting = Child(xml, section, kXMLEngine_Formatting_Tag);
    if (!extended || !formatting) return;
    TLayoutObjectAttrs attrs(&object);
    // A new object has no stored formats yet: the document gives them.
    if (!extended->GetExtendedAttrs(attrs)) attrs.attributeState = 0;
    const International& system = SystemConventions();

    if (const Node* numeric = Child(xml, formatting, kXMLEngine_Numeric_Value)) {
        TNumericStyle number = attrs.numberFormat;
        if (const Node* options = Child(xml, numeric, kXMLEngine_Options_Tag)) {
            number.flags = static_cast<uint16_t>(NumberOf(xml, options));
        }
        const LocaleType systemType = FixedDocumentLocale().GetType();
        for (const LocaleType type : kLocalesWithoutFixedCurrencyDigits) {
            if (systemType == type && (number.flags & TNumericStyle::kSystemCurrencySeparators)) {
                number.flags &= static_cast<uint16_t>(~TNumericStyle::kFixedDigits);
            }
        }
        const Node* digits = Child(xml, numeric, kXMLEngine_DecimalDigits_Tag);
        number.decimalDigits = digits ? static_cast<int16_t>(NumberOf(xml, digits)) : kDefaultDecimalDigits;
        const Node* style = Child(xml, numeric, kXMLEngine_Style_Tag);
        if (const Node* charStyle = Child(xml, style, kXMLEngine_CharacterStyle_Tag)) {
            number.charStyle = static_cast<DigitStyle>(NumberOf(xml, charStyle));
        }
        const Node* negative = Child(xml, style, kXMLEngine_Negative_Tag);
        if (Child(xml, negative, kXMLEngine_Color_Tag)) {
            number.SetNegativeColor(FromDocumentColor(ObjectTransferUtility::ExtractColor(this, xml, negative)));
        }
        if (const Node* negativeStyle = Child(xml, negative, kXMLEngine_Style_Tag)) {
            number.negativeStyle = static_cast<TNumericStyle::NegativeStyle>(NumberOf(xml, negativeStyle));
        }
        if (const Node* symbol = Child(xml, numeric, kXMLEngine_Symbol_Tag)) {
            number.currencySymbol = ValueOf(xml, symbol);
        } else if (number.flags & TNumericStyle::kSystemCurrencySeparators) {
            number.currencySymbol = system.currencySymbol;
        } else {
            number.currencySymbol = kDefaultCurrencySymbol;
        }
        if (Child(xml, numeric, kXMLEngine_HideZero_Tag)) number.flags |= TNumericStyle::kHideZero;
        const unistring thousands = ValueOf(xml, Child(xml, numeric, kXMLEngine_UseThousandsSeparator_Tag));
        number.thousandsSep = thousands.empty() ? system.thousandsSeparator : thousands[0];
        const unistring point = ValueOf(xml, Child(xml, numeric, kXMLEngine_DecimalPoint_Tag));
        number.decimalPoint =
            (number.flags & TNumericStyle::kSystemSeparators) || point.empty() ? system.decimalSeparator : point[0];
        const Node* trueText = Child(xml, numeric, kXMLEngine_TrueString_Tag);
        number.trueString = trueText ? ValueOf(xml, trueText) : Localized(StringId::kYes);
        const Node* falseText = Child(xml, numeric, kXMLEngine_FalseString_Tag);
        number.falseString = falseText ? ValueOf(xml, falseText) : Localized(StringId::kNo);
        attrs.numberFormat = number;
    }

    if (const Node* dateNode = Child(xml, formatting, kXMLEngine_Date_Value)) {
        TDateStyle date = attrs.dateFormat;
        if (const Node* options = Child(xml, dateNode, kXMLEngine_Options_Tag)) {
            date.format = static_cast<TDateStyle::Format>(NumberOf(xml, options));
        }
        const Node* style = Child(xml, dateNode, kXMLEngine_Style_Tag);
        if (const Node* node = Child(xml, style, kXMLEngine_CharacterStyle_Tag)) {
            date.charStyle = static_cast<DigitStyle>(NumberOf(xml, node));
        }
        if (const Node* node = Child(xml, style, kXMLEngine_Month_Tag)) {
            date.monthStyle = static_cast<PadStyle>(NumberOf(xml, node));
        }
        if (const Node* node = Child(xml, style, kXMLEngine_Day_Tag)) {
            date.dayStyle = static_cast<PadStyle>(NumberOf(xml, node));
        }
        const unistring separator = ValueOf(xml, Child(xml, dateNode, kXMLEngine_Separator_Tag));
        date.separator = separator.empty() ? system.dateSeparator : separator[0];
        if (system.monthLeadingZero) date.monthStyle = PadStyle::kZero;
        if (system.dayLeadingZero) date.dayStyle = PadStyle::kZero;
        if (const Node* elements = Child(xml, dateNode, kDateStyleElementsTag)) {
            unistring leadingName(kDateStyleElementTag);
            leadingName += u"0";
            const Node* leading = Child(xml, Child(xml, elements, leadingName), kDateStyleSeparatorTag);
            date.DateElementSep[0] = leading ? ValueOf(xml, leading) : system.longDateSeparators[0];
            for (size_t index = 1; index < date.DateElementSep.size(); ++index) {
                unistring name(kDateStyleElementTag);
                name += Number(static_cast<int64_t>(index));
                const Node* entry = Child(xml, elements, name);
                if (const Node* kind = Child(xml, entry, kDateStyleTypeTag)) {
                    date.DateElement[index - 1] = International::StringToDateElement(ValueOf(xml, kind));
                }
                if (const Node* after = Child(xml, entry, kDateStyleSeparatorTag)) {
                    date.DateElementSep[index] = ValueOf(xml, after);
                }
            }
        } else {
            for (size_t index = 0; index < date.DateElement.size(); ++index) {
                date.DateElement[index] = system.longDateElements[index];
                date.DateElementSep[index] = system.longDateSeparators[index];
            }
        }
        attrs.dateFormat = date;
    }

    if (const Node* timeNode = Child(xml, formatting, kXMLEngine_Time_Value)) {
        TTimeStyle time = attrs.timeFormat;
        if (const Node* options = Child(xml, timeNode, kXMLEngine_Options_Tag)) {
            time.flags = static_cast<uint16_t>(NumberOf(xml, options));
        }
        const Node* style = Child(xml, timeNode, kXMLEngine_Style_Tag);
        if (const Node* node = Child(xml, style, kXMLEngine_CharacterStyle_Tag)) {
            time.charStyle = static_cast<DigitStyle>(NumberOf(xml, node));
        }
        if (const Node* node = Child(xml, style, kXMLEngine_Hour_Tag)) {
            time.hourStyle = static_cast<PadStyle>(NumberOf(xml, node));
        }
        if (const Node* node = Child(xml, style, kXMLEngine_MinuteSecond_Tag)) {
            time.minsecStyle = static_cast<PadStyle>(NumberOf(xml, node));
        }
        if (!system.twelveHourClock) time.flags |= TTimeStyle::kTwentyFourHour;
        const unistring separator = ValueOf(xml, Child(xml, timeNode, kXMLEngine_Separator_Tag));
        time.separator = separator.empty() ? system.timeSeparator : separator[0];
        const Node* am = Child(xml, timeNode, kXMLEngine_AMString_Tag);
        time.amString = am ? ValueOf(xml, am) : system.amText;
        const Node* pm = Child(xml, timeNode, kXMLEngine_PMString_Tag);
        time.pmString = pm ? ValueOf(xml, pm) : system.pmText;
        const Node* ampm = Child(xml, timeNode, kXMLEngine_AMPMString_Tag);
        time.ampmString = ampm ? ValueOf(xml, ampm) : system.ampmText;
        attrs.timeFormat = time;
    }

    if (const Node* options = Child(xml, Child(xml, formatting, kXMLEngine_Graphic_Tag), kXMLEngine_Options_Tag)) {
        attrs.graphicFormat = static_cast<uint16_t>(NumberOf(xml, options));
    }
    extended->SetExtendedAttrs(attrs);
}

}  // namespace Zelto
