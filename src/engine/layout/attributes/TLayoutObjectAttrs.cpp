/*
 * Joins an object's stored attributes with its style. Text and paragraph changes go through two
 * setters that write to the style of the object itself and mark it changed, while assigning plain
 * attributes starts over with an empty style and no mark. Init goes through both setters, so a
 * freshly initialised bag counts as changed.
 */
#include "engine/layout/attributes/TLayoutObjectAttrs.h"

#include "datacore/file/DBFileUser.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/properties/PropertyTable.h"

namespace Zelto {

using TFStyle::kNormal;
using TFStyle::kSelf;

TLayoutObjectAttrs::TLayoutObjectAttrs(const LayoutObject* object) {
    if (object) style = object->GetStyle();
}

TLayoutObjectAttrs& TLayoutObjectAttrs::operator=(const TLayoutBaseObjectAttrs& base) {
    // The base operator copies just the stored attributes; without the two lines after it, the old
    // style would stay beside the new attributes.
    TLayoutBaseObjectAttrs::operator=(base);
    style = ObjectStyle();
    styleChanged = false;
    return *this;
}

void TLayoutObjectAttrs::Init(const DBFileUser& file, int fontID, int fontSize) {
    Init(file, file.GetLocale(), fontID, fontSize);
}

void TLayoutObjectAttrs::Init(const DBFileUser& /*file*/, const Locale& locale, int fontID, int fontSize) {
    SetTextStyle(CharacterStyle(static_cast<FontID>(fontID), static_cast<uint16_t>(fontSize), CharacterStyle::kPlain,
                                CharacterStyle::kColor_Black),
                 kNormal);
    ParagraphStyle paragraph;
    paragraph.mask = ParagraphStyle::Mask::kAll;
    SetParaStyle(paragraph, kNormal);
    SetDefaults(locale);

    // These calls go straight to the style and leave styleChanged alone; the setters above have
    // set it by now.
    style.SetLineStyle(kSelf, kNormal, TFStyle::BorderStyleValue::kSolid);
    style.SetLineColor(kSelf, kNormal, TFStyle::kBlackColor);
    style.SetLineWidth(kSelf, kNormal, TFStyle::Length::Points(1));
    style.SetValue(kSelf, kNormal, TFStyle::kBackgroundColor, TFStyle::kWhiteColor);
}

CharacterStyle TLayoutObjectAttrs::GetTextStyle(const TFStyle::State& state) const {
    return style.GetCharacterStyle(kSelf, state);
}

void TLayoutObjectAttrs::SetTextStyle(const CharacterStyle& text, const TFStyle::State& state, bool alwaysSetSize) {
    style.SetFromCharacterStyle(text, kSelf, state, alwaysSetSize);
    styleChanged = true;
}

ParagraphStyle TLayoutObjectAttrs::GetParaStyle(const TFStyle::State& state) const {
    return style.GetParagraphStyle(kSelf, state);
}

void TLayoutObjectAttrs::SetParaStyle(const ParagraphStyle& paragraph, const TFStyle::State& state) {
    style.SetFromParagraphStyle(paragraph, kSelf, state);
    styleChanged = true;
}

}  // namespace Zelto
