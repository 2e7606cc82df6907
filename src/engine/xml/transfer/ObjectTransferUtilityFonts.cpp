// Character styles, fonts and languages in transfer documents. A font id means something only in its own file, so a
// font travels by its names and code set and is given an id of the destination file on reading.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <array>

#include "basekit/locale/Locale.h"
#include "basekit/text/CharacterStyle.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBFontCatalog.h"
#include "datacore/library/StoredFontInfo.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using CodeSet = SystemFontID::CodeSet;
using Mask = BaseCharacterStyle::Mask;

// Writes character styles, fonts and languages as elements and reads them back, in pairs of Embed
// and Extract methods. A character style becomes one style element that holds a font reference, a
// font style or both, and the font catalog of the file turns font ids into font descriptions and
// back. The document's version decides how a code set is stored, so writer and reader both ask
// IsOlderGrammar and must agree on the answer. The reader also maintains the style's mask, which
// records the properties that were set, and there the order of the steps matters.
struct CodeSetName {
    CodeSet codeSet;
    std::u16string_view name;
};

/// Every other code set is written as Roman.
constexpr std::array<CodeSetName, 5> kCodeSetNames = {{
    {CodeSet::kShiftJIS, u"ShiftJIS"},
    {CodeSet::kTraditionalChinese, u"TraditionalChinese"},
    {CodeSet::kSimplifiedChinese, u"SimplifiedChinese"},
    {CodeSet::kKorean, u"Korean"},
    {CodeSet::kPostScriptName, u"Any"},
}};
// Kept out of the table because it is the fallback in both directions: code sets without an entry
// are written with this name, and unknown names read as CodeSet::kRoman.
constexpr std::u16string_view kRomanCodeSetName = u"Roman";

/// The mask bits whose presence makes a font style worth writing: all but 0x08 and 0x40.
constexpr uint16_t kWrittenMaskBits = 0x7FB7;

// Loses information for code sets outside the table: they all become "Roman". In the newer grammar
// the number written beside the name keeps the exact value.
std::u16string_view GetCodeSetName(CodeSet codeSet) {
    for (const CodeSetName& entry : kCodeSetNames) {
        if (entry.codeSet == codeSet) return entry.name;
    }
    return kRomanCodeSetName;
}

/// Names that are not in the table read as Roman.
CodeSet GetCodeSetFromName(const unistring& name) {
    // Matches in any case of letters, so "shiftjis" and "ShiftJIS" give the same code set.
    for (const CodeSetName& entry : kCodeSetNames) {
        if (name.CaseInsensitiveEqual(entry.name)) return entry.codeSet;
    }
    return CodeSet::kRoman;
}

/// Whether the document is written in the grammar before font types and custom themes.
bool IsOlderGrammar(TF_XML_Results& xml) {
    return ObjectTransferXMLVersion(ObjectTransferUtility::GetVersion(xml)) < kVelmarXMLVersion;
}

/// The attribute's text when it is there and not empty.
std::optional<unistring> NonEmptyAttribute(const TF_XML_Results& xml, std::u16string_view name, const Node* node) {
    // Missing and empty attributes are treated alike, so an empty "size" or "face" leaves the
    // style as it was instead of being read as a number.
    unistring value = xml.GetAttribute(name, node);
    if (value.empty()) return std::nullopt;
    return value;
}

}  // namespace

// Returns the style element, or null when neither a font nor any font style was worth writing.
// Callers can take null as "nothing was added".
Node* ObjectTransferUtility::EmbedCharacterStyle(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                 const CharacterStyle& style, const DBFileUser& file) {
    if (!element) return nullptr;
    Node* styleNode = xml.AddChild(kXMLEngine_Style_Tag, {}, element);
    if (!styleNode) return nullptr;
    // Written before the font is looked at, because the result decides below whether a style
    // without a font still needs its element.
    const Node* fontStyle = EmbedFontStyle(transfer, xml, styleNode, style);
    if (style.fontID != kNoFont) {
        EmbedFontReference(transfer, xml, styleNode, file.GetFontCatalog().FontIdToFontInfo(style.fontID));
        return styleNode;
    }
    if (fontStyle) return styleNode;
    // The element had to exist before its contents could be tried, so it is taken out again when
    // it stayed empty.
    xml.DeleteChild(element, styleNode);
    return nullptr;
}

