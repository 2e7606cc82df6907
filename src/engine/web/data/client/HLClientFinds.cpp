#include "engine/web/data/client/HLClient.h"

#include "engine/web/data/DataServiceUnbuilt.h"

Zelto::DBError HLClient::PerformFindUsingQueryParams(HLResultSetSpec& /*spec*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::PerformFindUsingQueryParams");
}

Zelto::DBError HLClient::PerformFindUsingQueryParams(const HLResultSetSpec& /*spec*/, const std::string& /*queryText*/,
                                                     const Zelto::TFLayout& /*layout*/, Zelto::TFFileUser& /*file*/,
                                                     Zelto::TFWindowModel* /*window*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::PerformFindUsingQueryParams");
}

Zelto::DBError HLClient::ParseQueryFields(const std::string& /*queryText*/, std::vector<HLFindRequest>& /*requests*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ParseQueryFields");
}

Zelto::DBError HLClient::PerformFindUsingFieldValues(const HLResultSetSpec& /*spec*/,
                                                     const std::vector<HLFindRequest>& /*requests*/,
                                                     const Zelto::TFLayout& /*layout*/, Zelto::TFFileUser& /*file*/,
                                                     Zelto::TFWindowModel* /*window*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::PerformFindUsingFieldValues");
}

std::string HLClient::ApplyOpToFieldValue(const std::string& /*op*/, const std::string& /*value*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ApplyOpToFieldValue");
}

Zelto::DBError HLClient::ApplySort(Zelto::TFFileUser& /*file*/, Zelto::DBRecordCursor* /*cursor*/,
                                   const std::string& /*sortText*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ApplySort");
}

Zelto::DBError HLClient::GetPortalObjectList(const Zelto::TFLayout& /*layout*/, Zelto::TFFileUser& /*file*/,
                                             const RequestParams& /*requestParams*/, const std::string& /*portalNames*/,
                                             std::vector<HLPortalInfo>& /*portals*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetPortalObjectList");
}

Zelto::DBError HLClient::ParsePortalNameParam(const std::string& /*text*/, std::vector<std::string>& /*names*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ParsePortalNameParam");
}
