/*
 * Writes group buttons and button bars to XML and reads them back together with the objects they
 * hold. The writers run through WriteKind, which surrounds the kind's element with the shared
 * sections and base properties, and they write the members with WriteObjectList. The readers place
 * the container first and then let ReadObjectList read the members into it, which calls back into
 * XMLDeserialize_Object for each one. A button bar also has an active segment, given by id or by
 * calculation, and an id has to be translated to the key that the segment received on reading.
 */
#include <optional>

#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/LayoutTransferVisitors.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayoutsKinds.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

constexpr std::u16string_view kButtonBarSuffix = u"ButtonBar";

}  // namespace

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_GroupButton(TF_XML_Results& xml, TF_XML_Result* element,
                                                                      LayoutObject* object, TFLayout& layout) {
    return WriteKind<GroupLayoutObject>(
        xml, element, object, layout, kXMLEngine_GroupedButton_Tag, [&](GroupLayoutObject* group, Node* groupElement) {
            GroupButtonLayoutObjectVisitor members;
            // Nested containers write their own members when XMLSerialize_Object reaches them, so
            // the visitor is told not to visit children.
            members.mVisitChildren = false;
            WriteObjectList(xml, groupElement, group->GetCanonicalFilteredList(members), layout);
            XMLSerialize_Object_Step(xml, groupElement, &group->GetScriptStep(), group, layout);
        });
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_ButtonBar(TF_XML_Results& xml, TF_XML_Result* element,
                                                                    LayoutObject* object, TFLayout& layout) {
    return WriteKind<SegmentedBarLayoutObject>(
        xml, element, object, layout, kXMLEngine_ButtonBar_Tag, [&](SegmentedBarLayoutObject* bar, Node* barElement) {
            ButtonBarLayoutObjectVisitor segments;
            segments.mVisitChildren = false;
            // OwnMembers goes through the bar's direct members only, skips null entries and keeps
            // those that the visitor accepts.
            WriteObjectList(xml, barElement, OwnMembers(*bar, segments), layout);
            Node* select = xml.AddChild(kXMLEngine_Select_Tag, {}, barElement);
            // The flag decides which form is written: an id child with the serial value of the
            // active segment's key, or a calculation. If the calculation text cannot be fetched,
            // the select element stays empty.
            if (!bar->HasSegmentedBarFlag(SegmentedBarLayoutObject::kSegmentedBarFlagActiveSegmentCalc)) {
                xml.AddChild(kXMLEngine_id_Attribute,
                             unistring::NumToString(bar->GetActiveSegmentKey().GetSerialKeyValue()), select);
            } else if (Text calculation; !bar->GetActiveSegmentCalcText(calculation)) {
                ObjectTransferUtility::EmbedCalculation(this, xml, select, calculation, KUnknown, layout.GetFileUser(),
                                                        kXMLEngine_Calculation_Tag,
                                                        CalculationName(*bar, kButtonBarSuffix));
            }
            xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(bar->GetSegmentedBarFlags()), barElement);
        });
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_GroupButton(TF_XML_Results& xml, TF_XML_Result* element,
                                                                       LayoutPart* part,
                                                                       ContainerLayoutObject* container,
                                                                       TFLayout& layout) {
    bool replaced = false;
    // A container that refuses the group gets none.
    auto* group = BeginKindRead<GroupLayoutObject>(xml, element, container, replaced);
    if (!group) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    ReadSharedSections(xml, element, *group, file, true);
    if (Node* groupElement = xml.GetNextChildByName(kXMLEngine_GroupedButton_Tag, element)) {
        // The step and the base properties are read before the members because ReadObjectList ends
        // the single-object replace mode. Members read afterwards are then added to the group
        // instead of replacing the same object again.
        XMLDeserialize_Object_Step(xml, groupElement, group->GetScriptStep(), layout);
        ReadObjectList(xml, groupElement, part, *group, layout);
    }
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *group);
    ReadObjectStyle(xml, element, *group, file, true);
    // The local flag is used because IsObjectReplace may already be false here, once the member
    // list has been read.
    if (replaced) CountReplacedObject();
    return group;
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_ButtonBar(TF_XML_Results& xml, TF_XML_Result* element,
                                                                     LayoutPart* part, ContainerLayoutObject* container,
                                                                     TFLayout& layout) {
    bool replaced = false;
    auto* bar = BeginKindRead<SegmentedBarLayoutObject>(xml, element, container, replaced);
    if (!bar) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *bar);
    // With false only the local CSS is read. Unlike for a group, the style is not refreshed from
    // the object afterwards.
    ReadObjectStyle(xml, element, *bar, file, false);
    ReadSharedSections(xml, element, *bar, file, true);

    if (Node* barElement = xml.GetNextChildByName(kXMLEngine_ButtonBar_Tag, element)) {
        if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, barElement)) {
            bar->SetSegmentedBarFlags(
                static_cast<uint32_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
        }
        // The document names the active segment by the id it had there.
        std::optional<uint64_t> selected;
        const Node* select = xml.GetNextChildByName(kXMLEngine_Select_Tag, barElement);
        if (const Node* choice = xml.GetFirstChild(select)) {
            // The form is chosen by the name of the first child, not by the flags read above. With
            // a calculation, selected stays empty and the active segment key is not touched.
            if (choice->name.CaseInsensitiveEqual(kXMLEngine_id_Attribute)) {
                selected = static_cast<uint64_t>(xml.GetNodeValueWithoutCDATAIfPresent(choice).StringToNum());
            } else {
                Text calculation;
                HBAbstractKey context = KUnknown;
                if (ObjectTransferUtility::ExtractCalculation(this, xml, select, calculation, context,
                                                              file.GetTableAliasCatalog(), file,
                                                              kXMLEngine_Calculation_Tag)) {
                    (void)bar->SetActiveSegmentCalcText(calculation);
                }
            }
        }
        // Holds the new key of the first segment whose document id matches. If the document
        // selects id 12 and that segment is placed with key 40, selected is 12 and active becomes
        // 40. The match needs XMLDeserialize_Object to return the segment, which it does for
        // buttons and popover buttons but not for kinds such as fields or text.
        std::optional<HBAbstractKey> active;
        ReadObjectList(xml, barElement, part, *bar, layout, [&](Node* child, LayoutObject* segment) {
            const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, child);
            if (active || !selected || !segment || id.empty()) return;
            if (static_cast<uint64_t>(id.StringToNum()) == *selected) active = segment->GetKey();
        });
        // A segment that the document does not hold keeps the document's key.
        if (selected) bar->SetActiveSegmentKey(active ? *active : HBAbstractKey::FromSerial(*selected));
    }
    if (replaced) CountReplacedObject();
    return bar;
}

}  // namespace Zelto
