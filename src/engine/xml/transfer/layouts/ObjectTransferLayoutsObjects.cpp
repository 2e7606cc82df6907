/*
 * Dispatches layout objects to the writer or reader of their kind and handles what the kinds have
 * in common: base properties, placement and replacement. On reading, an object is made first, may
 * take over its document id, and is then either swapped in for the object that a replace names or
 * added to its container, before its base properties are read. The replacement mode and the object
 * store are shared state across these steps, and replace mode is narrowed as soon as reading moves
 * on to contained objects. Panels and popovers that arrive without their owner get a new one made
 * for them.
 */
#include "basekit/text/DotStringsManager.h"
#include "datacore/resource/DBResource.h"
#include "datacore/store/IndexList.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/xml/transfer/ObjectTransferText.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;
using enum LayoutObjectType;

/// The highest kind that documents carry.
constexpr uint8_t kLastObjectKind = static_cast<uint8_t>(kSegmentedBar);
/// A tab order that starts so has no places.
constexpr int16_t kNoTabOrder = static_cast<int16_t>(0xFFFF);
/// The count of a tab order keeps 15 bits.
constexpr size_t kTabOrderCountMask = 0x7FFF;
/// The names of the field and text kinds that GetLayoutObjectType knows.
constexpr int64_t kFieldKindNameId = 1;
// These are ids of strings in the general string table. They are separate from the 1 and 2 that
// GetLayoutObjectType returns, although the numbers coincide.
constexpr int64_t kTextKindNameId = 2;

// Written as the type attribute of a popover in place of its GetTypeName.
constexpr std::u16string_view kPopoverTypeName = u"PopoverPanel";

/// The 64-bit value of an object key as maps of pasted objects keep it.
uint64_t KeyValue(const HBAbstractKey& key) { return key.GetSerialKeyValue(); }

}  // namespace

// Compares with strings from the resources, ignoring case. Returns 1 for the field name, 2 for the
// text name and 0 for anything else.
uint8_t ObjectTransferLayouts::GetLayoutObjectType(const unistring& name) {
    if (name.CaseInsensitiveEqual(DBResource::GetResourceString(StringTable::kGeneral, kFieldKindNameId))) return 1;
    if (name.CaseInsensitiveEqual(DBResource::GetResourceString(StringTable::kGeneral, kTextKindNameId))) return 2;
    return 0;
}

// Both keys have to be set. Calling SetReplacementMode with the item key and a null member key
// therefore ends the replacing of a single object while the item key stays available, and the
// methods here do this before they read contained objects.
bool ObjectTransferLayouts::IsObjectReplace() const {
    return GetReplacementItemKey() != nullptr && GetReplacementMemberKey() != nullptr;
}

