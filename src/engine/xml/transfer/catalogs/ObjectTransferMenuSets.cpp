#include "engine/xml/transfer/catalogs/ObjectTransferMenuSets.h"

#include <algorithm>

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {

ObjectTransferMenuSets::ObjectTransferMenuSets()
    : ObjectTransferMemberBase(kObjectTransferType_MenuSets, TransferClashKind::kMenuSets) {}

ObjectTransferMenuSets::~ObjectTransferMenuSets() = default;

TFCustomMenuSetCatalog* ObjectTransferMenuSets::GetMenuSetCatalog() const {
    return dynamic_cast<TFCustomMenuSetCatalog*>(GetCatalog());
}

bool ObjectTransferMenuSets::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    TFCustomMenuSetCatalog* catalog = GetMenuSetCatalog();
    if (!catalog || !GetKeys() || GetKeys()->empty()) return false;
    TF_XML_Result* catalogElement = catalog->SerializeToXML(xml, element, this);
    if (!catalogElement) return false;
    // The count is of the sets asked for, also those that write no element.
    const unistring count = unistring::NumToString(GetKeys()->size());
    xml.SetAttribute(kXMLEngine_membercount_Attribute, count, catalogElement);
    TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, catalogElement);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, count, list);
    TFCustomMenuSet set(*catalog);
    for (const HBAbstractKey& key : *GetKeys()) {
        set.SetKey(key);
        set.SerializeToXML(xml, list, this);
    }
    ObjectTransferUtility::EmbedCustomMenuSetReference(this, xml, catalogElement, catalog->GetDefaultMenuSetKey(),
                                                       catalog->GetFileUser());
    EmbedMemberIdentity(xml, catalogElement, *catalog, false);
    ObjectTransferUtility::EmbedCustomList(this, xml, catalogElement, *catalog);
    ObjectTransferUtility::EmbedSortOrder(this, xml, catalogElement, *catalog);
    return true;
}

namespace {

/// Whether the file that the catalog element was written of kept the standard menu set, as its custom order tells;
/// a document without an order is taken to come from one that did.
bool KeptStandardSet(TF_XML_Results& xml, TF_XML_Result* element, DBCatalog& catalog) {
    if (!xml.GetNextChildByName(kXMLEngine_CustomOrderList_Tag, element)) return true;
    const std::vector<HBAbstractKey> order = ObjectTransferUtility::ExtractCustomList(nullptr, xml, element, catalog);
    return std::ranges::find(order, KStandardMenuSet) != order.end();
}

}  // namespace

bool ObjectTransferMenuSets::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    TFCustomMenuSetCatalog* catalog = GetMenuSetCatalog();
    if (!element || !catalog || !catalog->IsOpen() || !GetSecondCatalog()) return false;
    // A file made outside the application may keep no standard menu set, and a file made of its document keeps none
    // either, so that the two are written alike.
    if (IsCreatingTFITemplates() && catalog->GetMemberCount(false) == 0 && KeptStandardSet(xml, element, *catalog)) {
        // The first set stands for the standard menus and takes their reserved key, which no document's set has: a
        // key of the serial would be the one that the document's first set brings.
        TFCustomMenuSet first(*catalog);
        if (!first.Create(KStandardMenuSet)) static_cast<void>(first.Commit(false, nullptr));
    }
    const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, element);
    for (TF_XML_Result* child = xml.GetFirstChild(list); child; child = child->next) ReadSet(xml, child, *catalog);

    const HBAbstractKey defaultSet =
        ObjectTransferUtility::ExtractCustomMenuSetReference(this, xml, element, catalog->GetFileUser(), catalog);
    // A reference that finds no set leaves the default as it was, and is named; one to no set (id 0) finds none.
    const bool found = defaultSet != KNull && defaultSet != KUnknown;
    ObjectTransferUtility::NameUnresolvedReference(
        xml, xml.GetNextChildByName(kXMLEngine_CustomMenuSetReference_Tag, element), found);
    if (found) static_cast<void>(catalog->SetDefaultMenuSetKey(defaultSet));
    return true;
}

void ObjectTransferMenuSets::ReadSet(TF_XML_Results& xml, TF_XML_Result* element, TFCustomMenuSetCatalog& catalog) {
    BeginMemberRead();
    TFCustomMenuSet set(catalog);
    const bool newKey = GetProcessingMode() == ObjectTransferProcessingMode::kCopyPaste || CreatesNewKeys();
    Error error = CreateMember(xml, element, set, GetDocumentSerialKey(xml, element), newKey);
    if (error == Error::kIDExists) return;
    if (!error) error = set.DeserializeFromXML(xml, element, this) ? Error::kNone : Error::kXMLInsufficient;
    if (!error) {
        DoPreCommitProcessing(&xml, element, set);
        error = set.Commit(true, nullptr);
    }
    if (error) {
        AbandonMember(set, error);
        return;
    }
    ListMemberKey(set.GetKey());
}

Error ObjectTransferMenuSets::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    if (!element || !GetMenuSetCatalog()) return Error::kUnknown;
    return Replace_MenuSet(xml, element);
}

Error ObjectTransferMenuSets::Replace_MenuSet(TF_XML_Results& xml, TF_XML_Result* element) {
    TFCustomMenuSet set(*GetMenuSetCatalog(), GetCatalogMemberKey());
    if (const Error error = set.Open(false)) return error;
    if (!set.DeserializeFromXML(xml, element, this)) return AbandonMember(set);
    if (const Error error = set.Commit(true, nullptr)) return AbandonMember(set, error);
    return Error::kNone;
}

}  // namespace Zelto
