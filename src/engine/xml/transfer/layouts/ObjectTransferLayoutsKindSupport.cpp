// What the writers and readers of the kinds of objects share: the order of the sections around a kind's element, the
// lists of member objects of containers, and the pictures that graphics and buttons keep in the library.

#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibraryMember.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

void ObjectTransferLayouts::WriteKindSections(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object,
                                              TFLayout& layout) {
    const DBFileUser& file = layout.GetFileUser();
    XMLSerialize_Object_ScriptTriggers(xml, element, object, file);
    XMLSerialize_Object_ConditionalFormatting(xml, element, object, file);
    XMLSerialize_Object_FieldEntryCalc(xml, element, object, file);
    XMLSerialize_Object_HideCondition(xml, element, object, file);
    XMLSerialize_Object_Tooltip(xml, element, object, file);
    XMLSerialize_Object_Accessibility(xml, element, object, file);
    XMLSerialize_Object_ExtendedAttributes(xml, element, object);
    XMLSerialize_Object_LocalCSS(xml, element, &object, file, &layout);
}

void ObjectTransferLayouts::ReadSharedSections(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object,
                                               const DBFileUser& file, bool withTriggers) {
    XMLDeserialize_Object_Accessibility(xml, element, object, file);
    XMLDeserialize_Object_Tooltip(xml, element, object, file);
    XMLDeserialize_Object_FieldEntryCalc(xml, element, object, file);
    XMLDeserialize_Object_HideCondition(xml, element, object, file);
    XMLDeserialize_Object_ConditionalFormatting(xml, element, object, file);
    if (withTriggers) XMLDeserialize_Object_ScriptTriggers(xml, element, object, file);
}

void ObjectTransferLayouts::ReadObjectStyle(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject& object,
                                            const DBFileUser& file, bool refresh) {
    XMLDeserialize_LocalCSS(xml, element, object.GetStyle(), file, nullptr, unistring(kXMLEngine_LocalCSS_Tag));
    if (refresh) object.GetStyle().UpdateFromObject(object, true, false);
}

TF_XML_Result* ObjectTransferLayouts::WriteObjectList(TF_XML_Results& xml, TF_XML_Result* parent,
                                                      const std::vector<LayoutObject*>& objects, TFLayout& layout) {
    TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, parent);
    if (!list) return nullptr;
    // Each element goes first, so the last object is written first.
    uint32_t written = 0;
    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        if (XMLSerialize_Object(xml, list, *object, layout)) ++written;
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(written), list);
    return list;
}

std::vector<LayoutObject*> ObjectTransferLayouts::OwnMembers(const ContainerLayoutObject& container,
                                                             const ILayoutObjectVisitor& visitor) {
    std::vector<LayoutObject*> members;
    for (LayoutObject* member : container.GetContainer()) {
        if (member && visitor(*member)) members.push_back(member);
    }
    return members;
}

void ObjectTransferLayouts::ReadObjectList(TF_XML_Results& xml, TF_XML_Result* parent, LayoutPart* part,
                                           ContainerLayoutObject& container, TFLayout& layout,
                                           const std::function<void(TF_XML_Result*, LayoutObject*)>& read) {
    TF_XML_Result* list = parent ? xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, parent) : nullptr;
    if (!list) return;
    // A whole-layout replace replaces no object, and keeps its key for the rest of the layout.
    if (IsObjectReplace()) SetReplacementMode(GetReplacementItemKey(), nullptr);
    // The readers call each other once for each level of the document; no container takes members deeper.
    if (mObjectListDepth >= ContainerLayoutObject::kMaxNestingDepth) return;
    ++mObjectListDepth;
    for (TF_XML_Result* child = xml.GetFirstChild(list); child; child = child->next) {
        LayoutObject* object = XMLDeserialize_Object(xml, child, part, &container, layout);
        if (read) read(child, object);
    }
    --mObjectListDepth;
}

HBAbstractKey ObjectTransferLayouts::ReadLibraryPicture(TF_XML_Results& xml, TF_XML_Result* parent,
                                                        const DBFileUser& file) {
    DBBinaryData data;
    HBAbstractKey key = ObjectTransferUtility::ExtractLibraryKeyOrBinaryData(this, xml, parent, file, &data);
    if (key == KNull) {
        // A picture that the document names in the library, and that neither the file's library nor the document has,
        // is named.
        if (data.GetCount() == 0) {
            const TF_XML_Result* binary = xml.GetNextChildByName(kXMLEngine_BinaryData_Tag, parent);
            NameUnresolved(xml, kXMLEngine_LibraryReference_Tag, binary, KNull);
        }
        if (data.GetCount() > 0 && !data.Save(file, KUnknown)) key = data.GetLibraryKey();
        if (key == KUnknown) key = KNull;
        return key;
    }
    DBLibraryMember member(file.GetLibraryCatalog(), key);
    if (!member.Open()) {
        member.AdjustReferenceCount(1);
        if (member.Commit()) member.Abort();
    }
    return key;
}

}  // namespace Zelto
