/*
 * Replaces a stored layout, or one object of it, with what an XML element holds, adds an object to
 * a part, and builds the frame of a modify action that points at a layout, a part and a button.
 * Replace picks its path by whether an item key is set, and runs Replay_ProcessList after either.
 * Both replace paths work on a layout opened here that is then committed or aborted, so an exit
 * between the two has to abort. mObjectStore holds the layout's store while objects are read, and
 * each path that reads objects clears it before returning.
 */
#include <vector>

#include "basekit/text/DotStringsManager.h"
#include "datacore/store/HBPosition.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// The records of a layout that its objects and triggers rebuild, and that a whole-layout replace drops first.
constexpr HBAbstractKey kRebuiltLayoutRecords[] = {KSortOrder, KMasterList, KTabOrder, KScriptTriggers};

// Walks the sibling chain from the first child, so children of every name count, and an element
// without children gives 0.
size_t CountChildren(const TF_XML_Results& xml, const Node* element) {
    size_t count = 0;
    for (const Node* child = xml.GetFirstChild(element); child; child = child->next) ++count;
    return count;
}

// The count is taken once and not kept up to date, so this has to run after the last child is
// added.
void SetMemberCount(TF_XML_Results& xml, Node* element) {
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(CountChildren(xml, element)), element);
}

// Both callers keep the iterator alive for as long as they use the returned part. Null means that
// the layout has no part of this type.
LayoutPart* FirstPartOfType(LayoutPartListIter& parts, PartType type) {
    for (int16_t index = 0; index < parts.GetCount(); ++index) {
        if (parts[index].GetType() == type) return &parts[index];
    }
    return nullptr;
}

/// Whether the "Layout" of a modify action names the layout, by its plain name or by that of the strings manager.
bool NamesLayout(const TF_XML_Results& xml, const Node* candidate, const unistring& name) {
    const Node* reference = xml.GetNextChildByName(kXMLEngine_LayoutReference_Tag, candidate);
    const unistring given = xml.GetAttribute(kXMLEngine_name_Attribute, reference);
    if (given.empty()) return false;
    // The mapped form is the kDotStringsLayout prefix followed by the name. For a layout named
    // Contacts, both "contacts" and the prefix with "CONTACTS" match, since case is ignored.
    unistring mapped(kDotStringsLayout);
    mapped += name;
    return given.CaseInsensitiveEqual(mapped) || given.CaseInsensitiveEqual(name);
}

}  // namespace

Error ObjectTransferLayouts::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    if (!GetReplacementMemberKey() || !element) return Error::kUnknown;
    const Error replaced = GetReplacementItemKey() ? Replace_LayoutObject(xml, element) : Replace_Layout(xml, element);
    // A replace reads one layout, or one object, into a file that has every other layout already.
    Replay_ProcessList();
    return replaced;
}

Error ObjectTransferLayouts::Replace_Layout(TF_XML_Results& xml, TF_XML_Result* layoutElement) {
    auto* catalog = dynamic_cast<TFLayoutCatalog*>(GetCatalog());
    if (!GetReplacementMemberKey() || !layoutElement || !catalog) return Error::kUnknown;
    // For a whole layout the member key is the layout's own key. In Replace_LayoutObject the
    // member key names the object and the item key names the layout.
    TFLayout layout(*catalog, *GetReplacementMemberKey());
    if (const Error error = layout.Open(false, false)) {
        layout.Abort();
        return error;
    }
    // An element that is no layout replaces nothing, and leaves the old records.
    if (!IsNamed(layoutElement, kXMLEngine_Layout_Tag)) {
        layout.Abort();
        return Error::kNone;
    }
    // The storage engine refuses the change.
    HBPosition records;
    if (!layout.SetupNodePos(records, layout.GetItemPosKey())) {
        layout.Abort();
        return Error::kNoPrivilege;
    }
    for (const HBAbstractKey& key : kRebuiltLayoutRecords) {
        // A true result means failure. Records dropped in earlier rounds of the loop are kept
        // after all, since nothing is committed before the abort.
        if (records.Delete(key)) {
            layout.Abort();
            return Error::kNoPrivilege;
        }
    }
    // The old records go in the commit of what the document brings: a layout that cannot be stored stays as it was.
    BeginMemberRead();
    // The error is handed to AbandonMember and ends with this statement, which is why the method
    // returns GetAbandonError and not a local value.
    if (const Error error = ReadLayout(xml, layoutElement, layout, false)) AbandonMember(layout, error);
    mObjectStore = nullptr;
    return GetAbandonError();
}

