/*
 * Handles text blocks whose content is loaded from and saved to the store, while the object itself
 * keeps flags and unknown stored fields. The quick find methods walk the merge fields in the text
 * with FieldSpecIterator and combine the result with a flag by which the user's choice is kept.
 * CalcTextFrame stands apart from this: it works from a style and attributes alone and needs no
 * text object.
 */
#include "engine/layout/objects/kinds/TextLayoutObject.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/HBPosition.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/interfaces/QuickFindRules.h"
#include "engine/layout/symbols/TFTextSymbolScanner.h"
#include "engine/style/properties/PropertyTable.h"
#include "strings/style.h"

namespace Zelto {

TextLayoutObject::FieldSpecIterator::FieldSpecIterator(const TextLayoutObject& object) : mObject(object) {}

// Defined here because the header only declares the scanner's class, and destroying the unique_ptr
// needs the full type.
TextLayoutObject::FieldSpecIterator::~FieldSpecIterator() = default;

// The first call loads the text and makes the scanner; later calls go on from where the last one
// stopped. Returns false at the end, and at once for a text without the symbols flag, which then
// isn't even loaded.
bool TextLayoutObject::FieldSpecIterator::GetNextField(DBFieldSpec& field) {
    if (!mObject.HasTextFlag(kTextFlagHasSymbols)) return false;
    if (!mScanner) {
        mText = std::make_unique<DBData>();
        mObject.LoadData(*mText);
        mScanner = std::make_unique<TFTextSymbolScanner>(mText->GetWritableText());
    }
    while (mScanner->GetNextSymbolType(TFTextSymbolScanner::SymbolType::kMergeFieldKey)) {
        // A merge field that yields no field spec is skipped, and the scan goes on with the next
        // one.
        if (mScanner->GetTokenizedMergeFieldSpec(field)) return true;
    }
    return false;
}

// LayoutObject is the first base and so is already constructed when the other two get a reference
// to it.
TextLayoutObject::TextLayoutObject()
    : LayoutObjectExtendedAttrs(static_cast<LayoutObject&>(*this)), ExtendedData(static_cast<LayoutObject&>(*this)) {}

unistring TextLayoutObject::GetTypeName() const { return Localized(StringId::kSubObjectText); }

unistring TextLayoutObject::GetObjectDisplayName() const {
    if (unistring name = GetObjectName(); !name.empty()) return name;
    const unistring text = GetQuotedText(HasTextFlag(kTextFlagHasSymbols));
    // Line breaks, tabs and the like become single spaces, so that the name fits on one line:
    // "Name:", a tab and "Ann" give "Name: Ann".
    return text.empty() ? GetTypeName() : unistring::Join(text.Tokenize(u"\t\n\v\r "), u" ");
}

std::unique_ptr<LayoutObject> TextLayoutObject::Create() const { return std::make_unique<TextLayoutObject>(); }

bool TextLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!LayoutObject::Serialize(message)) return false;
    TFLayoutPB::TextLayoutObject& stored = *message.mutable_textobj();
    stored.set_flags(GetTextFlags());
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool TextLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!LayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::TextLayoutObject& stored = message.textobj();
    if (stored.has_flags()) SetTextFlags(static_cast<uint16_t>(stored.flags()));
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void TextLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    LayoutObject::CopyImpl(source, context);
    const auto* original = source.As<TextLayoutObject>();
    if (!original) return;
    SetTextFlags(original->GetTextFlags());
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

// An object without a key passes, as it has no record to check. With one, the key must be a valid
// serial key and its node must exist.
bool TextLayoutObject::Validate() const { return !HasKey() || (GetKey().IsValidSerialKey() && GetDataNode().Exists()); }

// Its text and the like are records of the store; beside the caches it holds only settings.
bool TextLayoutObject::LetGoForRelease() {
    DropRecordCaches();
    return true;
}

std::string TextLayoutObject::DebugStrDetailed() const {
    return LayoutObject::DebugStrDetailed() + " text-flags: " + std::to_string(GetTextFlags());
}

void TextLayoutObject::SaveData(const DBData& data) {
    ExtendedData::SaveData(data);
    StoreLayoutCalculations(data);
    // Posted last, when both the text and its calculations have been stored.
    PostObjectChangeNotification();
}

// One allowed field is enough. Without a layout the loop ends before the first field, and the
// answer is false.
bool TextLayoutObject::IsAllowedForQuickFind() const {
    const TFLayout* layout = GetLayout();
    FieldSpecIterator fields(*this);
    for (DBFieldSpec field; layout && fields.GetNextField(field);) {
        if (IsFieldAllowedForQuickFind(*layout, field)) return true;
    }
    return false;
}

bool TextLayoutObject::IsFastForQuickFind() const {
    // Needed for more than speed: it makes sure that there is a layout to dereference below, and
    // that a text without merge fields doesn't count as fast because the loop finds nothing to
    // object to.
    if (!IsAllowedForQuickFind()) return false;
    FieldSpecIterator fields(*this);
    for (DBFieldSpec field; fields.GetNextField(field);) {
        // Unlike the check for being allowed, a single slow field decides against the whole text.
        if (!IsFieldFastForQuickFind(*GetLayout(), field)) return false;
    }
    return true;
}

bool TextLayoutObject::IsEnabledForQuickFind() const {
    return !HasTextFlag(kTextFlagNoQuickFind) && IsAllowedForQuickFind();
}

void TextLayoutObject::EnableQuickFind(bool enable) {
    // The flag is stored as a refusal, so a clear bit means enabled. A text that isn't allowed
    // keeps its flag unchanged.
    if (IsAllowedForQuickFind()) SetTextFlag(kTextFlagNoQuickFind, !enable);
}

void TextLayoutObject::ResetQuickFindToDefault() { SetTextFlag(kTextFlagNoQuickFind, false); }

void TextLayoutObject::CalcTextFrame(const ObjectStyle& style, const TLayoutObjectAttrs& attrs, bool inward,
                                     CoordRect& rect, CoordRect* insets) {
    using namespace TFStyle;
    const Coord line = style.GetLineWidth(kSelf, kNormal);
    // A missing or transparent border still takes one unit, so the text never starts right at the
    // edge.
    Coord border = line.IsZero() || style.IsBorderTransparent(kSelf, kNormal) ? Coord::kOne : line;
    Coord shadow;
    const bool centered = attrs.GetParaStyle(kNormal).justification == ParagraphStyle::Justification::kCenter ||
                          style.GetValue(kSelf, kNormal, kTextVerticalAlign) == TextVerticalAlignValue::kCenter;
    // Centered text, across or down, ignores the effect, so the frame stays even on opposite
    // sides.
    const FillEffectValue effect = centered ? FillEffectValue::kNone : style.GetValue(kSelf, kNormal, kFillEffect);
    // Embossing and engraving add the line's width once more: a line of 2 gives a border of 4.
    if (effect == FillEffectValue::kEmbossed || effect == FillEffectValue::kEngraved) border += line;
    if (effect == FillEffectValue::kDropShadow) shadow = line;

    const Coord direction = inward ? 1 : -1;
    // With a line of 2 and a drop shadow, moving in takes 2 off two sides and 4 off the two that
    // also hold the shadow. Moving out uses the same amounts negated, while the insets stay
    // positive either way.
    rect.Inset(direction * border, direction * border, direction * (border + shadow), direction * (border + shadow));
    if (insets) *insets = {border, border, shadow, shadow};
}

}  // namespace Zelto
