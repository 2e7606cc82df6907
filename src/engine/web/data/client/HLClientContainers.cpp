#include "engine/web/data/HLUtils.h"
#include "engine/web/data/client/HLClient.h"

#include "engine/web/data/DataServiceUnbuilt.h"

Zelto::DBError HLClient::checkContainerField(Zelto::TFFileUser& /*file*/, const Zelto::TFLayout& /*layout*/,
                                             HLFieldSpec& /*spec*/, uint32_t& /*maxBytes*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::checkContainerField");
}

Zelto::DBError HLClient::insertIntoContainerField(const HLResultSetSpec& /*spec*/, Zelto::TFFileUser& /*file*/,
                                                  Zelto::TFWindowModel* /*window*/, HLSession* /*session*/,
                                                  HLTransactionMgr* /*manager*/, const Zelto::TFLayout& /*layout*/,
                                                  const std::string& /*recordId*/, const std::string& /*fieldName*/,
                                                  const std::string& /*repetition*/, const std::string& /*path*/,
                                                  std::optional<uint64_t> /*modId*/, std::string& /*newModId*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::insertIntoContainerField");
}

void HLClient::FillInAuthenticationInfo(HLResultSetSpec& /*spec*/, Zelto::DBAuthenticationInfo& /*info*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::FillInAuthenticationInfo");
}

void HLClient::FillInDataSourceSpec(HLDataSourceSpec& /*dataSource*/, Zelto::TFWindowModel* /*window*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::FillInDataSourceSpec");
}

void HLUtils::SetAuthenticationInfo(const Zelto::unistring& /*first*/, const Zelto::unistring& /*second*/,
                                    bool /*guest*/, bool /*oAuth*/, bool /*tokenOnly*/,
                                    Zelto::DBAuthenticationInfo& /*info*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLUtils::SetAuthenticationInfo");
}