Error ObjectTransferLayouts::Replace_LayoutObject(TF_XML_Results& xml, TF_XML_Result* objectElement) {
    auto* catalog = dynamic_cast<TFLayoutCatalog*>(GetCatalog());
    if (!GetReplacementItemKey() || !GetReplacementMemberKey() || !objectElement || !catalog) return Error::kUnknown;
    TFLayout layout(*catalog, *GetReplacementItemKey());
    if (const Error error = layout.Open(false, false)) return error;
    LayoutObjectStore& store = layout.GetObjectStore();
    LayoutObject* object = store.Get(*GetReplacementMemberKey());
    if (!object) {
        layout.Abort();
        return Error::kNone;
    }
    // Taken before the read, so that the new object goes into the container that held the old one.
    // An object without a parent is left as it is.
    ContainerLayoutObject* parent = object->GetParent();
    LayoutPartListIter parts = layout.GetPartList();
    LayoutPart* part = nullptr;
    // An object that lies in no part is read into the first body part. If the layout has no body
    // either, the check below aborts without an error.
    if (object->FindPart(parts, part) == LayoutPartListIter::kNoPart || !part) {
        part = FirstPartOfType(parts, PartType::kBody);
    }
    if (!part || !parent) {
        layout.Abort();
        return Error::kNone;
    }
    // The layout itself gives up the replaced object's picture when it commits, and keeps it when it aborts.
    mObjectStore = &store;
    XMLDeserialize_Object(xml, objectElement, part, parent, layout);
    mObjectStore = nullptr;
    const Error error = layout.Commit(true, nullptr, true);
    // On failure the old object stays stored, as it was.
    if (error) layout.Abort();
    // Runs after the commit or the abort, on both outcomes, and is told which of them happened.
    SettleLibraryReferences(layout.GetFileUser(), !error);
    return error;
}

// Finds or adds the path Structure, ModifyAction, LayoutCatalog, Layout, PartsList, Part, and
// returns the part for the caller to fill. A document without a root or without a Structure
// element gives null and stays unchanged.
TF_XML_Result* ObjectTransferLayouts::XMLSerialize_ModifyAction_Part(TF_XML_Results& xml, TFLayout& layout) {
    Node* root = xml.GetNextPeer(nullptr);
    Node* structure = root ? xml.GetNextChildByName(kXMLEngine_Structure_Tag, root) : nullptr;
    if (!structure) return nullptr;
    Node* modify = ObjectTransferUtility::EmbedChildNode(xml, structure, kXMLEngine_ModifyAction_Tag);
    Node* catalog = ObjectTransferUtility::EmbedChildNode(xml, modify, kXMLEngine_LayoutCatalog_Tag);
    const unistring name = layout.GetName();
    Node* match = nullptr;
    for (Node* candidate = xml.GetNextChildByName(kXMLEngine_Layout_Tag, catalog); candidate && !match;
         candidate = candidate->next) {
        // The walk covers every later sibling, whatever its name. An element whose reference gives
        // no matching name is passed over.
        if (NamesLayout(xml, candidate, name)) match = candidate;
    }
    Node* partsList = nullptr;
    if (match) {
        partsList = ObjectTransferUtility::EmbedChildNode(xml, match, kXMLEngine_PartsList_Tag);
    } else {
        Node* added = xml.AddChild(kXMLEngine_Layout_Tag, {}, catalog);
        partsList = xml.AddChild(kXMLEngine_PartsList_Tag, {}, added);
        // The reference carries the name that NamesLayout compares, so a later call for the same
        // layout finds this element instead of adding a second one.
        ObjectTransferUtility::EmbedLayoutReference(this, xml, added, layout);
    }
    Node* part = ObjectTransferUtility::EmbedChildNode(xml, partsList, kXMLEngine_Part_Tag);
    // Counted after the branch, so that a layout just added is included.
    SetMemberCount(xml, catalog);
    return part;
}

