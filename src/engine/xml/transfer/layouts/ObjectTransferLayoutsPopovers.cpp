/*
 * Writes popover buttons and their popovers to XML and reads them back. In the layout the two are
 * separate objects, joined by a key on each side; in the document the popover is nested in its
 * button's element. On reading, the button is made first, because the popover needs its root and
 * key, and the button receives the popover's key afterwards. When a single object is replaced, the
 * replacement mode is pointed at the old popover while the new one is read.
 */
#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/LayoutTransferVisitors.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayoutsKinds.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

constexpr std::u16string_view kPopoverSuffix = u"PopoverPanel";

}  // namespace

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_PopoverButton(TF_XML_Results& xml, TF_XML_Result* element,
                                                                        LayoutObject* object, TFLayout& layout) {
    return WriteKind<PopoverButtonLayoutObject>(
        xml, element, object, layout, kXMLEngine_PopoverButton_Tag,
        [&](PopoverButtonLayoutObject* button, Node* buttonElement) {
            // The popover stands at the top of the layout's objects, but travels inside its button.
            XMLSerialize_Object_PopoverPanel(xml, buttonElement, button->GetPopoverObject(), layout);
            // Writes into the same element that now holds the popover, so the reader can look for
            // both under the one button element.
            XMLSerialize_Object_Button_INTERNAL(xml, buttonElement, button, layout);
        });
}

// Returns null and writes nothing when the button has no popover or the object is of another type.
// The element carries the general layout object tag, which is the first that the reader looks for.
TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_PopoverPanel(TF_XML_Results& xml,
                                                                       TF_XML_Result* parentElement,
                                                                       LayoutObject* object, TFLayout& layout) {
    auto* popover = object ? object->As<PopoverLayoutObject>() : nullptr;
    if (!parentElement || !popover) return nullptr;
    Node* element = xml.AddChild(kXMLEngine_LayoutObject_Tag, {}, parentElement);
    if (!element) return nullptr;
    // A flag word with its top bit set comes out negative: 0x80000000 is written as -2147483648.
    // The reader casts to uint32_t, under which that number has the same bits again.
    xml.SetAttribute(kXMLEngine_Options_Tag, unistring::NumToString(static_cast<int32_t>(popover->GetPopoverFlags())),
                     element);
    xml.SetAttribute(kXMLEngine_position_Attribute,
                     unistring::NumToString(static_cast<int32_t>(popover->GetPosition())), element);
    WriteKindSections(xml, element, *popover, layout);
    PanelChildrenLayoutObjectVisitor children;
    // Lists the popover's direct children alone. Deeper objects are written by the containers they
    // are in, and would otherwise appear twice.
    children.mVisitChildren = false;
    WriteObjectList(xml, element, popover->GetCanonicalFilteredList(children), layout);
    // The getter returns zero on success, hence the negation. A popover whose title cannot be had
    // gets no title element.
    if (Text title; !popover->GetTitleCalcText(title)) {
        ObjectTransferUtility::EmbedCalculation(this, xml, element, title, KUnknown, layout.GetFileUser(),
                                                kXMLEngine_Title_Tag, CalculationName(*popover, kPopoverSuffix));
    }
    return XMLSerialize_Object_BaseProperties(xml, element, *popover);
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_PopoverButton(TF_XML_Results& xml, TF_XML_Result* element,
                                                                         LayoutPart* part,
                                                                         ContainerLayoutObject* container,
                                                                         TFLayout& layout) {
    if (!element) return nullptr;
    // The popover of a button that is replaced gives way to the popover that the document brings.
    HBAbstractKey replacedPopover = KNull;
    // The old popover's key is fetched before BeginKindRead, while the replaced key still leads to
    // the old button. If the old object is not a popover button, the key stays KNull.
    const bool objectReplace = IsObjectReplace() && mObjectStore;
    if (objectReplace) {
        if (const auto* old = mObjectStore->Get(*GetReplacementMemberKey())) {
            if (const auto* oldButton = old->As<PopoverButtonLayoutObject>()) {
                replacedPopover = oldButton->GetPopoverKey();
            }
        }
    }
    // Filled by BeginKindRead and kept until the end, so the object is counted once it has been
    // read in full, whatever the replacement mode is by then.
    bool replaced = false;
    auto* button = BeginKindRead<PopoverButtonLayoutObject>(xml, element, container, replaced);
    if (!button) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    ReadSharedSections(xml, element, *button, file, true);

    Node* buttonElement = xml.GetNextChildByName(kXMLEngine_PopoverButton_Tag, element);
    Node* popoverElement = nullptr;
    if (buttonElement) {
        XMLDeserialize_Object_Button_INTERNAL(xml, buttonElement, part, button, layout);
        // The nested popover is looked for under the tag that the writer uses, and then under the
        // popover's own tag.
        popoverElement = xml.GetNextChildByName(kXMLEngine_LayoutObject_Tag, buttonElement);
        if (!popoverElement) popoverElement = xml.GetNextChildByName(kXMLEngine_PopoverPanel_Tag, buttonElement);
    }
    if (popoverElement) {
        // A whole-layout replace keeps its key: it replaces no object.
        if (objectReplace) SetReplacementMode(GetReplacementItemKey(), &replacedPopover);
        // The button is passed as the owner, from which the popover takes its root and the key for
        // its link back.
        LayoutObject* popover = XMLDeserialize_Object_PopoverPanel(xml, popoverElement, part, button, layout);
        // Takes the popover's key out of the replacement mode again, as it points to a local
        // variable and was meant for this one read.
        if (objectReplace) SetReplacementMode(GetReplacementItemKey(), nullptr);
        // If the popover could not be read, the button keeps the popover key it has.
        if (popover) button->SetPopoverKey(popover->GetKey());
    } else if (ContainerLayoutObject* parent = button->GetParent()) {
        // A button always opens a popover: one that the document does not give is an empty one.
        if (auto* popover = parent->Add(std::make_unique<PopoverLayoutObject>())) {
            // The link is held as keys on both objects, so each side has to be set; one alone
            // would leave the other without its partner.
            popover->SetButtonKey(button->GetKey());
            button->SetPopoverKey(popover->GetKey());
        }
    }
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *button);
    ReadObjectStyle(xml, element, *button, file, true);
    if (replaced) CountReplacedObject();
    return button;
}

