#include "engine/web/data/client/HLClient.h"

#include "engine/web/data/DataServiceUnbuilt.h"

Zelto::DBError HLClient::CreateNewRecord(HLResultSetSpec& /*spec*/, HLTransactionMgr* /*manager*/,
                                         std::string& /*recordId*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::CreateNewRecord");
}

Zelto::DBError HLClient::CreateNewRecordOnLayout(HLResultSetSpec& /*spec*/, Zelto::TFLayout& /*layout*/,
                                                 HLTransactionMgr* /*manager*/, std::string& /*recordId*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::CreateNewRecordOnLayout");
}

Zelto::DBError HLClient::DuplicateRecord(HLResultSetSpec& /*spec*/, HLTransactionMgr* /*manager*/,
                                         std::string& /*recordId*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::DuplicateRecord");
}

Zelto::DBError HLClient::EditRecord(HLResultSetSpec& /*spec*/, HLTransactionMgr* /*manager*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::EditRecord");
}

Zelto::DBError HLClient::DeleteRecord(HLResultSetSpec& /*spec*/, HLTransactionMgr* /*manager*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::DeleteRecord");
}

Zelto::DBError HLClient::ExecuteScript(const std::string& /*layoutName*/, HLTransactionMgr* /*manager*/,
                                       Zelto::TFWindowModel* /*window*/, Zelto::TFFileUser& /*file*/,
                                       const RequestParams& /*params*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ExecuteScript");
}