// Writing

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object(TF_XML_Results& xml, TF_XML_Result* parent,
                                                          LayoutObject* object, TFLayout& layout) {
    if (!object) return nullptr;
    const LayoutObjectType type = object->GetType();
    // A popover is written by its button.
    if (type == kPopover) return nullptr;
    Node* element = xml.AddChild(kXMLEngine_LayoutObject_Tag, {}, parent);
    // An object of no kind or of one above the last known kind yields a bare element. As the
    // result is not null, WriteObjectList counts it as written, while a null object or a popover
    // is not counted.
    if (!element || type == kNone || static_cast<uint8_t>(type) > kLastObjectKind) return element;
    switch (type) {
        case kField: XMLSerialize_Object_Field(xml, element, object, layout); break;
        case kText:
            // The calculations go in before the text writer runs, because the base properties that
            // close an object include a hash over what the element holds by then. The same holds
            // for buttons below.
            XMLSerialize_Object_LayCalcs(xml, element, object, layout);
            XMLSerialize_Object_Text(xml, element, object, layout.GetFileUser(), &layout,
                                     unistring(kDotStringsLayoutObject));
            break;
        case kGraphic: XMLSerialize_Object_Graphic(xml, element, object, layout); break;
        case kLine:
        case kRect:
        case kRoundedRect:
        case kOval: XMLSerialize_Object_Shape(xml, element, object, layout); break;
        case kGroup: XMLSerialize_Object_GroupButton(xml, element, object, layout); break;
        case kPortal: XMLSerialize_Object_Portal(xml, element, object, layout); break;
        case kButton:
            XMLSerialize_Object_LayCalcs(xml, element, object, layout);
            XMLSerialize_Object_Button(xml, element, object, layout);
            break;
        case kTab: XMLSerialize_Object_TabControl(xml, element, object, layout); break;
        case kTabPanel: XMLSerialize_Object_TabPanel(xml, element, object, layout); break;
        case kExternal: XMLSerialize_Object_External(xml, element, object, layout); break;
        case kPopoverButton: XMLSerialize_Object_PopoverButton(xml, element, object, layout); break;
        case kDot: XMLSerialize_Object_SlideControl(xml, element, object, layout); break;
        case kDotPanel: XMLSerialize_Object_SlidePanel(xml, element, object, layout); break;
        case kSegmentedBar: XMLSerialize_Object_ButtonBar(xml, element, object, layout); break;
        case kNone:
        case kPopover: break;
    }
    return element;
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_BaseProperties(TF_XML_Results& xml, TF_XML_Result* element,
                                                                         LayoutObject& object) {
    if (!element) return nullptr;
    // When full CSS is written the tab order is left out, while the other properties are still
    // written.
    if (!mWriteFullCSS) {
        Zelto::IndexList tabOrder;
        object.LoadTabOrderList(tabOrder);
        // The size is tested as a signed 16-bit number, so 3 passes, and 32768 becomes -32768 and
        // nothing is written. A first entry of kNoTabOrder, which is -1 in 16 bits, also means
        // that there is no tab order.
        if (static_cast<int16_t>(tabOrder.size()) >= 1 && tabOrder.front() != kNoTabOrder) {
            Node* list = xml.AddChild(kXMLEngine_TabOrder_Tag, {}, element);
            xml.SetAttribute(kXMLEngine_membercount_Attribute,
                             unistring::NumToString(tabOrder.size() & kTabOrderCountMask), list);
            // Each location is appended after the previous one, which keeps the document in tab
            // order. A list of 4 and 7 gives a member count of 2 and the locations 4 with id 0 and
            // 7 with id 1.
            Node* previous = nullptr;
            for (size_t position = 0; position < tabOrder.size(); ++position) {
                previous = xml.AppendChild(kXMLEngine_Location_Tag, unistring::NumToString(tabOrder[position]), list,
                                           previous);
                xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(position), previous);
            }
        }
    }
    uint32_t flags = object.GetFlags();
    ObjectTransferUtility::RemoveInternalFlags(flags);
    xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(flags), element);
    const LayoutObjectType type = object.GetType();
    xml.SetAttribute(kXMLEngine_kind_Attribute, unistring::NumToString(static_cast<uint32_t>(type)), element);
    // A rotation of zero is left out, and the reader leaves the rotation alone when the attribute
    // is empty.
    if (object.GetRotation() != 0) {
        xml.SetAttribute(kXMLEngine_Orientation_Tag, unistring::NumToString(object.GetRotation()), element);
    }
    ObjectTransferUtility::EmbedCoordRect(this, xml, element, object.GetBounds(), kXMLEngine_Bounds_Tag);
    xml.SetAttribute(kXMLEngine_name_Attribute, MapName(kDotStringsLayoutObject, object.GetObjectName()), element);
    xml.SetAttribute(kXMLEngine_type_Attribute, type == kPopover ? unistring(kPopoverTypeName) : object.GetTypeName(),
                     element);
    unistring id;
    DBKeyToUnistring(object.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, element);
    if (mObjectStore) {
        // The last argument picks one of the two UUIDs that the store keeps for a key: false for
        // the source UUID, true for the object's own. FetchReplacementLayoutObjectIfNeeded uses
        // the same distinction.
        ObjectTransferUtility::EmbedUUID(this, xml, element, *mObjectStore, object.GetKey(), false);
        ObjectTransferUtility::EmbedUUID(this, xml, element, *mObjectStore, object.GetKey(), true);
    }
    // The hash is taken over the element's data, so it has to be computed after everything else
    // has been added.
    xml.SetAttribute(kXMLEngine_hash_Attribute, xml.GetNodeAllDataAsHash(element), element);
    return element;
}

