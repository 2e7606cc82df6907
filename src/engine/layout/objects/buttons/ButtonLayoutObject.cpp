/*
 * Implements what both kinds of button share: the displayed name, the label formula, copying, and
 * the counted references to the icon's picture. The label formula is kept under KLabelCalc, and
 * setting its text also refreshes kButtonFlagDynamicLabel, which the displayed name depends on.
 * Clone and UpdateLibraryKey acquire a reference for a picture, while SetLibraryKey and CopyImpl
 * change the key without counting.
 */
#include "engine/layout/objects/buttons/ButtonLayoutObject.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/resource/DBResource.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/interfaces/PictureReferences.h"
#include "strings/objects.h"

namespace Zelto {

ButtonLayoutObject::ButtonLayoutObject()
    : ExtendedData(static_cast<LayoutObject&>(*this)), LayoutObjectExtendedAttrs(static_cast<LayoutObject&>(*this)) {
    SetFlag(ObjectFlag::kTabOrderOmitted, true);
}

bool ButtonLayoutObject::IsSegment() const { return GetParent() && GetParent()->IsSegmentedBar(); }

unistring ButtonLayoutObject::GetObjectDisplayName() const {
    if (unistring name = GetObjectName(); !name.empty()) return name;
    if (unistring label = GetQuotedText(HasTextFlag(kTextFlagHasSymbols)); !label.empty()) return label;
    // Stays empty unless the button shows its formula, so a button with no name, quoted text or
    // shown formula ends up with its type name.
    Text formula;
    if (HasButtonFlag(kButtonFlagLabelCalc)) {
        if (HasButtonFlag(kButtonFlagDynamicLabel)) return Localized(StringId::kObjectCalculatedLabel);
        GetLabelCalcText(formula);
    }
    return formula.empty() ? GetTypeName() : formula.GetString();
}

bool ButtonLayoutObject::Validate() const { return mLibraryKey.empty() || mLibraryKey.IsValidSerialKey(); }

LayoutObject* ButtonLayoutObject::Clone(LayoutObjectStore* destination) const {
    AcquirePicture(GetCountingLayout(destination), mLibraryKey);
    return LayoutObject::Clone(destination);
}

void ButtonLayoutObject::CopyButtonData(const LayoutObjectStore* sourceStore, const LayoutObject& source,
                                        LayoutObjectStore* destinationStore) {
    // The qualified call does not reach the override of a derived class, so the popover key or the
    // script step of this button stays as it is.
    ButtonLayoutObject::CopyImpl(source, {sourceStore, destinationStore, false});
}

void ButtonLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    LayoutObject::CopyImpl(source, context);
    const auto* original = source.As<ButtonLayoutObject>();
    // A source of another kind has given its general attributes by now, and the button fields keep
    // their values.
    if (!original) return;
    mButtonFlags = original->mButtonFlags;
    SetTextFlags(original->GetTextFlags());
    mLibraryKey = original->mLibraryKey;
    mIconSize = original->mIconSize;
    mDisplayType = original->mDisplayType;
    mReleaseRecorded = original->mReleaseRecorded;
    // Unknown fields mean something only in the message of their own kind.
    if (original->GetType() == GetType()) CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

void ButtonLayoutObject::PrepareForDelete() {
    ReleasePictureOnce(GetLayoutObjectStore(), mLibraryKey, mReleaseRecorded);
}

void ButtonLayoutObject::SaveData(const DBData& data) {
    ExtendedData::SaveData(data);
    StoreLayoutCalculations(data);
    PostObjectChangeNotification();
}

LayoutObject::Formula ButtonLayoutObject::GetLabelCalc() const { return GetFormula(KLabelCalc); }
RefCountedObjPtr<const DBCalc> ButtonLayoutObject::GetLabelCalcTree() const { return GetFormulaTree(KLabelCalc); }
Error ButtonLayoutObject::GetLabelCalcText(Text& text) const { return GetFormulaText(KLabelCalc, text); }

Error ButtonLayoutObject::SetLabelCalcText(const Text& text) {
    const Error error = SetFormulaText(KLabelCalc, text);
    // This has to follow SetFormulaText, or the flag would describe the previous formula. It is
    // refreshed even when an error is returned.
    SetButtonFlag(kButtonFlagDynamicLabel, HasVariableFormula(KLabelCalc));
    PostObjectChangeNotification();
    return error;
}

void ButtonLayoutObject::UpdateLibraryKey(const HBAbstractKey& key) {
    if (key == mLibraryKey) return;
    if (TFLayout* layout = GetLayout()) {
        // The old key is still needed here, so mLibraryKey is assigned last. Without a layout the
        // key changes and nothing is counted.
        layout->PutInDeferredBin(mLibraryKey, false);
        AcquirePicture(layout, key);
    }
    mLibraryKey = key;
}

}  // namespace Zelto
