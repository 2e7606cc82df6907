#include "basekit/crypto/CRCContext.h"
#include "basekit/locale/Locale.h"
#include "basekit/number/FixPt.h"
#include "basekit/text/Unicode.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/XMLDataEncoder.h"
#include "engine/foundation/xml/XMLReading.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

FixPt NumberOf(const Node* node) {
    static const Locale sEnglish(LocaleType::kEnglish);
    if (!node) return {};
    node->MarkRead();
    return FixPt(node->value, sEnglish);
}

/// Characters are not checked: whatever is no decimal digit counts as a letter.
uint8_t ColorComponent(char16_t high, char16_t low) {
    const auto digit = [](char16_t c) { return c <= u'9' ? c - u'0' : c - u'A' + 10; };
    return static_cast<uint8_t>(digit(high) * 16 + digit(low));
}

/// The node after this one in document order, or null once the subtree of `root` has been walked.
const Node* NextInSubtree(const Node* node, const Node* root) {
    if (node->FirstChild()) return node->FirstChild();
    while (node && node != root && !node->next) node = node->parent;
    return node && node != root ? node->next : nullptr;
}

}  // namespace

int32_t TF_XML_Results::GetNodeValueAsSignedNumber(const Node* node) const {
    return static_cast<int32_t>(NumberOf(node).AsLongLong());
}

uint32_t TF_XML_Results::GetNodeValueAsUnsignedNumber(const Node* node) const {
    return static_cast<uint32_t>(GetNodeValueAsSignedNumber(node));
}

double TF_XML_Results::GetNodeValueAsRealNumber(const Node* node) const { return NumberOf(node).AsFloat(); }

uint32_t TF_XML_Results::GetNodeHexValueAsUnsignedNumber(const Node* node) const {
    constexpr int kMaxDigits = 8;
    if (!node) return 0;
    node->MarkRead();
    uint32_t number = 0;
    int digits = 0;
    for (const char16_t c : node->value) {
        const std::optional<uint8_t> digit = XMLDataEncoder::HexDigitValue(c);
        if (!digit) continue;
        number = number << 4 | *digit;
        if (++digits == kMaxDigits) break;
    }
    return number;
}

void TF_XML_Results::GetNodeHexValueAsRGB(const Node* node, uint8_t& red, uint8_t& green, uint8_t& blue) const {
    constexpr View kBlack = u"#000000";
    (void)Read(node);
    const View text = node && node->value.size() >= kBlack.size() ? node->value.view() : kBlack;
    red = ColorComponent(text[1], text[2]);
    green = ColorComponent(text[3], text[4]);
    blue = ColorComponent(text[5], text[6]);
}

unistring TF_XML_Results::GetNodeValueWithoutCDATAIfPresent(const Node* node) const {
    if (!node) return {};
    node->MarkRead();
    unistring value = node->value;
    if (value.starts_with(Unicode::kTFXML_BeginCDATA)) XMLStripCDATASectionTags(value);
    return value;
}

unistring TF_XML_Results::GetChildNodeValueByNameWithoutCDATAIfPresent(const Node* node, View name) const {
    if (!node || name.empty()) return {};
    const Node* child = Read(node)->FirstChild();
    while (child && child->name != name) child = child->next;
    return GetNodeValueWithoutCDATAIfPresent(child);
}

unistring TF_XML_Results::GetNodeAllDataAsHash(const Node* root) const {
    CRCContext context;
    for (const Node* node = root; node; node = NextInSubtree(node, root)) {
        for (const Node* attribute = node->firstAttribute; attribute; attribute = attribute->next) {
            context.Update(unistring::ConvertToXMLEntities(attribute->value));
        }
        context.Update(unistring::ConvertToXMLEntities(node->value));
    }
    return context.Finalize().ConvertDataToBase16String();
}

}  // namespace Zelto