// Copies the chain of elements above the current one into the modify action, with the button
// turned into a reference. With the ancestors Step, action, Button, LayoutObject and ObjectList,
// the result is ObjectList, LayoutObjectReference, Button, action, Step, and then ParameterValues,
// which is returned.
TF_XML_Result* ObjectTransferLayouts::XMLSerialize_ModifyAction_Button_StepParameterValues(
    TF_XML_Results& xml, TF_XML_Result* modifyPart, TF_XML_Result* current, ScriptStep& step, LayoutObject& button) {
    if (!modifyPart || !current) return nullptr;
    std::vector<const Node*> path;
    for (const Node* ancestor = current->parent; ancestor; ancestor = ancestor->parent) {
        path.push_back(ancestor);
        // The nearest object list is the outermost element copied, so groups or other containers
        // further out do not appear. Without such a list the path runs up to the root.
        if (ancestor->name.CaseInsensitiveEqual(kXMLEngine_ObjectList_Tag)) break;
    }
    if (path.empty()) return nullptr;

    Node* produced = modifyPart;
    Node* objectList = nullptr;
    // The path was gathered from the inside out, so it is walked backwards to create each parent
    // before its child.
    for (auto element = path.rbegin(); element != path.rend(); ++element) {
        const unistring& name = (*element)->name;
        if (name.CaseInsensitiveEqual(kXMLEngine_LayoutObject_Tag)) {
            Node* reference = xml.AddChild(kXMLEngine_LayoutObject_Tag, {}, produced);
            XMLSerialize_Object_BaseProperties(xml, reference, button);
            xml.DeleteChild(reference, xml.GetNextChildByName(kXMLEngine_Bounds_Tag, reference));
            xml.DeleteChild(reference, xml.GetNextChildByName(kXMLEngine_Options_Tag, reference));
            // XMLDeserialize_Object_Button looks up an existing button by name under this tag,
            // while a LayoutObject tag would make it create a new one.
            reference->name = unistring(kXMLEngine_LayoutObjectReference_Tag);
            produced = reference;
        } else if (name.CaseInsensitiveEqual(kXMLEngine_Step_Tag)) {
            Node* stepElement = xml.AddChild(kXMLEngine_Step_Tag, {}, produced);
            if (TFLayout* layout = button.GetLayout()) XMLSerialize_Object_Step_Basics(xml, stepElement, step, *layout);
            xml.DeleteChild(stepElement, xml.GetNextChildByName(kXMLEngine_Options_Tag, stepElement));
            produced = stepElement;
        } else {
            produced = ObjectTransferUtility::EmbedChildNode(xml, produced, name);
            if (name.CaseInsensitiveEqual(kXMLEngine_ObjectList_Tag)) objectList = produced;
        }
    }
    Node* values = ObjectTransferUtility::EmbedChildNode(xml, produced, kXMLEngine_ParameterValues_Tag);
    // The count is fixed at 1 while the element is still handed out for filling, so the caller has
    // to add exactly one parameter.
    xml.SetAttribute(kXMLEngine_membercount_Attribute, u"1", values);
    if (objectList) SetMemberCount(xml, objectList);
    return values;
}

// Neither opens nor commits the layout: both are left to the caller. The part type arrives as
// number text, so "3" selects the first part whose PartType has the value 3. A layout without such
// a part is passed over without an error.
Error ObjectTransferLayouts::Add_LayoutObject(TF_XML_Results& xml, TF_XML_Result* objectElement,
                                              const unistring& partType, TFLayout& layout) {
    if (!objectElement || partType.empty()) return Error::kUnknown;
    LayoutPartListIter parts = layout.GetPartList();
    LayoutPart* part = FirstPartOfType(parts, static_cast<PartType>(partType.StringToNum()));
    if (!part) return Error::kNone;
    mObjectStore = &layout.GetObjectStore();
    XMLDeserialize_Object(xml, objectElement, part, &mObjectStore->GetRoot(), layout);
    mObjectStore = nullptr;
    return Error::kNone;
}

}  // namespace Zelto