// Changes only what the document gives; other parts of the style keep the values the caller put
// in. True means that a style element was found, even if it held nothing usable.
bool ObjectTransferUtility::ExtractCharacterStyle(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                  CharacterStyle& style, const DBFileUser& file) {
    if (!element) return false;
    Node* styleNode = xml.GetNextChildByName(kXMLEngine_Style_Tag, element);
    if (!styleNode) return false;
    StoredFontInfo font;
    if (ExtractFontReference(transfer, xml, styleNode, font)) {
        // The id in the document belongs to the source file. The destination's catalog turns the
        // whole description into an id of its own, and only that one is stored in the style.
        style.fontID = file.GetFontCatalog().FontInfoToFontId(font);
        style.mask |= Mask::kFont;
    }
    // Comes after the font on purpose: a "mask" attribute replaces the mask as a whole, including
    // the font bit set just above. In the other order that bit would be added to the document's
    // mask.
    ExtractFontStyle(transfer, xml, styleNode, style);
    return true;
}

// A font without a name gets no reference, and null is returned.
Node* ObjectTransferUtility::EmbedFontReference(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                const StoredFontInfo& font) {
    if (!element || font.name.empty()) return nullptr;
    Node* reference = xml.AddChild(kXMLEngine_FontReference_Tag, {}, element);
    if (!reference) return nullptr;
    const std::u16string_view codeSetName = GetCodeSetName(font.codeset);
    // The attribute "kind" changes its meaning with the grammar. The older one holds the code
    // set's name there; the newer one puts the name in "type" and the number in "kind".
    if (IsOlderGrammar(xml)) {
        xml.SetAttribute(kXMLEngine_kind_Attribute, codeSetName, reference);
    } else {
        xml.SetAttribute(kXMLEngine_type_Attribute, codeSetName, reference);
        xml.SetAttribute(kXMLEngine_kind_Attribute, unistring::NumToString(static_cast<uint32_t>(font.codeset)),
                         reference);
    }
    xml.SetAttribute(kXMLEngine_postscriptName_Attribute, font.postscript, reference);
    xml.SetAttribute(kXMLEngine_name_Attribute, font.name, reference);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(font.fontID), reference);
    return reference;
}

// Fills the description as the document has it, with the font id still that of the source file;
// ExtractCharacterStyle maps it. The font is left untouched when false is returned.
bool ObjectTransferUtility::ExtractFontReference(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                 StoredFontInfo& font) {
    if (!element) return false;
    const Node* reference = xml.GetNextChildByName(kXMLEngine_FontReference_Tag, element);
    if (!reference) return false;
    font.fontID = static_cast<FontID>(xml.GetAttribute(kXMLEngine_id_Attribute, reference).StringToNum());
    font.name = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
    font.postscript = xml.GetAttribute(kXMLEngine_postscriptName_Attribute, reference);
    const unistring kind = xml.GetAttribute(kXMLEngine_kind_Attribute, reference);
    // In the newer grammar only the number counts and "type" is not read, so a code set that was
    // named "Roman" for want of an entry still comes back exactly.
    font.codeset = IsOlderGrammar(xml) ? GetCodeSetFromName(kind)
                                       : static_cast<CodeSet>(static_cast<uint32_t>(kind.StringToNum()));
    return true;
}

