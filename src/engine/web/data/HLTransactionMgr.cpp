#include "engine/web/data/HLTransactionMgr.h"

#include "datacore/records/edit/DBTransaction.h"

#include "engine/web/data/DataServiceUnbuilt.h"

HLTransactionMgr::HLTransactionMgr(Zelto::DBTransaction* transaction)
    : mOwnTransaction(std::make_unique<Zelto::DBTransaction>(true)), mTransaction(transaction) {}

HLTransactionMgr::~HLTransactionMgr() = default;

bool HLTransactionMgr::beginTransaction() {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLTransactionMgr::beginTransaction");
}

Zelto::DBError HLTransactionMgr::commitTransaction() {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLTransactionMgr::commitTransaction");
}

Zelto::DBError HLTransactionMgr::abortTransaction(bool /*clear*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLTransactionMgr::abortTransaction");
}

bool HLTransactionMgr::isTransactionTimeOut() const {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLTransactionMgr::isTransactionTimeOut");
}

Zelto::DBError HLTransactionMgr::commitOrAbort(const HLResultSetSpec& /*spec*/, const Zelto::DBError& /*error*/,
                                               HLSession* /*session*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLTransactionMgr::commitOrAbort");
}
