// The number, date and time formats of a layout object, field by field.

#include <cstdio>

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/attributes/TDateStyle.h"
#include "engine/layout/attributes/TNumericStyle.h"
#include "engine/layout/attributes/TTimeStyle.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

constexpr const char* kNumFormatOpen = "<NumFormat";
constexpr const char* kDateFormatOpen = "<DateFormat";
constexpr const char* kDateFormatTag = "DateFormat";
constexpr const char* kDateElementTag = "DateElement";
constexpr const char* kDateElementSepOpen = "<DateElementSep index=\"";
constexpr const char* kDateElementSepTag = "DateElementSep";
constexpr const char* kTimeFormatOpen = "<TimeFormat";

/// " name=\"" for a name of the vocabulary.
std::string AttributeText(XMLWord name) { return " " + unistring(name).ToUTF8() + "=\""; }

template <class T>
void NumberAttribute(XMLOStreamLayout& writer, XMLWord name, T value) {
    writer.WriteAttribute(AttributeText(name).c_str(), value);
}

void TextAttribute(XMLOStreamLayout& writer, XMLWord name, std::u16string_view value) {
    writer.AppendToBuffer(AttributeText(name));
    writer.AppendAttributeWithEscapes(unistring(value));
    writer.AppendToBuffer(quote);
}

}  // namespace

// Writing

void XMLOStreamLayout::SaveNumFormat(const TNumericStyle& format) {
    AppendToBuffer(kNumFormatOpen);
    NumberAttribute(*this, kTFXML_LayObjAttribFlagsTag, static_cast<unsigned short>(format.flags));
    NumberAttribute(*this, kTFXML_LayObjAttribCharStyleTag, static_cast<unsigned char>(format.charStyle));
    NumberAttribute(*this, kTFXML_LayObjAttribNegativeStyleTag, static_cast<unsigned char>(format.negativeStyle));
    TextAttribute(*this, kTFXML_LayObjAttribCurrencySymbolTag, format.currencySymbol.view());
    NumberAttribute(*this, kTFXML_LayObjAttribThousandsSepTag, static_cast<unsigned short>(format.thousandsSep));
    NumberAttribute(*this, kTFXML_LayObjAttribDecimalPointTag, static_cast<unsigned short>(format.decimalPoint));
    char color[12];
    std::snprintf(color, sizeof color, "#%X", static_cast<unsigned>(format.GetNegativeColor()));
    AppendToBuffer(AttributeText(kTFXML_LayObjAttribNegativeColorTag));
    AppendToBuffer(color);
    AppendToBuffer(quote);
    NumberAttribute(*this, kTFXML_LayObjAttribDecimalDigitsTag, static_cast<short>(format.decimalDigits));
    TextAttribute(*this, kTFXML_LayObjAttribTrueStringTag, format.trueString.view());
    TextAttribute(*this, kTFXML_LayObjAttribFalseStringTag, format.falseString.view());
    AppendToBuffer(endTagWLineFeed);
}

void XMLOStreamLayout::SaveDateFormat(const TDateStyle& format) {
    AppendToBuffer(kDateFormatOpen);
    NumberAttribute(*this, kTFXML_LayObjAttribFormatTag, static_cast<unsigned char>(format.format));
    NumberAttribute(*this, kTFXML_LayObjAttribCharStyleTag, static_cast<unsigned char>(format.charStyle));
    NumberAttribute(*this, kTFXML_LayObjAttribMonthStyleTag, static_cast<unsigned char>(format.monthStyle));
    NumberAttribute(*this, kTFXML_LayObjAttribDayStyleTag, static_cast<unsigned char>(format.dayStyle));
    NumberAttribute(*this, kTFXML_LayObjAttribSeparatorTag, static_cast<unsigned short>(format.separator));
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
    for (const auto element : format.DateElement) {
        open_inline_tag(kDateElementTag, mOut);
        WriteValue<int>(static_cast<int>(element));
        AppendToBuffer(bEndTag);
        AppendToBuffer(kDateElementTag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);
    }
    for (unsigned index = 0; index < format.DateElementSep.size(); ++index) {
        AppendToBuffer(kDateElementSepOpen);
        WriteValue<unsigned int>(index);
        AppendToBuffer(quoteWEndTag);
        AppendToBufferWithEscapes(unistring(format.DateElementSep[index].view()));
        AppendToBuffer(bEndTag);
        AppendToBuffer(kDateElementSepTag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);
    }
    AppendToBuffer(bEndTag);
    AppendToBuffer(kDateFormatTag);
    AppendToBuffer(endTag);
    AppendToBuffer(lineFeed);
}

void XMLOStreamLayout::SaveTimeFormat(const TTimeStyle& format) {
    AppendToBuffer(kTimeFormatOpen);
    NumberAttribute(*this, kTFXML_LayObjAttribFlagsTag, static_cast<unsigned short>(format.flags));
    NumberAttribute(*this, kTFXML_LayObjAttribCharStyleTag, static_cast<unsigned char>(format.charStyle));
    NumberAttribute(*this, kTFXML_LayObjAttribHourStyleTag, static_cast<unsigned char>(format.hourStyle));
    NumberAttribute(*this, kTFXML_LayObjAttribMinSecStyleTag, static_cast<unsigned char>(format.minsecStyle));
    NumberAttribute(*this, kTFXML_LayObjAttribSeparatorTag, static_cast<unsigned short>(format.separator));
    TextAttribute(*this, kTFXML_LayObjAttribAMStringTag, format.amString.view());
    TextAttribute(*this, kTFXML_LayObjAttribPMStringTag, format.pmString.view());
    TextAttribute(*this, kTFXML_LayObjAttribAMPMStringTag, format.ampmString.view());
    AppendToBuffer(endTagWLineFeed);
}

