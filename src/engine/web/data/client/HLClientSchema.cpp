#include "engine/web/data/client/HLClient.h"

#include "engine/web/data/DataServiceUnbuilt.h"

Zelto::DBError HLClient::CreateFieldFromFieldDef(Zelto::DBFieldCatalog& /*catalog*/, HLFieldMetaData /*definition*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::CreateFieldFromFieldDef");
}

Zelto::DBError HLClient::PopulateNewFieldFromFieldMetaData(Zelto::DBField& /*field*/, HLFieldMetaData& /*definition*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::PopulateNewFieldFromFieldMetaData");
}

Zelto::DBError HLClient::EditField(Zelto::DBField& /*field*/, HLFieldMetaData& /*definition*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::EditField");
}

Zelto::DBError HLClient::DeleteTable(Zelto::TFFileUser& /*file*/, const std::string& /*tableName*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::DeleteTable");
}

Zelto::DBError HLClient::GetTableMetadata(Zelto::TFFileUser& /*file*/, const std::string& /*tableName*/,
                                          std::vector<HLFieldMetaData>& /*fields*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::GetTableMetadata");
}

Zelto::DBError HLClient::DeleteAllRecords(const std::string& /*layoutName*/, Zelto::TFWindowModel* /*window*/,
                                          Zelto::TFFileUser& /*file*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::DeleteAllRecords");
}
