#include "engine/web/data/client/HLClient.h"

#include "engine/web/data/DataServiceUnbuilt.h"

Zelto::DBError HLClient::GetPortalNameValues(Zelto::TFFileUser& /*file*/, const Zelto::TFLayout& /*layout*/,
                                             const Zelto::DBRecordCursor& /*record*/, HLPortalInfo& /*portal*/,
                                             std::vector<HLPortalEntry>& /*portalData*/,
                                             std::vector<HLRelatedSetSpec>& /*relatedSets*/, uint32_t /*dateFormats*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetPortalNameValues");
}

Zelto::DBError HLClient::GetPortalRows(Zelto::TFFileUser& /*file*/, const Zelto::TFLayout& /*layout*/,
                                       const Zelto::DBRecordCursor& /*record*/, Zelto::DBRecordCursor& /*row*/,
                                       HLPortalInfo& /*portal*/, HLPortalRow& /*out*/, uint32_t /*dateFormats*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetPortalRows");
}

Zelto::DBError HLClient::GetRelatedCursor(Zelto::DBFieldSpec& /*spec*/, Zelto::FieldLayoutObject* /*object*/,
                                          Zelto::DBRecordCursor& /*record*/, Zelto::DBRecordCursor& /*result*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetRelatedCursor");
}
