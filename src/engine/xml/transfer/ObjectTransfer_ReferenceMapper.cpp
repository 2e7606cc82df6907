/*
 * Maps the ids that members had in the source file to the serial numbers of the members made for
 * them. A copy records ids and saves them; a paste loads them or gathers them from the members,
 * and can trim them to those present. CreateObjects must then run before GetReferenceKey can give
 * the new keys, since a recorded id holds 0 until that time.
 */
#include "engine/xml/transfer/ObjectTransfer_ReferenceMapper.h"

#include <ranges>
#include <set>

#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferCatalogBase.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

void ObjectTransfer_ReferenceMapper::AddReference(const unistring& /*name*/, const unistring& id) {
    // Overwriting means that recording an id again after CreateObjects loses the key of its new
    // member.
    mReferences.insert_or_assign(id, 0);
}

void ObjectTransfer_ReferenceMapper::SaveReferences(TF_XML_Results& xml, TF_XML_Result* element) const {
    if (!element) return;
    TF_XML_Result* index = xml.AddChild(kXMLEngine_PasteIndexList_Tag, {}, element);
    if (!index) return;
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(mReferences.size()), index);
    // Each new child goes first, so the ids are added from the last.
    for (const auto& id : mReferences | std::views::keys | std::views::reverse) {
        xml.SetAttribute(kXMLEngine_id_Attribute, id, xml.AddChild(kXMLEngine_Object_Tag, {}, index));
    }
}

void ObjectTransfer_ReferenceMapper::LoadReferences(const TF_XML_Results& xml, const TF_XML_Result* element) {
    if (!element) return;
    // Loading adds to the ids already held, and a document without the list leaves them as they
    // were.
    const TF_XML_Result* index = xml.GetNextChildByName(kXMLEngine_PasteIndexList_Tag, element);
    if (!index) return;
    for (const TF_XML_Result* child = xml.GetFirstChild(index); child; child = xml.GetNextPeer(child)) {
        if (!child->name.CaseInsensitiveEqual(kXMLEngine_Object_Tag)) continue;
        AddReference(xml.GetAttribute(kXMLEngine_name_Attribute, child),
                     xml.GetAttribute(kXMLEngine_id_Attribute, child));
    }
}

void ObjectTransfer_ReferenceMapper::IndexMembers(const TF_XML_Results& xml, const TF_XML_Result* members) {
    for (const TF_XML_Result* member = xml.GetFirstChild(members); member; member = xml.GetNextPeer(member)) {
        // An empty id would become an entry of its own, for which CreateObjects would make a
        // member.
        if (const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, member); !id.empty()) AddReference({}, id);
    }
}

void ObjectTransfer_ReferenceMapper::KeepReferencesOf(const TF_XML_Results& xml, const TF_XML_Result* members) {
    std::set<unistring> carried;
    for (const TF_XML_Result* member = xml.GetFirstChild(members); member; member = xml.GetNextPeer(member)) {
        carried.insert(xml.GetAttribute(kXMLEngine_id_Attribute, member));
    }
    std::erase_if(mReferences, [&](const auto& reference) { return !carried.contains(reference.first); });
}

Error ObjectTransfer_ReferenceMapper::CreateObjects(ObjectTransferCatalogBase* transfer,
                                                    std::vector<HBAbstractKey>& keys) {
    keys.clear();
    if (!transfer || !mCatalog) return Error::kCommandInvalid;
    // The serial is bound by reference, so the assignment below lands in the map. With ids "9" and
    // "10", the first key made belongs to "10".
    for (auto& [id, serial] : mReferences) {
        HBAbstractKey key;
        if (const Error error = transfer->PrecreateCatalogMember(key)) return error;
        keys.push_back(key);
        serial = key.GetSerialKeyValue();
    }
    return {};
}

HBAbstractKey ObjectTransfer_ReferenceMapper::GetReferenceKey(const unistring& name, const unistring& id) const {
    // An indexed id never falls through to the catalog, even while its serial is 0. Otherwise a
    // pasted reference could reach an unrelated member that matches the same id or name in the
    // destination.
    if (const auto entry = mReferences.find(id); entry != mReferences.end()) {
        return HBAbstractKey::FromSerial(entry->second);
    }
    return ObjectTransfer_FindMatchingCatalogMemberUUID(mCatalog, id, name, {}, {}, nullptr);
}

}  // namespace Zelto
