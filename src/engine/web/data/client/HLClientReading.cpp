#include "engine/web/data/client/HLClient.h"

#include "engine/web/data/DataServiceUnbuilt.h"

Zelto::DBError HLClient::GotoLayoutByName(Zelto::TFWindowModel* /*window*/, Zelto::TFFileUser& /*file*/,
                                          const std::string& /*name*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GotoLayoutByName");
}

Zelto::DBError HLClient::GetLayoutRowsByCursor(HLResultSetSpec& /*spec*/, HLSavedCursorState* /*state*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetLayoutRowsByCursor");
}

Zelto::DBError HLClient::GetCursorValuesForLayout(const HLResultSetSpec& /*spec*/, Zelto::TFFileUser& /*file*/,
                                                  Zelto::TFWindowModel* /*window*/, const Zelto::TFLayout& /*layout*/,
                                                  HLSavedCursorState* /*state*/, const std::string& /*queryText*/,
                                                  const std::string& /*sortText*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetCursorValuesForLayout");
}

Zelto::DBError HLClient::ContinueFetchWithSavedCursorState(Zelto::TFFileUser& /*file*/,
                                                           Zelto::TFWindowModel* /*window*/,
                                                           HLSavedCursorState& /*state*/,
                                                           std::vector<RecordData>& /*records*/, long long /*count*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ContinueFetchWithSavedCursorState");
}

Zelto::DBError HLClient::GetFieldNameValuesForLayout(
    Zelto::TFFileUser& /*file*/, const Zelto::TFLayout& /*layout*/, Zelto::DBRecordCursor* /*cursor*/,
    const RequestParams& /*requestParams*/, const std::string& /*queryText*/, const std::string& /*portalNames*/,
    std::vector<RecordData>& /*records*/, uint64_t /*recordId*/, uint64_t /*offset*/, uint64_t /*limit*/,
    bool /*nextWhenNotOnRecord*/, bool /*skipSort*/, uint32_t /*dateFormats*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetFieldNameValuesForLayout");
}

void HLClient::AdjustRange(long long& /*limit*/, const Zelto::DBCursor& /*cursor*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::AdjustRange");
}

void HLClient::GetCurrentRecordDataWithFieldNameCache(Zelto::TFFileUser& /*file*/, const Zelto::TFLayout& /*layout*/,
                                                      const Zelto::DBRecordCursor& /*cursor*/,
                                                      std::vector<HLPortalInfo>& /*portals*/, RecordData& /*record*/,
                                                      std::vector<std::string>& /*fieldNameCache*/,
                                                      HLDataOutputMode /*mode*/, uint32_t /*dateFormats*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetCurrentRecordDataWithFieldNameCache");
}

Zelto::DBError HLClient::GoToRecord(Zelto::DBCursor& /*cursor*/, const std::string& /*recordId*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GoToRecord");
}

std::string HLClient::GetCurrentRecordId(const Zelto::DBCursor& /*cursor*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetCurrentRecordId");
}

std::string HLClient::GetCurrentRecordModId(const Zelto::DBCursor& /*cursor*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetCurrentRecordModId");
}

unsigned long long HLClient::GetCurrentRecordModIdAsULongLong(const Zelto::DBCursor& /*cursor*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetCurrentRecordModIdAsULongLong");
}

void HLClient::AddRecordId(const Zelto::DBCursor& /*cursor*/,
                           std::vector<std::pair<RecordMetaDataType, std::string>>& /*metaData*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::AddRecordId");
}

void HLClient::AddModId(const Zelto::DBCursor& /*cursor*/,
                        std::vector<std::pair<RecordMetaDataType, std::string>>& /*metaData*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::AddModId");
}
