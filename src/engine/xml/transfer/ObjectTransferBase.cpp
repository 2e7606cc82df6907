/*
 * Holds the state that object transfers share and supplies their defaults for starting a document,
 * finding its first item and reporting formulas that were turned into comments. Such a report goes
 * to an owning transfer if one is set, otherwise to the processing information and the logger,
 * each of which may be absent.
 */
#include "engine/xml/transfer/ObjectTransferBase.h"

#include "datacore/catalog/DBCatalog.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/logs.h"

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

void ObjectTransferBase::CommentOutCalculation(const unistring& where, const Error& why) {
    // Returning here means the owner alone records the formula, and this object's own processing
    // information and logger stay untouched. Owners must not form a loop, or the call would never
    // end.
    if (mCalculationsOwner) return mCalculationsOwner->CommentOutCalculation(where, why);
    // A reason of its own names what the formula lacks.
    const ExtendedError* detail = why.GetExtendedError();
    const unistring reason = detail ? detail->GetText() : GetErrorMessage(why);
    if (mProcessingInfo) {
        // The text and the code are pushed as a pair, so entry n of one list belongs to entry n of
        // the other; keep both pushes together.
        mProcessingInfo->commentedOut.push_back(
            FormatLocalized(StringId::kTransferFormulaCommentedOut, {where, reason}));
        mProcessingInfo->commentedOutCodes.push_back(why.GetNumber());
    }
    if (!mLogger) return;
    mLogger->Log(StringId::kTransferFormulaCommentedOut, why.GetNumber(), where, reason);
    // Flushed for each formula, so the entry leaves the stream's buffer without waiting for later
    // ones.
    mLogger->GetOStream().flush();
}

void ObjectTransferBase::SetCatalogMemberKey(const HBAbstractKey* key) { mMemberKey = key ? *key : KNull; }

void ObjectTransferBase::SetReplacementMode(const HBAbstractKey* item, const HBAbstractKey* member) {
    // Only the pointers are kept, unlike the member key, which is copied; both keys must stay
    // alive while the transfer uses them.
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
    // A transfer may start a document before it has a catalog; the header is then made with a null
    // file.
    const DBFileUser* file = mCatalog ? &mCatalog->GetFileUser() : nullptr;
    return ObjectTransferUtility::MakeXML2Header(xml, ObjectTransferProcessingMode::kCopyPaste,
                                                 unistring(kCopyPasteVersionText),
                                                 ObjectTransferServicesBase::GetSource(), file, false, false, false);
}

TF_XML_Result* ObjectTransferBase::LocateFirstItemNode(TF_XML_Results& xml) {
    const TF_XML_Result* root = xml.GetNextByName(kXMLEngine_TFObjectTransfer_Root_Tag);
    // Without the root there is nothing to search, and the answer is null. The tag is virtual and
    // empty in this class, so subclasses decide what counts as an item.
    return root ? xml.GetNextChildByName(GetXMLParentTag(), root) : nullptr;
}

}  // namespace Zelto
