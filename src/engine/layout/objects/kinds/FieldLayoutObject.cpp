/*
 * Keeps what a layout stores about a shown field (its reference, repetitions, control, flags and
 * formulas) and derives from it how the field behaves. The settings are held raw, and concealment
 * is laid over them as they are read, through GetFieldFlags, GetDisplayType and GetExtendedAttrs,
 * so that ending it brings the former settings back. The definition of the field and the answer
 * whether it has a placeholder text are cached on first use, and changing the field reference
 * drops both. Serialize and Deserialize carry the settings, while WriteExtended and ReadExtended
 * carry two of them for an object without a key.
 */
#include "engine/layout/objects/kinds/FieldLayoutObject.h"

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/IndexList.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/dataentry/display/FieldDisplay.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/QuickFindRules.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/style/properties/PropertyTable.h"
#include "strings/objects.h"
#include "strings/style.h"

namespace Zelto {
namespace {

using enum FieldLayoutObject::FieldFlagValues;

/// What a concealed field shows as set, whatever is stored.
constexpr uint32_t kForcedWhenConcealed = kFieldFlagNoQuickFind | kFieldFlag2000 | kFieldFlagSelectAll;

// The input modes besides 0.
constexpr int kAutomaticInputMode = 128;
// The range includes both ends: SetInputMode keeps 130 and 135 but turns 129 and 136 into 0.
constexpr int kFirstScriptInputMode = 130;
constexpr int kLastScriptInputMode = 135;

/// The two bits of an entry mode: the high one counts 1 and the low one 2.
struct EntryBits {
    uint32_t high;
    uint32_t low;
};

// Browse mode uses 0x1000000 as high and 0x4 as low, find mode 0x2000000 and 0x10. Reading and
// writing an entry mode both take their pair from here, so they can't disagree.
constexpr EntryBits GetEntryBits(bool browse) {
    return browse ? EntryBits{kFieldFlagBrowseEntryHigh, kFieldFlagBrowseEntryLow}
                  : EntryBits{kFieldFlagFindEntryHigh, kFieldFlagFindEntryLow};
}

/// Takes away whatever would give a hint of a concealed value.
void ShowAsEntered(TLayoutObjectAttrs& attrs) {
    using Mask = ParagraphStyle::Mask;
    // Alignment, direction and digits are carried over from the object's own style; all else in
    // the new style starts from its defaults.
    const ParagraphStyle own = attrs.GetParaStyle(TFStyle::kNormal);
    ParagraphStyle plain;
    plain.justification = own.justification;
    plain.direction = own.direction;
    plain.digitSet = own.digitSet;
    // The mask names the margins, spacing and tabs as well, so that the default values of the
    // plain style go along with whatever the own style had set.
    plain.mask = own.mask | Mask::kLeftMargin | Mask::kIndent | Mask::kRightMargin | Mask::kLineSpacing |
                 Mask::kSpaceBefore | Mask::kSpaceAfter | Mask::kTabs;
    attrs.SetParaStyle(plain, TFStyle::kNormal);

    using Number = TNumericStyle;
    // The competing formats are cleared before kAsEntered is set, so that the two are not asked
    // for together.
    attrs.numberFormat.flags &= ~(Number::kPercent | Number::kBoolean | Number::kGeneral |
                                  Number::kSystemCurrencySeparators | Number::kScientific);
    attrs.numberFormat.flags |= Number::kAsEntered;
    attrs.dateFormat.format = TDateStyle::Format::kAsEntered;
    using Time = TTimeStyle;
    // The system formats give way to explicit parts; hours, minutes and seconds are all switched
    // on so that none is left out.
    attrs.timeFormat.flags &= ~(Time::kSystemShort | Time::kSystemLong);
    attrs.timeFormat.flags |= Time::kHours | Time::kMinutes | Time::kSeconds | Time::kAsEntered;
}

}  // namespace

// LayoutObject is the first base class and so is already built when the reference to it is handed
// to the second one.
FieldLayoutObject::FieldLayoutObject() : LayoutObjectExtendedAttrs(static_cast<LayoutObject&>(*this)) {}

// Defined here because the header only declares DBField, and destroying the unique_ptr to it needs
// the complete type.
FieldLayoutObject::~FieldLayoutObject() = default;

unistring FieldLayoutObject::GetTypeName() const {
    if (mFieldFlags & kFieldFlagConcealed) return Localized(StringId::kObjectConcealedEditBox);
    switch (mDisplayType) {
        case FieldDisplayType::kEditBox:
            return Localized(ShowsContainer() ? StringId::kStyledContainer : StringId::kSubObjectEditBox);
        case FieldDisplayType::kDropDownList: return Localized(StringId::kSubObjectDropDownList);
        case FieldDisplayType::kPopUpMenu: return Localized(StringId::kSubObjectPopUpMenu);
        case FieldDisplayType::kCheckboxSet: return Localized(StringId::kSubObjectCheckboxSet);
        case FieldDisplayType::kRadioButtonSet: return Localized(StringId::kSubObjectRadioButtonSet);
        case FieldDisplayType::kDropDownCalendar: return Localized(StringId::kSubObjectDropDownCalendar);
        case FieldDisplayType::kConcealedEditBox: return Localized(StringId::kObjectConcealedEditBox);
        // A selection list and stored codes that are not known end here, in line with
        // GetDisplayType, which reports unknown codes as an edit box.
        default: return Localized(StringId::kSubObjectEditBox);
    }
}

unistring FieldLayoutObject::GetObjectDisplayName() const {
    if (unistring name = GetObjectName(); !name.empty()) return name;
    const TFLayout* layout = GetLayout();
    // Without a layout there is no file user with which to look up the field's name, so the type
    // has to do.
    if (!layout) return GetTypeName();
    DBData name(layout->GetFileUser());
    GetFieldName(*layout, *this, name);
    return GetTypeName() + u" (" + name.GetAsUnistring() + u")";
}

bool FieldLayoutObject::IsWebContainer() const {
    if (!ShowsContainer() || !(GetPictFormat() & GraphicFormat::kInteractive)) return false;
    // The search accepts popovers too: when it yields a popover, or nothing, the container counts
    // as a web container, and when it yields a portal it does not.
    const LayoutObject* owner =
        GetOwningObject(TypeLayoutObjectVisitor{LayoutObjectType::kPortal, LayoutObjectType::kPopover});
    return !owner || owner->GetType() != LayoutObjectType::kPortal;
}

// The count is taken without its sign, so three repetitions side by side (-3) get three entries,
// just as three stacked ones do.
void FieldLayoutObject::SetTabOrderList(IndexList& list) const { list.resize(GetRepetitionCount(), kNoTabPosition); }

// Stored forms

std::unique_ptr<LayoutObject> FieldLayoutObject::Create() const { return std::make_unique<FieldLayoutObject>(); }

bool FieldLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!LayoutObject::Serialize(message)) return false;
    TFLayoutPB::FieldLayoutObject& stored = *message.mutable_fieldobj();
    // The raw members are written here, not the results of the getters, so that what concealment
    // overrides for display doesn't end up in storage.
    stored.set_flags(mFieldFlags);
    TFLayoutPB::FieldSpec& field = *stored.mutable_fieldspec();
    field.set_tablekey(mFieldSpec.GetTableKey().GetSerialKeyValue());
    field.set_fieldkey(mFieldSpec.GetFieldKey().GetSerialKeyValue());
    field.set_repetition(mFieldSpec.GetRepetition());
    stored.set_numofreps(mNumOfReps);
    stored.set_inputmode(mInputMode);
    stored.set_displaytype(static_cast<uint8_t>(mDisplayType));
    // No value list is expressed by leaving the key out; Deserialize then leaves its member
    // untouched.
    if (mValueListKey != KNull) stored.set_valuelistkey(mValueListKey.GetSerialKeyValue());
    if (HasKey()) {
        stored.set_keyboardtype(mKeyboardType);
        stored.set_scrollbarstyle(mScrollbarStyle);
    }
    // Puts back the fields that SaveUnknowns set aside on loading, so that loading and saving
    // doesn't lose them.
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool FieldLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!LayoutObject::Deserialize(message)) return false;
    // A message without the field part is accepted, and the members keep the values they had.
    if (!message.has_fieldobj()) return true;
    const TFLayoutPB::FieldLayoutObject& stored = message.fieldobj();
    if (stored.has_flags()) mFieldFlags = stored.flags();
    if (stored.has_fieldspec()) {
        const TFLayoutPB::FieldSpec& field = stored.fieldspec();
        // Goes through the setter so that a definition cached for an earlier reference is dropped.
        SetFieldSpec({HBAbstractKey::FromSerial(field.tablekey()), HBAbstractKey::FromSerial(field.fieldkey()),
                      static_cast<int16_t>(field.repetition())});
    }
    if (stored.has_numofreps()) mNumOfReps = static_cast<int16_t>(stored.numofreps());
    if (stored.has_inputmode()) SetInputMode(static_cast<int>(stored.inputmode()));
    // The code is taken as it is, even if not known, so that Serialize can write it back;
    // GetDisplayType does the mapping for display.
    if (stored.has_displaytype()) mDisplayType = static_cast<FieldDisplayType>(stored.displaytype());
    if (stored.has_valuelistkey()) mValueListKey.SetSerialKeyValue(stored.valuelistkey());
    // Both are assigned even when the message lacks them, so for an object without a key
    // ReadExtended has to come after this, or its values would be overwritten. A missing scroll
    // bar style counts as 1.
    mKeyboardType = static_cast<uint8_t>(stored.keyboardtype());
    mScrollbarStyle = stored.has_scrollbarstyle() ? static_cast<uint8_t>(stored.scrollbarstyle()) : 1;
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

