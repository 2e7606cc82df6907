/*
 * Writes tab controls and their panels as XML and reads them back. A control's writer hands its
 * panels to WriteObjectList, and a panel's writer does the same with the objects on it, so the XML
 * nests as the layout does. The default and visible panels travel as positions among the control's
 * members, so the reader has to add the panels before it can turn those positions into keys. Flags
 * travel as whole numbers in an options element, and both readers apply them before the values
 * that may alter them.
 */
#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/LayoutTransferVisitors.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayoutsKinds.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

constexpr std::u16string_view kTabPanelSuffix = u"TabPanel";
/// The bits of a tab control's flags that say how wide its tabs are, and where they begin.
constexpr uint16_t kTabWidthRuleMask = TabLayoutObject::kTabFlagWidthRuleMask;
// The rule sits in the four bits above the lowest four. Flags of 0x0125 shift down to 0x12, and
// the value mask leaves 2; the reader turns a 2 back into 0x0020.
constexpr int kTabWidthRuleShift = 4;
constexpr uint16_t kTabWidthRuleValueMask = 0xF;
/// The index of a panel that a control lacks; readers take it for none.
constexpr int64_t kNoPanelIndex = -1;

/// The position of a panel among the members of its control, or kNoPanelIndex.
int64_t PanelIndex(const LayoutObject* panel) {
    // A null pointer and an object that is not a panel both end as null here, so either gives
    // kNoPanelIndex.
    const auto* member = panel ? dynamic_cast<const PanelContainerLayoutObject::Panel*>(panel) : nullptr;
    return member ? member->GetPanelIndex() : kNoPanelIndex;
}

/// The member at the position that the attribute gives; null for one that names no member.
LayoutObject* MemberAt(TF_XML_Results& xml, const Node* element, std::u16string_view attribute,
                       const ContainerLayoutObject& control) {
    // With three members, 0 to 2 name one, while 3 and the writer's -1 give null. The sign is
    // tested before the cast, because a negative number turned into size_t becomes a very large
    // one.
    const int64_t index = xml.GetAttribute(attribute, element).StringToNum();
    if (index < 0 || static_cast<size_t>(index) >= control.Size()) return nullptr;
    return control.At(static_cast<size_t>(index));
}

}  // namespace

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_TabControl(TF_XML_Results& xml, TF_XML_Result* element,
                                                                     LayoutObject* object, TFLayout& layout) {
    return WriteKind<TabLayoutObject>(
        xml, element, object, layout, kXMLEngine_TabControl_Tag, [&](TabLayoutObject* control, Node* controlElement) {
            // The visitor stays at the panels themselves: the objects on a panel are listed by
            // that panel's own writer, and going deeper here would list them twice.
            TabPanelLayoutObjectVisitor panels;
            panels.mVisitChildren = false;
            WriteObjectList(xml, controlElement, OwnMembers(*control, panels), layout);
            const uint16_t flags = control->GetTabFlags();
            // The rule goes out twice, as this attribute and inside the full flags below; on
            // reading, this attribute wins.
            xml.SetAttribute(kXMLEngine_Location_Tag,
                             unistring::NumToString((flags >> kTabWidthRuleShift) & kTabWidthRuleValueMask),
                             controlElement);
            xml.SetAttribute(kXMLEngine_modifier_Attribute, unistring::NumToString(control->GetTabWidthModifier()),
                             controlElement);
            xml.SetAttribute(kXMLEngine_height_Attribute, unistring::NumToString(control->GetTabHeight()),
                             controlElement);
            // A control without the panel that it names says so with an index that no panel has.
            const LayoutObjectStore* store = control->GetLayoutObjectStore();
            // The visible panel is known by its key and needs a lookup, while the default panel
            // comes as an object. PanelIndex turns a missing store or a failed lookup into -1.
            const LayoutObject* visible = store ? store->Get(control->GetVisiblePanelKey()) : nullptr;
            xml.SetAttribute(kXMLEngine_visible_Attribute, unistring::NumToString(PanelIndex(visible)), controlElement);
            xml.SetAttribute(kXMLEngine_default_Attribute,
                             unistring::NumToString(PanelIndex(control->GetDefaultPanel())), controlElement);
            xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(flags), controlElement);
        });
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_TabPanel(TF_XML_Results& xml, TF_XML_Result* element,
                                                                   LayoutObject* object, TFLayout& layout) {
    return WriteKind<TabLayoutObject::Panel>(
        xml, element, object, layout, kXMLEngine_TabPanel_Tag, [&](TabLayoutObject::Panel* panel, Node* panelElement) {
            xml.SetAttribute(kXMLEngine_absolute_Attribute, unistring::NumToString(panel->GetTabLeftEdge()),
                             panelElement);
            xml.SetAttribute(kXMLEngine_size_Attribute, unistring::NumToString(panel->GetTabWidth()), panelElement);
            TabPanelChildrenLayoutObjectVisitor children;
            children.mVisitChildren = false;
            WriteObjectList(xml, panelElement, panel->GetCanonicalFilteredList(children), layout);
            // A nonzero result means that there is no label to use. No calculation is written
            // then, and the reader leaves the panel's label alone.
            if (Text label; !panel->GetPanelCalcText(label)) {
                ObjectTransferUtility::EmbedCalculation(this, xml, panelElement, label, KUnknown, layout.GetFileUser(),
                                                        kXMLEngine_Calculation_Tag,
                                                        CalculationName(*panel, kTabPanelSuffix));
            }
            xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(panel->GetPanelFlags()), panelElement);
        });
}

