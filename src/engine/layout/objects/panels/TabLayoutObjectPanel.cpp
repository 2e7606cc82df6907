/*
 * Implements the panel of a tab control, above all its label, which is either a stored value or
 * the result of a formula. SetPanelCalcText keeps formula, flags and stored value consistent, and
 * the other methods read the flags to decide which source to use. The flags say whether there is a
 * formula and whether it is more than a text constant. Loading, saving and copying carry the tab's
 * position and width along, while the default panel and the extended attributes belong to the
 * control and are reached through the parent.
 */
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "strings/objects.h"

namespace Zelto {
namespace {

constexpr char16_t kQuote = u'"';

// Strips the quotes only when both ends have one: `"Sales"` gives Sales, while `Sales"` stays as
// it is.
Text Unquoted(const Text& text) {
    if (!text.view().starts_with(kQuote) || !text.view().ends_with(kQuote)) return text;
    // A lone quote both starts and ends the text, so the length is checked before two characters
    // are taken off. Both `"` and `""` give an empty text.
    return text.size() > 2 ? text.GetRange(1, text.size() - 2) : Text();
}

}  // namespace

TabLayoutObject::Panel::Panel() : ExtendedData(static_cast<LayoutObject&>(*this)) {}

// Tries the object's own name, then a general wording for a label that varies, then the label
// text, and last the type name, so that a panel with an empty label still has something to show.
unistring TabLayoutObject::Panel::GetObjectDisplayName() const {
    if (unistring name = GetObjectName(); !name.empty()) return name;
    if (HasPanelCalc() && !IsPanelTextConstant()) return Localized(StringId::kObjectCalculatedLabel);
    Text label(GetQuotedText(false));
    if (HasPanelCalc()) GetPanelCalcText(label);
    return label.empty() ? GetTypeName() : label.GetString();
}

// Refuses null and a tab panel placed directly inside another.
bool TabLayoutObject::Panel::CanAdd(const LayoutObject* object) const {
    return object && object->GetType() != LayoutObjectType::kTabPanel;
}

std::unique_ptr<LayoutObject> TabLayoutObject::Panel::Create() const { return std::make_unique<Panel>(); }

bool TabLayoutObject::Panel::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!ContainerLayoutObject::Serialize(message)) return false;
    TFLayoutPB::TabPanelLayoutObject& stored = *message.mutable_tabpanelobj();
    stored.set_flags(mPanelFlags);
    stored.set_tableftedge(mTabLeftEdge);
    stored.set_tabwidth(mTabWidth);
    // The text flags live in a base class, so they are stored explicitly. The reached edges are
    // left out, since each layout sets them anew.
    stored.set_textflags(GetTextFlags());
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool TabLayoutObject::Panel::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!ContainerLayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::TabPanelLayoutObject& stored = message.tabpanelobj();
    // Fields absent from the message leave the present values alone, and wider stored numbers are
    // cut to 16 bits.
    if (stored.has_flags()) mPanelFlags = static_cast<uint16_t>(stored.flags());
    if (stored.has_tableftedge()) mTabLeftEdge = static_cast<int16_t>(stored.tableftedge());
    if (stored.has_tabwidth()) mTabWidth = static_cast<int16_t>(stored.tabwidth());
    if (stored.has_textflags()) SetTextFlags(static_cast<uint16_t>(stored.textflags()));
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void TabLayoutObject::Panel::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    ContainerLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<Panel>();
    if (!original) return;
    mTabLeftEdge = original->mTabLeftEdge;
    mTabWidth = original->mTabWidth;
    mPanelFlags = original->mPanelFlags;
    SetTextFlags(original->GetTextFlags());
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

std::string TabLayoutObject::Panel::DebugStrDetailed() const {
    return ContainerLayoutObject::DebugStrDetailed() + " HasPanelCalc: " + std::to_string(HasPanelCalc()) +
           " IsPanelTextConstant: " + std::to_string(IsPanelTextConstant());
}

TabLayoutObject* TabLayoutObject::Panel::GetTabControl() const { return dynamic_cast<TabLayoutObject*>(GetParent()); }

TabLayoutObject::Panel* TabLayoutObject::Panel::GetNextPanel() const {
    // The base search returns the general panel type. The cast narrows it, and turns a panel of
    // another kind into null.
    return dynamic_cast<Panel*>(PanelContainerLayoutObject::Panel::GetNextPanel());
}

TabLayoutObject::Panel* TabLayoutObject::Panel::GetPreviousPanel() const {
    return dynamic_cast<Panel*>(PanelContainerLayoutObject::Panel::GetPreviousPanel());
}

void TabLayoutObject::Panel::MakePanelDefault() {
    // Changes only the default key. The visible panel changes with it only while none has been
    // chosen explicitly.
    if (TabLayoutObject* control = GetTabControl()) control->SetDefaultPanel(*this);
}

bool TabLayoutObject::Panel::GetExtendedAttrs(TLayoutObjectAttrs& attrs) const {
    const TabLayoutObject* control = GetTabControl();
    // False when the panel is in no tab control.
    return control && control->GetExtendedAttrs(attrs);
}

void TabLayoutObject::Panel::SetExtendedAttrs(TLayoutObjectAttrs& attrs) {
    if (TabLayoutObject* control = GetTabControl()) control->SetExtendedAttrs(attrs);
}

LayoutObject::Formula TabLayoutObject::Panel::GetPanelCalc() const {
    return HasPanelCalc() ? GetFormula(KLabelCalc) : nullptr;
}

Error TabLayoutObject::Panel::GetPanelCalcText(Text& text) const {
    // Both the flag and the record are needed; if either is lacking, the label is used.
    if (HasPanelCalc() && HasRecord(KLabelCalc)) return GetFormulaText(KLabelCalc, text);
    DBData label;
    LoadData(label);
    // The quotes give the label the form of a text constant, which SetPanelCalcText can take back:
    // Sales becomes `"Sales"`, and Unquoted removes the quotes again.
    text = Text(unistring(1, kQuote));
    text += label.GetAsText();
    text += kQuote;
    return {};
}

Error TabLayoutObject::Panel::SetPanelCalcText(const Text& text) {
    // A formula that does not parse leaves the stored one, and so the label too.
    if (Error error = SetFormulaText(KLabelCalc, text)) return error;
    // Asked after the formula has been stored, because the answer concerns the stored one. The
    // flags then follow from it: a text constant leaves 0x1 of these two bits and a variable
    // formula 0x3.
    const bool variable = HasVariableFormula(KLabelCalc);
    mPanelFlags = WithBits(mPanelFlags, kPanelFlagLabelCalc, HasRecord(KLabelCalc));
    mPanelFlags = WithBits(mPanelFlags, kPanelFlagDynamicLabel, variable);
    // Without a formula record the stored label is not touched.
    if (HasPanelCalc()) {
        DBData label;
        // For a variable formula the value stays empty and is saved that way, so no earlier
        // constant lingers as the label.
        if (!variable) label.SetAsText(Unquoted(text), GetLayoutObjectStore()->GetFileUser());
        SaveData(label);
    }
    // Sent last, so that whoever reacts finds formula, flags and label already in agreement.
    PostObjectChangeNotification();
    return {};
}

void TabLayoutObject::Panel::SetReachedEdges(bool left, bool right) {
    mReachesLeftEdge = left;
    mReachesRightEdge = right;
}

}  // namespace Zelto