// Needs the button to exist already. It sets the popover's key to the button, while the link from
// the button is left to the caller.
LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_PopoverPanel(TF_XML_Results& xml, TF_XML_Result* element,
                                                                        LayoutPart* part, LayoutObject* popoverButton,
                                                                        TFLayout& layout) {
    if (!element || !popoverButton) return nullptr;
    bool replaced = false;
    // The popover goes into the root of the button's objects, not into the button, although the
    // document nests it there.
    auto* popover = BeginKindRead<PopoverLayoutObject>(xml, element, popoverButton->GetRoot(), replaced);
    if (!popover) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    ReadSharedSections(xml, element, *popover, file, true);
    Text title;
    HBAbstractKey context = KUnknown;
    if (ObjectTransferUtility::ExtractCalculation(this, xml, element, title, context, file.GetTableAliasCatalog(), file,
                                                  kXMLEngine_Title_Tag)) {
        (void)popover->SetTitleCalcText(title);
    }
    // An attribute that is missing leaves the popover's present value, rather than setting it to
    // 0; the same holds for the position below.
    if (const unistring flags = xml.GetAttribute(kXMLEngine_Options_Tag, element); !flags.empty()) {
        popover->SetPopoverFlags(static_cast<uint32_t>(flags.StringToNum()));
    }
    if (const unistring position = xml.GetAttribute(kXMLEngine_position_Attribute, element); !position.empty()) {
        popover->SetPosition(static_cast<PopoverLayoutObject::Edge>(static_cast<uint32_t>(position.StringToNum())));
    }
    // The children are read with the popover as their container, so they do not end up beside it
    // in the root.
    ReadObjectList(xml, element, part, *popover, layout);
    popover->SetButtonKey(popoverButton->GetKey());
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *popover);
    ReadObjectStyle(xml, element, *popover, file, true);
    if (replaced) CountReplacedObject();
    return popover;
}

}  // namespace Zelto