// Reading

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object(TF_XML_Results& xml, TF_XML_Result* element,
                                                           LayoutPart* part, ContainerLayoutObject* container,
                                                           TFLayout& layout) {
    if (!element) return nullptr;
    const auto kind = static_cast<uint8_t>(xml.GetAttribute(kXMLEngine_kind_Attribute, element).StringToNum());
    if (kind < 1 || kind > kLastObjectKind) {
        // An object of no kind that a layout holds goes in nowhere, and is named as skipped whole.
        element->ForgetRead();
        return nullptr;
    }
    // Null is not a sign of failure here. Many kinds are read and placed but still return null,
    // and the object itself comes back only for groups, buttons, popover buttons, slide controls
    // and lone popovers. A callback given to ReadObjectList sees the same results.
    switch (static_cast<LayoutObjectType>(kind)) {
        case kField: XMLDeserialize_Object_Field(xml, element, part, container, layout); return nullptr;
        case kText: XMLDeserialize_Object_Text(xml, element, part, container, layout); return nullptr;
        case kGraphic: XMLDeserialize_Object_Graphic(xml, element, part, container, layout); return nullptr;
        case kLine:
        case kRect:
        case kRoundedRect:
        case kOval: XMLDeserialize_Object_Shape(xml, element, part, container, layout, kind); return nullptr;
        case kGroup: return XMLDeserialize_Object_GroupButton(xml, element, part, container, layout);
        case kPortal: XMLDeserialize_Object_Portal(xml, element, part, container, layout); return nullptr;
        case kButton: return XMLDeserialize_Object_Button(xml, element, part, container, layout);
        case kTab: XMLDeserialize_Object_TabControl(xml, element, part, container, layout); return nullptr;
        case kTabPanel: {
            // This is the container itself if that is a tab control already, otherwise a new
            // control placed in the container, or null if none could be placed.
            TabLayoutObject* control = ControlOfPanel<TabLayoutObject>(xml, element, container);
            XMLDeserialize_Object_TabPanel(xml, element, part, control, layout);
            // A control made for its panel shows it.
            if (control && control != container && !control->IsEmpty()) {
                // The first member is the panel just read, because the control was new and empty.
                // A control that was already there keeps its own default panel.
                control->SetDefaultPanelKey(control->At(0)->GetKey());
            }
            return nullptr;
        }
        case kExternal: XMLDeserialize_Object_External(xml, element, part, container, layout); return nullptr;
        case kPopoverButton: return XMLDeserialize_Object_PopoverButton(xml, element, part, container, layout);
        case kDot: return XMLDeserialize_Object_SlideControl(xml, element, part, container, layout);
        case kDotPanel:
            XMLDeserialize_Object_SlidePanel(xml, element, part,
                                             ControlOfPanel<DotLayoutObject>(xml, element, container), layout);
            return nullptr;
        case kSegmentedBar: XMLDeserialize_Object_ButtonBar(xml, element, part, container, layout); return nullptr;
        case kPopover: return XMLDeserialize_Object_LonePopover(xml, element, part, container, layout);
        case kNone: break;
    }
    return nullptr;
}

// Makes an owner for a panel or popover whose element stands without one. Unlike PlaceAndReadBase
// it does not read the base properties or take over the document id, since both belong to the
// element of the panel or popover, which is read afterwards. Returns null if there is no element
// or container, or if the owner cannot be placed.
template <class Owner>
Owner* ObjectTransferLayouts::PlaceOwner(TF_XML_Results& xml, TF_XML_Result* element,
                                         ContainerLayoutObject* container) {
    if (!element || !container) return nullptr;
    unistring sourceUUID;
    bool replaced = false;
    auto* owner = static_cast<Owner*>(PlaceObject(std::make_unique<Owner>(), container, sourceUUID, replaced));
    if (!owner) return nullptr;
    // The owner takes the place of the object that a replace names; what it holds is new.
    if (IsObjectReplace()) SetReplacementMode(GetReplacementItemKey(), nullptr);
    // The owner has no element of its own, so it takes the bounds of the element it is made for.
    // Without bounds there it keeps those it was created with.
    if (xml.GetNextChildByName(kXMLEngine_Bounds_Tag, element)) {
        owner->SetBounds(ObjectTransferUtility::ExtractCoordRect(this, xml, element, kXMLEngine_Bounds_Tag));
    }
    owner->GetStyle().UpdateFromObject(*owner, true, false);
    if (replaced) CountReplacedObject();
    return owner;
}

