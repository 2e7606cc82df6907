#include "engine/web/data/client/HLClient.h"

#include "engine/web/data/DataServiceUnbuilt.h"

Zelto::DBError HLClient::GetLayoutMetadata(HLResultSetSpec& /*spec*/, std::vector<HLFieldMetaData>& /*fields*/,
                                           PortalFieldMap& /*portals*/, std::vector<HLValueListInfo>& /*valueLists*/,
                                           std::string& /*tableName*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetLayoutMetadata");
}

Zelto::DBError HLClient::GetFlatLayoutMetadata(HLResultSetSpec& /*spec*/, std::vector<HLFieldMetaData>& /*fields*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetFlatLayoutMetadata");
}

Zelto::DBError HLClient::GetTableMetadata(HLResultSetSpec& /*spec*/, std::vector<HLFieldMetaData>& /*fields*/,
                                          PortalFieldMap& /*portals*/, std::vector<HLValueListInfo>& /*valueLists*/,
                                          std::string& /*baseTableName*/, std::string& /*dataSourceName*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetTableMetadata");
}

Zelto::DBError HLClient::GetValueLists(Zelto::TFFileUser& /*file*/, std::vector<HLValueListInfo>& /*valueLists*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetValueLists");
}

Zelto::DBError HLClient::GetValueListValues(Zelto::TFFileUser& /*file*/, Zelto::TFWindowModel* /*window*/,
                                            HLValueListInfo& /*info*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetValueListValues");
}

std::string HLClient::ValueListTypeToString(Zelto::DBValueList::ValueListType /*type*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ValueListTypeToString");
}

Zelto::DBError HLClient::GatherFieldData(const Zelto::HBAbstractKey& /*layoutTable*/,
                                         const Zelto::DBFieldSpec& /*spec*/, const Zelto::DBField& /*field*/,
                                         const Zelto::HBAbstractKey& /*valueList*/,
                                         Zelto::PortalLayoutObject* /*portal*/, uint8_t /*displayType*/,
                                         int16_t /*repetitions*/, HLResultSetSpec& /*request*/,
                                         std::vector<HLFieldMetaData>& /*fields*/, PortalFieldMap& /*portals*/,
                                         std::vector<HLValueListInfo>& /*valueLists*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GatherFieldData");
}