// Reading

void XMLIStreamLayout::SetNumFormat(TNumericStyle& format, const Node* node) {
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        const uint32_t value = mTree->GetNodeValueAsUnsignedNumber(attribute);
        if (name == kTFXML_LayObjAttribFlagsTag) {
            format.flags = static_cast<uint16_t>(value);
        } else if (name == kTFXML_LayObjAttribCharStyleTag) {
            format.charStyle = static_cast<DigitStyle>(static_cast<uint8_t>(value));
        } else if (name == kTFXML_LayObjAttribNegativeStyleTag) {
            format.negativeStyle = static_cast<TNumericStyle::NegativeStyle>(static_cast<uint8_t>(value));
        } else if (name == kTFXML_LayObjAttribCurrencySymbolTag) {
            format.currencySymbol = attribute->value.view();
        } else if (name == kTFXML_LayObjAttribThousandsSepTag) {
            format.thousandsSep = static_cast<char16_t>(value);
        } else if (name == kTFXML_LayObjAttribDecimalPointTag) {
            format.decimalPoint = static_cast<char16_t>(value);
        } else if (name == kTFXML_LayObjAttribNegativeColorTag) {
            format.SetNegativeColor(mTree->GetNodeHexValueAsUnsignedNumber(attribute));
        } else if (name == kTFXML_LayObjAttribDecimalDigitsTag) {
            format.decimalDigits = static_cast<int16_t>(mTree->GetNodeValueAsSignedNumber(attribute));
        } else if (name == kTFXML_LayObjAttribTrueStringTag) {
            format.trueString = attribute->value.view();
        } else if (name == kTFXML_LayObjAttribFalseStringTag) {
            format.falseString = attribute->value.view();
        }
    }
}

void XMLIStreamLayout::SetDateFormat(TDateStyle& format, const Node* node) {
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        const uint32_t value = mTree->GetNodeValueAsUnsignedNumber(attribute);
        if (name == kTFXML_LayObjAttribFormatTag) {
            format.format = static_cast<TDateStyle::Format>(static_cast<uint8_t>(value));
        } else if (name == kTFXML_LayObjAttribCharStyleTag) {
            format.charStyle = static_cast<DigitStyle>(static_cast<uint8_t>(value));
        } else if (name == kTFXML_LayObjAttribMonthStyleTag) {
            format.monthStyle = static_cast<PadStyle>(static_cast<uint8_t>(value));
        } else if (name == kTFXML_LayObjAttribDayStyleTag) {
            format.dayStyle = static_cast<PadStyle>(static_cast<uint8_t>(value));
        } else if (name == kTFXML_LayObjAttribSeparatorTag) {
            format.separator = static_cast<char16_t>(value);
        }
    }
    size_t element = 0;
    for (const Node* child = mTree->GetFirstChild(node); child; child = child->next) {
        if (child->name == kTFXML_LayObjDateElementTag) {
            // The record has room for four; later ones are dropped.
            if (element < format.DateElement.size()) {
                format.DateElement[element] =
                    static_cast<International::DateElement>(mTree->GetNodeValueAsSignedNumber(child));
            }
            ++element;
        } else if (child->name == kTFXML_LayObjDateElementSepTag) {
            const Node* index = mTree->FindAttribute(kTFXML_LayObjAttribIndexTag, child);
            if (!index || index->name != kTFXML_LayObjAttribIndexTag) continue;
            const uint32_t position = mTree->GetNodeValueAsUnsignedNumber(index);
            if (position < format.DateElementSep.size()) format.DateElementSep[position] = child->value.view();
        }
    }
}

void XMLIStreamLayout::SetTimeFormat(TTimeStyle& format, const Node* node) {
    for (const Node* attribute = mTree->GetFirstAttribute(node); attribute; attribute = attribute->next) {
        const unistring& name = attribute->name;
        const uint32_t value = mTree->GetNodeValueAsUnsignedNumber(attribute);
        if (name == kTFXML_LayObjAttribFlagsTag) {
            format.flags = static_cast<uint16_t>(value);
        } else if (name == kTFXML_LayObjAttribCharStyleTag) {
            format.charStyle = static_cast<DigitStyle>(static_cast<uint8_t>(value));
        } else if (name == kTFXML_LayObjAttribHourStyleTag) {
            format.hourStyle = static_cast<PadStyle>(static_cast<uint8_t>(value));
        } else if (name == kTFXML_LayObjAttribMinSecStyleTag) {
            format.minsecStyle = static_cast<PadStyle>(static_cast<uint8_t>(value));
        } else if (name == kTFXML_LayObjAttribSeparatorTag) {
            format.separator = static_cast<char16_t>(value);
        } else if (name == kTFXML_LayObjAttribAMStringTag) {
            format.amString = attribute->value.view();
        } else if (name == kTFXML_LayObjAttribPMStringTag) {
            format.pmString = attribute->value.view();
        } else if (name == kTFXML_LayObjAttribAMPMStringTag) {
            format.ampmString = attribute->value.view();
        }
    }
}

}  // namespace Zelto
