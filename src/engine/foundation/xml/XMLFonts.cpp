/*
 * Writes a stored font's details as a font node with attributes and reads them back. One table of
 * code set names serves both directions, searched by code set when saving and by name when
 * loading, and a search that finds nothing falls back to an "other" value instead of failing. Some
 * fonts therefore come back changed from a round trip.
 */
#include "engine/foundation/xml/XMLFonts.h"

#include "datacore/library/StoredFontInfo.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

namespace {

using CodeSet = SystemFontID::CodeSet;

// The flags let a row serve one direction only: a symbol font is saved as "Symbol" but loads as
// `kOther`.
struct CodeSetName {
    CodeSet codeSet;
    std::u16string_view name;
    bool isWritten = true;
    bool isRead = true;
};

constexpr std::u16string_view kOtherName = u"Other";

constexpr CodeSetName kCodeSetNames[] = {
    {CodeSet::kRoman, u"Roman"},
    {CodeSet::kGreek, u"Greek"},
    {CodeSet::kCyrillic, u"Cyrillic"},
    {CodeSet::kCentralEurope, u"CentralEurope"},
    {CodeSet::kShiftJIS, u"ShiftJIS"},
    {CodeSet::kTraditionalChinese, u"TraditionalChinese"},
    {CodeSet::kSimplifiedChinese, u"SimplifiedChinese"},
    {CodeSet::kOEM, u"OEM"},
    {.codeSet = CodeSet::kSymbol, .name = u"Symbol", .isRead = false},
    {CodeSet::kNative, u"Native"},
    {CodeSet::kKorean, u"Korean"},
    {CodeSet::kDingbats, u"Dingbats"},
    {.codeSet = CodeSet::kTurkish, .name = u"Turkish", .isWritten = false},
};

}  // namespace

std::u16string_view MapCodeSetToChar(CodeSet codeSet) {
    for (const CodeSetName& entry : kCodeSetNames) {
        if (entry.isWritten && entry.codeSet == codeSet) return entry.name;
    }
    return kOtherName;
}

CodeSet MapCharToCodeSet(std::u16string_view name) {
    for (const CodeSetName& entry : kCodeSetNames) {
        if (entry.isRead && entry.name == name) return entry.codeSet;
    }
    return CodeSet::kOther;
}

TF_XML_Result* TF_XML_Results::SaveFontInfoToFontNode(Node* parent, const StoredFontInfo& info) {
    // A font without a name gets no attributes, so it loads with the default name and as Roman.
    if (info.name.empty()) return AppendChild(kTFXML_font_family, kTFXML_DefaultFont, parent);
    Node* font = AppendChild(kTFXML_font_family, info.name, parent);
    SetAttribute(kTFXML_codeset, MapCodeSetToChar(info.codeset), font);
    SetAttribute(kTFXML_postscript, info.postscript, font);
    SetAttribute(kTFXML_fontID, unistring::NumToString(info.fontID), font);
    return font;
}

const TF_XML_Result* TF_XML_Results::LoadFontInfoFromFontNode(const Node* node, StoredFontInfo& info) const {
    // Null leaves `info` alone, but a node of another name has already overwritten it and been
    // marked as read when null is returned below.
    if (!node) return nullptr;
    node->MarkRead();
    info = StoredFontInfo();
    info.name = node->value;
    // Stands when there is no codeset attribute; one with an unknown name gives `kOther` instead.
    info.codeset = CodeSet::kRoman;
    if (!node->name.CaseInsensitiveEqual(kTFXML_font_family)) return nullptr;

    // Where an attribute is repeated, the last one wins.
    for (const Node* attribute = node->firstAttribute; attribute; attribute = attribute->next) {
        if (attribute->name.CaseInsensitiveEqual(kTFXML_codeset)) {
            info.codeset = MapCharToCodeSet(attribute->value);
        } else if (attribute->name.CaseInsensitiveEqual(kTFXML_fontID)) {
            info.fontID = static_cast<FontID>(GetNodeValueAsUnsignedNumber(attribute));
        } else if (attribute->name.CaseInsensitiveEqual(kTFXML_postscript)) {
            info.postscript = attribute->value;
        }
    }
    return node;
}

}  // namespace Zelto