// Writes only what differs from the defaults, and returns null with the element removed when
// nothing does.
Node* ObjectTransferUtility::EmbedFontStyle(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                            const CharacterStyle& style) {
    if (!element) return nullptr;
    Node* fontStyle = xml.AddChild(kXMLEngine_FontStyle_Tag, {}, element);
    if (!fontStyle) return nullptr;
    // Records whether a colour or a mask was written. Faces and size are tested separately below,
    // so they don't set it.
    bool used = false;
    if (style.color != BaseCharacterStyle::kColor_Black) {
        EmbedColor(transfer, xml, fontStyle, style.color, kXMLEngine_Color_Tag);
        used = true;
    }
    // The test uses selected bits, but the whole mask is written. A mask of 0x48 alone writes
    // nothing, while 0x49 passes because of bit 0x01 and is written in full as 73.
    if (style.mask & kWrittenMaskBits) {
        xml.SetAttribute(kXMLEngine_mask_Attribute, unistring::NumToString(uint16_t{style.mask}), fontStyle);
        used = true;
    }
    const bool defaultSize = style.size == BaseCharacterStyle::kDefaultSize;
    if (style.faces != BaseCharacterStyle::kPlain) {
        xml.SetAttribute(kXMLEngine_face_Attribute, unistring::NumToString(style.faces), fontStyle);
    } else if (defaultSize && !used) {
        xml.DeleteChild(element, fontStyle);
        return nullptr;
    }
    if (!defaultSize) xml.SetAttribute(kXMLEngine_size_Attribute, unistring::NumToString(style.size), fontStyle);
    return fontStyle;
}

// The steps run in a fixed order: size and faces set their mask bits, then a written mask
// overrides them all, and a colour adds its bit last.
bool ObjectTransferUtility::ExtractFontStyle(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                             CharacterStyle& style) {
    if (!element) return false;
    Node* fontStyle = xml.GetNextChildByName(kXMLEngine_FontStyle_Tag, element);
    if (!fontStyle) return false;
    if (const auto size = NonEmptyAttribute(xml, kXMLEngine_size_Attribute, fontStyle)) {
        const auto points = static_cast<uint16_t>(size->StringToNum());
        // A size of 0 means "no size given": the mask bit is cleared, and the size already in the
        // style stays.
        if (points != 0) {
            style.size = points;
            style.mask |= Mask::kSize;
        } else {
            style.mask &= ~Mask::kSize;
        }
    }
    if (const auto face = NonEmptyAttribute(xml, kXMLEngine_face_Attribute, fontStyle)) {
        style.faces = static_cast<uint16_t>(face->StringToNum());
        style.mask |= Mask::kFaces;
    }
    if (const auto mask = NonEmptyAttribute(xml, kXMLEngine_mask_Attribute, fontStyle)) {
        // Assigned, not merged, so the bits set for size and faces above are lost unless the
        // document's mask has them too.
        style.mask = static_cast<uint16_t>(mask->StringToNum());
    }
    if (xml.GetNextChildByName(kXMLEngine_Color_Tag, fontStyle)) {
        style.color = ExtractColor(transfer, xml, fontStyle, kXMLEngine_Color_Tag);
        // Set after the mask is read, so a colour in the document counts even if the written mask
        // lacks its bit.
        style.mask |= Mask::kColor;
    }
    return true;
}

// The id is what the reader goes by; the name is never read back here. LocaleType::kNone is
// written as no element at all, which reads as kNone again.
Node* ObjectTransferUtility::EmbedLanguageReference(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                    LocaleType language) {
    if (!element || language == LocaleType::kNone) return nullptr;
    Node* reference = xml.AddChild(kXMLEngine_LanguageReference_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(static_cast<uint32_t>(language)), reference);
    // LocaleType::kUnicode takes a fixed word from the vocabulary. Other languages use their
    // non-localised names, so the text doesn't depend on the language of the program.
    const unistring name =
        language == LocaleType::kUnicode ? unistring(kXMLEngine_Unicode_Value) : Locale::GetNonLocalizedName(language);
    xml.SetAttribute(kXMLEngine_name_Attribute, name, reference);
    return reference;
}

LocaleType ObjectTransferUtility::ExtractLanguageReference(IObjectTransfer*, TF_XML_Results& xml, Node* element) {
    if (!element) return LocaleType::kNone;
    const Node* reference = xml.GetNextChildByName(kXMLEngine_LanguageReference_Tag, element);
    if (!reference) return LocaleType::kNone;
    const auto id = static_cast<uint32_t>(xml.GetAttribute(kXMLEngine_id_Attribute, reference).StringToNum());
    // The unsigned comparison rejects negative ids as well: -1 becomes 4294967295 and fails the
    // limit. Anything out of range reads as no language instead of an invalid enum value.
    return id < static_cast<uint32_t>(kLocaleTypeLimit) ? static_cast<LocaleType>(id) : LocaleType::kNone;
}

}  // namespace Zelto
