/*
 * Gives record data transfers their default way of starting a document and of finding the first
 * item in an existing one.
 */
#include "engine/xml/transfer/DataTransferBase.h"

#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/DataServicesBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

constexpr XMLEngineWord kDataVersionText = u"1";

}  // namespace

DataTransferBase::~DataTransferBase() = default;

// The key is copied, so the caller's may go away afterwards.
void DataTransferBase::SetCatalogMemberKey(const HBAbstractKey* key) { mMemberKey = key ? *key : KNull; }

TF_XML_Result* DataTransferBase::PrepNewXML(TF_XML_Results& xml) {
    TF_XML_Result* root = ObjectTransferUtility::MakeXML2Header(
        xml, ObjectTransferProcessingMode::kDynamicTemplate, unistring(kDataVersionText), DataServicesBase::GetSource(),
        nullptr, false, false, false);
    // Written empty to give the subclass an attribute to fill; skipped when no root was made.
    if (root) xml.SetAttribute(kXMLEngine_membercount_Attribute, {}, root);
    return root;
}

TF_XML_Result* DataTransferBase::LocateFirstItemNode(TF_XML_Results& xml) {
    // The item's tag comes from the virtual GetXMLParentTag, which is empty in this class, so a
    // subclass has to name it for the search.
    const TF_XML_Result* header = ObjectTransferUtility::GetXML2HeaderNode(xml, ObjectTransferProcessingMode::kUnknown);
    return header ? xml.GetNextChildByName(GetXMLParentTag(), header) : nullptr;
}

}  // namespace Zelto