// The steps build on each other: the flags, the width rule over them, the panels, then the default
// and visible panel. Without a control element these stay as BeginKindRead left them, while the
// style and the shared sections are still read.
LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_TabControl(TF_XML_Results& xml, TF_XML_Result* element,
                                                                      LayoutPart* part,
                                                                      ContainerLayoutObject* container,
                                                                      TFLayout& layout) {
    // BeginKindRead sets this through the reference. It is counted at the end, so a read that
    // stops for want of an object counts nothing.
    bool replaced = false;
    auto* control = BeginKindRead<TabLayoutObject>(xml, element, container, replaced);
    if (!control) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *control);
    ReadSharedSections(xml, element, *control, file, true);
    if (Node* controlElement = xml.GetNextChildByName(kXMLEngine_TabControl_Tag, element)) {
        if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, controlElement)) {
            control->SetTabFlags(static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
        }
        control->SetTabHeight(
            static_cast<int16_t>(xml.GetAttribute(kXMLEngine_height_Attribute, controlElement).StringToNum()));
        control->SetTabWidthModifier(
            static_cast<int16_t>(xml.GetAttribute(kXMLEngine_modifier_Attribute, controlElement).StringToNum()));
        // An empty location keeps the rule that the options brought.
        if (const unistring location = xml.GetAttribute(kXMLEngine_Location_Tag, controlElement); !location.empty()) {
            // Masking before the shift keeps a number that is too large out of the higher flags:
            // 18 becomes 2 and then 0x20, where 18 shifted whole would be 0x120.
            const auto rule =
                static_cast<uint16_t>((location.StringToNum() & kTabWidthRuleValueMask) << kTabWidthRuleShift);
            // The old rule is cleared first, since a plain OR would join 1 and 2 into 3.
            control->SetTabFlags(static_cast<uint16_t>((control->GetTabFlags() & ~kTabWidthRuleMask) | rule));
        }
        // The control becomes the container of its panels here, and both lookups below depend on
        // that.
        ReadObjectList(xml, controlElement, part, *control, layout);
        // The indexes count the panels as they now stand.
        if (const LayoutObject* panel = MemberAt(xml, controlElement, kXMLEngine_default_Attribute, *control)) {
            // An index of -1 or one past the end never gets here, and the control keeps the
            // default panel it had.
            control->SetDefaultPanelKey(panel->GetKey());
        }
        if (const LayoutObject* panel = MemberAt(xml, controlElement, kXMLEngine_visible_Attribute, *control)) {
            control->SetVisiblePanelKey(panel->GetKey());
        }
    }
    ReadObjectStyle(xml, element, *control, file, true);
    if (replaced) CountReplacedObject();
    return nullptr;
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_TabPanel(TF_XML_Results& xml, TF_XML_Result* element,
                                                                    LayoutPart* part, ContainerLayoutObject* container,
                                                                    TFLayout& layout) {
    // A panel is accepted in a tab control alone. The test comes before BeginKindRead, so a
    // misplaced panel element adds nothing to the container.
    if (!element || !container || !container->As<TabLayoutObject>()) return nullptr;
    bool replaced = false;
    auto* panel = BeginKindRead<TabLayoutObject::Panel>(xml, element, container, replaced);
    if (!panel) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *panel);
    ReadObjectStyle(xml, element, *panel, file, false);
    ReadSharedSections(xml, element, *panel, file, true);
    if (Node* panelElement = xml.GetNextChildByName(kXMLEngine_TabPanel_Tag, element)) {
        panel->SetTabLeftEdge(
            static_cast<int16_t>(xml.GetAttribute(kXMLEngine_absolute_Attribute, panelElement).StringToNum()));
        panel->SetTabWidth(
            static_cast<int16_t>(xml.GetAttribute(kXMLEngine_size_Attribute, panelElement).StringToNum()));
        const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, panelElement);
        // Kept in a variable because setting the label can change the word, and the flags are then
        // applied a second time. The 0 that stands for missing options is never applied.
        const auto flags =
            static_cast<uint16_t>(options ? xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum() : 0);
        if (options) panel->SetPanelFlags(flags);
        Text label;
        HBAbstractKey context = layout.GetTableAliasKey();
        // A panel whose label cannot be extracted keeps the label it has and the flags set above.
        if (ObjectTransferUtility::ExtractCalculation(this, xml, panelElement, label, context,
                                                      file.GetTableAliasCatalog(), file, kXMLEngine_Calculation_Tag)) {
            (void)panel->SetPanelCalcText(label);
            // The label of a panel without a formula is written as a text constant, which leaves the word as it was.
            if (options && panel->IsPanelTextConstant()) panel->SetPanelFlags(flags);
        }
        ReadObjectList(xml, panelElement, part, *panel, layout);
    }
    if (replaced) CountReplacedObject();
    return nullptr;
}

}  // namespace Zelto
