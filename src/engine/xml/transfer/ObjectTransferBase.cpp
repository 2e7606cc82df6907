#include "engine/xml/transfer/ObjectTransferBase.h"

#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

/// Copy and paste documents carry this version text rather than a dotted one.
constexpr XMLEngineWord kCopyPasteVersionText = u"1";

}  // namespace

ObjectTransferBase::ObjectTransferBase(uint16_t type) : mType(type), mMemberKey(KNull) {}

ObjectTransferBase::~ObjectTransferBase() = default;

uint32_t ObjectTransferBase::GetProcessingMode() const {
    return mProcessingInfo ? mProcessingInfo->processingMode : ObjectTransferProcessingMode::kUnknown;
}

void ObjectTransferBase::SetCatalogMemberKey(const HBAbstractKey* key) { mMemberKey = key ? *key : KNull; }

unistring ObjectTransferBase::GetValueFromMap(const unistring& id) const {
    if (id.empty() || !mStrings) return id;
    unistring value = mStrings->GetMapValue(id);
    return value.empty() ? id : value;
}

unistring ObjectTransferBase::SetValueToMap(const unistring& key, const unistring& value, bool add) {
    return DotStringsManager::SetValueToMap(key, value, add, mStrings.get());
}

bool ObjectTransferBase::UpdateMapValue(const unistring& key, const unistring& value) {
    return mStrings && mStrings->UpdateMapValue(key, value);
}

bool ObjectTransferBase::HasMapValue(const unistring& text) const { return mStrings && mStrings->HasMapKey(text); }

bool ObjectTransferBase::HasMapKey(const unistring& text) const { return mStrings && mStrings->HasMapValue(text); }

unistring ObjectTransferBase::GetKeyFromMap(const unistring& text) const {
    return mStrings ? mStrings->GetMapKey(text) : unistring();
}

void ObjectTransferBase::SetReplacementMode(const HBAbstractKey* item, const HBAbstractKey* member) {
    mReplacementItem = item;
    mReplacementMember = member;
}

void ObjectTransferBase::GetActionCounts(uint64_t& first, uint64_t& second, uint64_t& third) const {
    first = mActionCounts[0];
    second = mActionCounts[1];
    third = mActionCounts[2];
}

void ObjectTransferBase::SetCatalogs(DBCatalog* catalog, DBCatalog* second) {
    mCatalog = catalog;
    mSecondCatalog = second;
}

TF_XML_Result* ObjectTransferBase::PrepNewXML(TF_XML_Results& xml) {
    const DBFileUser* file = mCatalog ? &mCatalog->GetFileUser() : nullptr;
    return ObjectTransferUtility::MakeXML2Header(xml, ObjectTransferProcessingMode::kCopyPaste,
                                                 unistring(kCopyPasteVersionText),
                                                 ObjectTransferServicesBase::GetSource(), file, false, false, false);
}

TF_XML_Result* ObjectTransferBase::LocateFirstItemNode(TF_XML_Results& xml) {
    const TF_XML_Result* root = xml.GetNextByName(kXMLEngine_TFObjectTransfer_Root_Tag);
    return root ? xml.GetNextChildByName(GetXMLParentTag(), root) : nullptr;
}

void ObjectTransferBase::RearmTask() {
    mTask->Reset(mTask->GetStart(), mTask->GetEnd(), mTask->GetCurrent(), mTaskText);
}

void ObjectTransferBase::BeginTask(const unistring& text) {
    if (!mTask) return;
    mTaskText = text;
    mTask->Begin();
    RearmTask();
}

void ObjectTransferBase::EndTask() {
    if (mTask) mTask->End();
}

bool ObjectTransferBase::IncrementTaskStep() {
    if (!mTask) return true;
    if (TaskIsAborted() || !mTask->Continue(mTask->GetCurrent() + 1)) return false;
    if (!mTaskText.empty()) RearmTask();
    return true;
}

bool ObjectTransferBase::TaskIsAborted() const {
    if (!mTask) return false;
    const TaskHandler* handler = mTask->GetHandler();
    return handler && handler->IsCancelled();
}

}  // namespace Zelto
