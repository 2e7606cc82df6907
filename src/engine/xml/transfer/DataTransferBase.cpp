#include "engine/xml/transfer/DataTransferBase.h"

#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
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

void DataTransferBase::SetCatalogMemberKey(const HBAbstractKey* key) { mMemberKey = key ? *key : KNull; }

TF_XML_Result* DataTransferBase::PrepNewXML(TF_XML_Results& xml) {
    TF_XML_Result* root = ObjectTransferUtility::MakeXML2Header(
        xml, ObjectTransferProcessingMode::kDynamicTemplate, unistring(kDataVersionText), DataServicesBase::GetSource(),
        nullptr, false, false, false);
    if (root) xml.SetAttribute(kXMLEngine_membercount_Attribute, {}, root);
    return root;
}

TF_XML_Result* DataTransferBase::LocateFirstItemNode(TF_XML_Results& xml) {
    const TF_XML_Result* header = ObjectTransferUtility::GetXML2HeaderNode(xml, ObjectTransferProcessingMode::kUnknown);
    return header ? xml.GetNextChildByName(GetXMLParentTag(), header) : nullptr;
}

unistring DataTransferBase::GetValueFromMap(const unistring& id) const {
    if (id.empty() || !mStrings) return id;
    unistring value = mStrings->GetMapValue(id);
    return value.empty() ? id : value;
}

unistring DataTransferBase::SetValueToMap(const unistring& key, const unistring& value, bool add) {
    return DotStringsManager::SetValueToMap(key, value, add, mStrings.get());
}

bool DataTransferBase::UpdateMapValue(const unistring& key, const unistring& value) {
    return mStrings && mStrings->UpdateMapValue(key, value);
}

bool DataTransferBase::HasMapKey(const unistring& text) const { return mStrings && mStrings->HasMapValue(text); }

bool DataTransferBase::HasMapValue(const unistring& text) const { return mStrings && mStrings->HasMapKey(text); }

unistring DataTransferBase::GetKeyFromMap(const unistring& text) const {
    return mStrings ? mStrings->GetMapKey(text) : unistring();
}

void DataTransferBase::RearmTask() { mTask->Reset(mTask->GetStart(), mTask->GetEnd(), mTask->GetCurrent(), mTaskText); }

void DataTransferBase::BeginTask(const unistring& text) {
    if (!mTask) return;
    mTaskText = text;
    mTask->Begin();
    RearmTask();
}

void DataTransferBase::EndTask() {
    if (mTask) mTask->End();
}

bool DataTransferBase::IncrementTaskStep() {
    if (!mTask) return false;
    if (TaskIsAborted() || !mTask->Continue(mTask->GetCurrent() + 1)) return false;
    if (!mTaskText.empty()) RearmTask();
    return true;
}

bool DataTransferBase::TaskIsAborted() const {
    if (!mTask) return true;
    const TaskHandler* handler = mTask->GetHandler();
    return handler && handler->IsCancelled();
}

}  // namespace Zelto