bool FieldLayoutObject::WriteExtended(SwapOStream& out) const {
    TFLayoutPB::FieldLayoutObject stored;
    stored.set_keyboardtype(mKeyboardType);
    stored.set_scrollbarstyle(mScrollbarStyle);
    RestoreUnknowns(stored, mUnknownFields);
    return WriteSizedMessage(out, stored);
}

bool FieldLayoutObject::ReadExtended(SwapIStream& in) {
    TFLayoutPB::FieldLayoutObject stored;
    if (!ReadSizedMessage(in, stored)) return false;
    // Unlike in Deserialize, a value that is missing here leaves the member as it was.
    if (stored.has_keyboardtype()) mKeyboardType = static_cast<uint8_t>(stored.keyboardtype());
    if (stored.has_scrollbarstyle()) mScrollbarStyle = static_cast<uint8_t>(stored.scrollbarstyle());
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void FieldLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    LayoutObject::CopyImpl(source, context);
    const auto* original = source.As<FieldLayoutObject>();
    // From an object of another kind only what LayoutObject copies is taken over.
    if (!original) return;
    // Also drops the cached definition and placeholder answer, which belong to what this object
    // was before. The settings below are copied raw, including those that concealment hides.
    SetFieldSpec(original->mFieldSpec);
    mValueListKey = original->mValueListKey;
    mFieldFlags = original->mFieldFlags;
    mInputMode = original->mInputMode;
    mNumOfReps = original->mNumOfReps;
    mDisplayType = original->mDisplayType;
    mKeyboardType = original->mKeyboardType;
    mScrollbarStyle = original->mScrollbarStyle;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

bool FieldLayoutObject::Validate() const {
    // An object without a key has no data node to check and is judged by its references alone.
    if (HasKey() && !(GetKey().IsValidSerialKey() && GetDataNode().Exists())) return false;
    // Table and field must both be valid, whereas a value list is optional and fails only when its
    // key is set but invalid.
    return mFieldSpec.GetTableKey().IsValidSerialKey() && mFieldSpec.GetFieldKey().IsValidSerialKey() &&
           (mValueListKey.empty() || mValueListKey.IsValidSerialKey());
}

void FieldLayoutObject::Flush() {
    LayoutObject::Flush();
    FlushFieldCache();
}

// The definition of its field is the file's; beside it and the caches there are only keys and settings.
bool FieldLayoutObject::LetGoForRelease() {
    DropRecordCaches();
    FlushFieldCache();
    return true;
}

std::string FieldLayoutObject::DebugStrDetailed() const {
    return LayoutObject::DebugStrDetailed() + " field-flags: " + std::to_string(mFieldFlags) +
           " display-type: " + std::to_string(static_cast<int>(mDisplayType));
}

// The field

DBFieldSpec& FieldLayoutObject::SetFieldSpec() {
    // The caches go before the caller writes through the reference. A call to GetField between the
    // two would cache the definition of the old field again, and nothing would drop it afterwards.
    FlushFieldCache();
    return mFieldSpec;
}

// Built on first use, which needs a store; hence callers check HasField. The returned reference
// ends with the next FlushFieldCache, and so also with a call to SetFieldSpec, Flush or
// LetGoForRelease.
DBField& FieldLayoutObject::GetField() const {
    if (!mField) mField = std::make_unique<DBField>(GetLayoutObjectStore()->GetFileUser(), mFieldSpec);
    return *mField;
}

void FieldLayoutObject::FlushFieldCache() {
    mField.reset();
    mHasPlaceholderText.reset();
}

// Doesn't load the definition, so 0 may just mean that GetField has not been called since the last
// flush.
int FieldLayoutObject::GetMaxRepetition() const { return mField ? mField->GetMaxRepetitions() : 0; }

bool FieldLayoutObject::ShowsContainer() const {
    return HasField() && GetField().GetDataType() == DBDataType::kContainer;
}

bool FieldLayoutObject::IsContainerField(DBFileUser& file, const LayoutObject& object) {
    const auto* field = object.As<FieldLayoutObject>();
    // An object that shows no field yet, as one just placed, has no field to read.
    if (!field || field->mFieldSpec.IsEmpty()) return false;
    // Reads the definition through the given file with a temporary, so the object needs no store
    // and its cache stays as it is.
    return DBField(file, field->mFieldSpec).GetDataType() == DBDataType::kContainer;
}

// Browse mode asks for a normal field with read-write access. Find mode only needs something to
// search, so it admits calculated fields and lesser access, but neither containers nor globals. A
// calculated, non-global text field is thus false in browse mode and can be true in find mode.
bool FieldLayoutObject::DisplayAsModifiable(const DBField& field, bool findMode, bool allowed) {
    if (!allowed) return false;
    const DBFieldDefinition definition = field.GetFieldDefinition();
    if (!findMode) return definition.IsNormal() && field.GetAccessLevel() == DBAccessLevel::kReadWrite;
    return (definition.IsNormal() || definition.IsCalculated()) && !definition.IsContainer() &&
           !definition.IsGlobal() && field.GetAccessLevel() != DBAccessLevel::kNone;
}

// Changes just the sign, as from 3 to -3, and leaves the bounds alone; ApplyRepetitions is what
// resizes the object.
void FieldLayoutObject::SetVerticalReps(bool vertical) {
    mNumOfReps = static_cast<int16_t>(vertical ? GetRepetitionCount() : -GetRepetitionCount());
}

bool FieldLayoutObject::IsValidRepetition(int16_t repetition) const {
    // The sum is formed as int, so it can't overflow int16_t. With a first repetition of 3 and a
    // count of -2, 3 and 4 are valid and 5 is not.
    const int first = mFieldSpec.GetRepetition();
    return repetition >= first && repetition < first + GetRepetitionCount();
}

// The control

bool FieldLayoutObject::IsConcealedByFlag() const {
    return mDisplayType == FieldDisplayType::kEditBox && (mFieldFlags & kFieldFlagConcealed);
}

// Concealment has two stored forms, the flag on an edit box and the display type of its own, and
// both count. The flag on any other control has no effect here.
bool FieldLayoutObject::IsConcealed() const {
    return IsConcealedByFlag() || mDisplayType == FieldDisplayType::kConcealedEditBox;
}

FieldDisplayType FieldLayoutObject::GetDisplayType() const {
    if (IsConcealed()) return FieldDisplayType::kConcealedEditBox;
    // A code past the known ones, such as 9, is shown as an edit box while mDisplayType keeps the
    // 9.
    return mDisplayType < FieldDisplayType::kConcealedEditBox ? mDisplayType : FieldDisplayType::kEditBox;
}

void FieldLayoutObject::SetDisplayType(FieldDisplayType type) {
    const bool concealed = type == FieldDisplayType::kConcealedEditBox;
    // Concealment is written in the form with the flag. Choosing any other type clears the flag,
    // so concealment doesn't return when the object becomes an edit box again.
    mDisplayType = concealed ? FieldDisplayType::kEditBox : type;
    mFieldFlags = WithBits(mFieldFlags, kFieldFlagConcealed, concealed);
    RefreshStyleType(true);
    mHasPlaceholderText.reset();
    // Comes last so that observers find the type, the flag and the style already changed.
    PostObjectChangeNotification();
}

bool FieldLayoutObject::HasIcon() const {
    const bool wanted = mFieldFlags & kFieldFlagShowIcon;
    // A pop-up menu without kFieldFlagIconChoice has made no choice and shows its icon. Flags of 0
    // give an icon, 0x80000 gives none, and 0x80400 gives one again.
    if (mDisplayType == FieldDisplayType::kPopUpMenu) return wanted || !(mFieldFlags & kFieldFlagIconChoice);
    return wanted &&
           (mDisplayType == FieldDisplayType::kDropDownList || mDisplayType == FieldDisplayType::kDropDownCalendar);
}

uint32_t FieldLayoutObject::GetFieldFlags() const {
    // Stored flags of 0x200800, concealed with auto-complete, are reported as 0x20A002:
    // auto-complete is masked out and the three forced bits are added.
    return IsConcealedByFlag() ? (mFieldFlags & ~kFieldFlagAutoComplete) | kForcedWhenConcealed : mFieldFlags;
}

void FieldLayoutObject::SetFieldFlags(uint32_t flags) {
    // What concealment overrides is kept for when it ends.
    if (IsConcealedByFlag()) {
        // SetFieldFlag passes in what GetFieldFlags reported, so the forced bits must not be
        // stored as if they had been chosen. With 0x200800 stored, writing back 0x20A002 gives
        // 0x200800 again.
        flags = (flags & ~kForcedWhenConcealed) | (mFieldFlags & (kForcedWhenConcealed | kFieldFlagAutoComplete));
    }
    mFieldFlags = flags;
}

FieldLayoutObject::FieldEntryFlagValues FieldLayoutObject::GetFieldEntryMode(bool browse) const {
    const EntryBits bits = GetEntryBits(browse);
    // The sum is the number of the enumerator: the high bit alone gives 1, kSelectOnly, the low
    // bit alone 2, kNoEntry, and both give 3, kByCalculation.
    return static_cast<FieldEntryFlagValues>((mFieldFlags & bits.high ? 1 : 0) + (mFieldFlags & bits.low ? 2 : 0));
}

void FieldLayoutObject::SetFieldEntryMode(FieldEntryFlagValues mode, bool browse) {
    using enum FieldEntryFlagValues;
    const EntryBits bits = GetEntryBits(browse);
    // Both bits are written for each mode, so nothing of the previous one remains; kEdit clears
    // the two. The bits of the other mode, browse or find, are not touched.
    mFieldFlags = WithBits(mFieldFlags, bits.high, mode == kSelectOnly || mode == kByCalculation);
    mFieldFlags = WithBits(mFieldFlags, bits.low, mode == kNoEntry || mode == kByCalculation);
}

void FieldLayoutObject::SetInputMode(int mode) {
    const bool known = mode == kAutomaticInputMode || (mode >= kFirstScriptInputMode && mode <= kLastScriptInputMode);
    mInputMode = known ? mode : 0;
}

bool FieldLayoutObject::GetExtendedAttrs(TLayoutObjectAttrs& attrs) const {
    if (!LayoutObjectExtendedAttrs::GetExtendedAttrs(attrs)) return false;
    // Only the caller's attributes are altered, so the formats stored with the object survive
    // concealment.
    if (IsConcealed()) ShowAsEntered(attrs);
    return true;
}

uint16_t FieldLayoutObject::GetPictFormat() const { return GetBaseExtendedAttrs().graphicFormat; }

void FieldLayoutObject::SetPictFormat(uint16_t format) {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    // Without a store the call does nothing and reports nothing.
    if (!store) return;
    TLayoutBaseObjectAttrs attrs = GetBaseExtendedAttrs();
    // The whole set of attributes is written back below, so unreadable ones are first replaced by
    // the defaults for the store's locale.
    if (attrs.attributeState == TLayoutBaseObjectAttrs::kUnreadable) attrs.SetDefaults(store->GetLocale());
    attrs.graphicFormat = format;
    SetBaseExtendedAttrs(attrs);
}

void FieldLayoutObject::GetApplicableStates(std::vector<const TFStyle::State*>& states) {
    // Assigns the list, so whatever the vector held before is gone.
    states = {&TFStyle::kNormal, &TFStyle::kHover, &TFStyle::kFocus, &TFStyle::kPressed};
}

void FieldLayoutObject::ClearPositionPropertiesFromStyle(BaseStyle& target, const TFStyle::Component& component) const {
    const TFStyle::Property* const properties[] = {&TFStyle::kPosition, &TFStyle::kTop, &TFStyle::kRight,
                                                   &TFStyle::kBottom, &TFStyle::kLeft};
    std::vector<const TFStyle::State*> states;
    GetApplicableStates(states);
    for (const TFStyle::State* state : states) {
        for (const TFStyle::Property* property : properties) {
            // Tested for each state on its own: a position set only for the normal state is still
            // cleared from the target for hover, focus and pressed.
            if (!GetStyle().IsSet(component, *state, *property)) target.Clear(component, *state, *property);
        }
    }
}

// Quick find

bool FieldLayoutObject::IsAllowedForQuickFind() const {
    const TFLayout* layout = GetLayout();
    return layout && !IsConcealed() && IsFieldAllowedForQuickFind(*layout, mFieldSpec);
}

bool FieldLayoutObject::IsFastForQuickFind() const {
    // The first test also establishes that there is a layout, so the order matters for the
    // dereference after it.
    return IsAllowedForQuickFind() && IsFieldFastForQuickFind(*GetLayout(), mFieldSpec);
}

bool FieldLayoutObject::IsEnabledForQuickFind() const {
    // HasFieldFlag sees the flags as reported, in which a concealed field has this bit set.
    return !HasFieldFlag(kFieldFlagNoQuickFind) && IsAllowedForQuickFind();
}

void FieldLayoutObject::EnableQuickFind(bool enable) {
    // The flag has the opposite sense, so enabling clears it. A field that is not allowed keeps
    // its flag as it was.
    if (IsAllowedForQuickFind()) SetFieldFlag(kFieldFlagNoQuickFind, !enable);
}

void FieldLayoutObject::ResetQuickFindToDefault() { SetFieldFlag(kFieldFlagNoQuickFind, false); }

// Formulas

bool FieldLayoutObject::IsPlaceholderTextApplicable() const {
    return mDisplayType != FieldDisplayType::kCheckboxSet && mDisplayType != FieldDisplayType::kRadioButtonSet;
}

bool FieldLayoutObject::HasPlaceholderText() const {
    // Control type and key are tested on each call and stay outside the cache, which holds only
    // whether the record exists.
    if (!IsPlaceholderTextApplicable() || !HasKey()) return false;
    if (!mHasPlaceholderText) mHasPlaceholderText = HasRecord(KPlaceholderText);
    return *mHasPlaceholderText;
}

void FieldLayoutObject::SetPlaceholderTextInFindMode(bool show) { SetFieldFlag(kFieldFlagNoFindPlaceholder, !show); }

LayoutObject::Formula FieldLayoutObject::GetPlaceholderTextCalc() const {
    return HasPlaceholderText() ? GetFormula(KPlaceholderText) : nullptr;
}

Error FieldLayoutObject::GetPlaceholderTextCalcText(Text& text) const {
    // With no applicable placeholder the caller's text is reset, so it doesn't keep earlier
    // content.
    return HasPlaceholderText() ? GetFormulaText(KPlaceholderText, text) : text.Reset();
}

Error FieldLayoutObject::SetPlaceholderTextCalcText(const Text& text) {
    mHasPlaceholderText.reset();
    const Error error = SetFormulaText(KPlaceholderText, text);
    // The flag follows what is stored now, even if setting the text returned an error. When no
    // placeholder is left, it keeps its last value.
    if (HasPlaceholderText()) SetFieldFlag(kFieldFlagPlaceholderConstant, !HasVariableFormula(KPlaceholderText));
    return error;
}

// Tells only whether the record exists and does not look at the entry mode; a calculation can be
// there while the mode is not kByCalculation.
bool FieldLayoutObject::HasFieldEntryCalc() const { return HasRecord(KFieldEntryCalc); }
LayoutObject::Formula FieldLayoutObject::GetFieldEntryCalc() const { return GetFormula(KFieldEntryCalc); }
Error FieldLayoutObject::GetFieldEntryCalcText(Text& text) const { return GetFormulaText(KFieldEntryCalc, text); }
Error FieldLayoutObject::SetFieldEntryCalcText(const Text& text) { return SetFormulaText(KFieldEntryCalc, text); }

}  // namespace Zelto