// Reuses the container when it is already a control of the wanted class, so panels read one after
// another from a control's list all go into that control. Only a panel found elsewhere gets a
// control of its own.
template <class Control>
Control* ObjectTransferLayouts::ControlOfPanel(TF_XML_Results& xml, TF_XML_Result* element,
                                               ContainerLayoutObject* container) {
    if (auto* control = container ? container->As<Control>() : nullptr) return control;
    return PlaceOwner<Control>(xml, element, container);
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_LonePopover(TF_XML_Results& xml, TF_XML_Result* element,
                                                                       LayoutPart* part,
                                                                       ContainerLayoutObject* container,
                                                                       TFLayout& layout) {
    auto* button = PlaceOwner<PopoverButtonLayoutObject>(xml, element, container);
    if (!button) return nullptr;
    // The button is returned even if the popover could not be read, and then its popover key is
    // not set.
    if (LayoutObject* popover = XMLDeserialize_Object_PopoverPanel(xml, element, part, button, layout)) {
        button->SetPopoverKey(popover->GetKey());
    }
    return button;
}

// Tries the replacement first and adds to the container only if there is nothing to replace or the
// swap fails. The object is owned here until one of the two takes it, so with no container it is
// destroyed and null is returned. The replaced flag tells the caller which way was taken.
LayoutObject* ObjectTransferLayouts::PlaceObject(std::unique_ptr<LayoutObject> object, ContainerLayoutObject* container,
                                                 unistring& sourceUUID, bool& replaced) {
    replaced = false;
    if (!object) return nullptr;
    if (FetchReplacementLayoutObjectIfNeeded(*object, sourceUUID)) {
        replaced = true;
        // After a successful swap the object stands in the place of the old one, so the pointer
        // must give up ownership or it would destroy an object in use.
        return object.release();
    }
    if (!container) return nullptr;
    return container->Add(std::move(object));
}

void ObjectTransferLayouts::KeepDocumentKey(const TF_XML_Results& xml, const TF_XML_Result* element,
                                            LayoutObject& object) const {
    // A whole layout read over one of the file keeps its objects' ids, as does a file made from a save.
    if ((!IsWholeLayoutReplace() && !KeepsDocumentIdentities()) || !mObjectStore || !element) return;
    const int64_t id = xml.GetAttribute(kXMLEngine_id_Attribute, element).StringToNum();
    // A missing or non-positive id cannot serve as a key, and the object keeps the one it has.
    if (id <= 0) return;
    const HBAbstractKey key = HBAbstractKey::FromSerial(static_cast<uint64_t>(id));
    // A key that is already in the store is not taken over, as two objects would then share it. Id
    // 57 becomes the object's key if 57 is free, otherwise the object keeps its own key and the
    // mapping from 57 is recorded when the base properties are read.
    if (!mObjectStore->IsMember(key)) object.SetDataKey(key, true);
}

LayoutObject* ObjectTransferLayouts::PlaceAndReadBase(TF_XML_Results& xml, TF_XML_Result* element,
                                                      std::unique_ptr<LayoutObject> object,
                                                      ContainerLayoutObject* container, unistring& sourceUUID,
                                                      bool& replaced) {
    replaced = false;
    if (!element) return nullptr;
    // The key has to be settled before the object is placed, because placing enters it under the
    // key it has at that moment.
    if (object) KeepDocumentKey(xml, element, *object);
    LayoutObject* placed = PlaceObject(std::move(object), container, sourceUUID, replaced);
    // PlaceObject fills sourceUUID when it replaces an object, and the base properties write it
    // back to the store, so the two calls must share the same string.
    if (placed) XMLDeserialize_Object_BasicProperties(xml, element, *placed, sourceUUID);
    return placed;
}

// The third counter holds replaced objects. Callers use it at the end of a read, and only when
// placement reported a replacement.
void ObjectTransferLayouts::CountReplacedObject() { ++mActionCounts[2]; }

void ObjectTransferLayouts::XMLDeserialize_Object_BasicProperties(TF_XML_Results& xml, TF_XML_Result* element,
                                                                  LayoutObject& object, const unistring& sourceUUID) {
    if (!element) return;
    const HBAbstractKey& key = object.GetKey();
    // Maps the id in the document to the key the object has now, so that an object with id 12
    // placed under key 40 is recorded as 12 to 40.
    mObjectKeyMap[static_cast<uint64_t>(xml.GetAttribute(kXMLEngine_id_Attribute, element).StringToNum())] =
        KeyValue(key);
    if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, element)) {
        auto flags = static_cast<uint32_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum());
        // Internal flags are removed on reading as well as on writing, so a document that holds
        // them cannot set them.
        ObjectTransferUtility::RemoveInternalFlags(flags);
        if (mRemoveAutoResizing) ObjectTransferUtility::RemoveAutoResizingFlags(flags);
        object.SetFlags(flags);
    }
    // The name is set in every case, whereas flags, bounds, tab order and rotation keep their
    // values when the document lacks them.
    object.SetObjectName(
        ObjectTransfer_ProcessReplacementTagValues(xml.GetAttribute(kXMLEngine_name_Attribute, element)));
    if (xml.GetNextChildByName(kXMLEngine_Bounds_Tag, element)) {
        object.SetBounds(ObjectTransferUtility::ExtractCoordRect(this, xml, element, kXMLEngine_Bounds_Tag));
    }
    if (const Node* tabOrder = xml.GetNextChildByName(kXMLEngine_TabOrder_Tag, element)) {
        Zelto::IndexList list;
        // Entries are taken in document order, and their id attributes are not consulted.
        for (const Node* entry = xml.GetFirstChild(tabOrder); entry; entry = entry->next) {
            list.push_back(static_cast<int16_t>(xml.GetNodeValueWithoutCDATAIfPresent(entry).StringToNum()));
        }
        if (!list.empty()) object.SaveTabOrderList(std::move(list), false);
    }
    if (const unistring rotation = xml.GetAttribute(kXMLEngine_Orientation_Tag, element); !rotation.empty()) {
        object.SetRotation(static_cast<int16_t>(rotation.StringToNum()));
    }
    DoPreCommitProcessing_ObjList(&xml, element, mObjectStore, key);
    // An object read over another keeps that one's identity.
    if (IsObjectReplace() && mObjectStore && key == *GetReplacementMemberKey()) {
        // The string holds the source UUID of the object that was replaced, or is empty if that
        // one had none. If SetFromHex returns false, a default UUID is stored instead.
        UUniqueID source;
        if (!source.SetFromHex(sourceUUID)) source = UUniqueID();
        mObjectStore->SetUUID(key, source, false);
    }
}

// Swaps the new object in for the one that the replacement mode names. Returns the object on
// success, which tells PlaceObject to release its ownership, and null when there is nothing to
// replace or the swap fails, so that the object can go to the container instead.
LayoutObject* ObjectTransferLayouts::FetchReplacementLayoutObjectIfNeeded(LayoutObject& object, unistring& sourceUUID) {
    // A whole-layout replace names the layout, not an object.
    if (!IsObjectReplace() || !mObjectStore) return nullptr;
    const HBAbstractKey key = *GetReplacementMemberKey();
    LayoutObject* existing = mObjectStore->Get(key);
    if (!existing) return nullptr;
    // Both UUIDs are read before the swap, while the old object still stands under the key. The
    // object's own UUID is put back right after it, and the source UUID travels through sourceUUID
    // to the reading of the base properties.
    const UUniqueID uuid = mObjectStore->GetUUID(key, true);
    const UUniqueID source = mObjectStore->GetUUID(key, false);
    sourceUUID = source.IsNull() ? unistring() : source.ConvertToHex();
    if (!existing->Replace(&object)) return nullptr;
    mObjectStore->SetUUID(key, uuid, true);
    return &object;
}

}  // namespace Zelto
