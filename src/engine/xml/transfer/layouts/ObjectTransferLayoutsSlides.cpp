/*
 * Writes and reads slide controls and the panels inside them, each as an element with a list of
 * objects and a number of flags. A control lists its panels and a panel lists its own objects, so
 * the nesting comes from the object lists and not from a deep walk here. Both readers begin with
 * BeginKindRead, take the shared sections and count a replaced object at the end. A panel can be
 * read only into a slide control, so the control has to exist first.
 */
#include "datacore/file/DBFileUser.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/xml/transfer/layouts/LayoutTransferVisitors.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayoutsKinds.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

}  // namespace

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_SlideControl(TF_XML_Results& xml, TF_XML_Result* element,
                                                                       LayoutObject* object, TFLayout& layout) {
    return WriteKind<DotLayoutObject>(
        xml, element, object, layout, kXMLEngine_SlideControl_Tag, [&](DotLayoutObject* control, Node* controlElement) {
            SlidePanelLayoutObjectVisitor panels;
            // Keeps the visitor at one level. The members of a panel are listed by the panel
            // writer, and going deeper here would mix them into the control's list.
            panels.mVisitChildren = false;
            WriteObjectList(xml, controlElement, OwnMembers(*control, panels), layout);
            xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(control->GetDotFlags()), controlElement);
        });
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_SlidePanel(TF_XML_Results& xml, TF_XML_Result* element,
                                                                     LayoutObject* object, TFLayout& layout) {
    return WriteKind<DotLayoutObject::Panel>(
        xml, element, object, layout, kXMLEngine_SlidePanel_Tag,
        [&](DotLayoutObject::Panel* panel, Node* panelElement) {
            PanelChildrenLayoutObjectVisitor children;
            // Again one level: an object inside the panel that has members of its own is listed
            // here without them.
            children.mVisitChildren = false;
            WriteObjectList(xml, panelElement, panel->GetCanonicalFilteredList(children), layout);
            xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(panel->GetPanelFlags()), panelElement);
        });
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_SlideControl(TF_XML_Results& xml, TF_XML_Result* element,
                                                                        LayoutPart* part,
                                                                        ContainerLayoutObject* container,
                                                                        TFLayout& layout) {
    bool replaced = false;
    // Null here ends the read before anything is counted or changed further.
    auto* control = BeginKindRead<DotLayoutObject>(xml, element, container, replaced);
    if (!control) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *control);
    ReadSharedSections(xml, element, *control, file, true);
    if (Node* controlElement = xml.GetNextChildByName(kXMLEngine_SlideControl_Tag, element)) {
        // The control itself is passed as the container, which is what the panel reader tests for.
        // The panels are read before the control's flags are set.
        ReadObjectList(xml, controlElement, part, *control, layout);
        if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, controlElement)) {
            control->SetDotFlags(static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
        }
    }
    // The style comes last here, after the panels and the flags, whereas a panel takes its style
    // before its sections and objects. The last argument differs between the two calls as well.
    ReadObjectStyle(xml, element, *control, file, true);
    if (replaced) CountReplacedObject();
    return control;
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_SlidePanel(TF_XML_Results& xml, TF_XML_Result* element,
                                                                      LayoutPart* part,
                                                                      ContainerLayoutObject* container,
                                                                      TFLayout& layout) {
    // The container is checked first, so a panel element found under another kind of object is
    // turned away before an object is begun for it.
    if (!element || !container || !container->As<DotLayoutObject>()) return nullptr;
    bool replaced = false;
    auto* panel = BeginKindRead<DotLayoutObject::Panel>(xml, element, container, replaced);
    if (!panel) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *panel);
    ReadObjectStyle(xml, element, *panel, file, false);
    ReadSharedSections(xml, element, *panel, file, true);
    if (Node* panelElement = xml.GetNextChildByName(kXMLEngine_SlidePanel_Tag, element)) {
        // A panel gets its flags before its objects, the reverse of the order in the control.
        // Without an options element the flags stay as they are.
        if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, panelElement)) {
            panel->SetPanelFlags(static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
        }
        ReadObjectList(xml, panelElement, part, *panel, layout);
    }
    if (replaced) CountReplacedObject();
    return nullptr;
}

}  // namespace Zelto
