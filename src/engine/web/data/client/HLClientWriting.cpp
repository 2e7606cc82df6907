#include "engine/web/data/client/HLClient.h"

#include "engine/web/data/DataServiceUnbuilt.h"

bool HLClient::IsFieldOp(const std::string& /*name*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::IsFieldOp");
}

bool HLClient::IsRelatedField(const std::string& /*name*/, HLFieldSpec& /*spec*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::IsRelatedField");
}

void HLClient::SetRepetitionFromFieldName(HLFieldSpec& /*spec*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::SetRepetitionFromFieldName");
}

Zelto::DBError HLClient::ParseFieldOperation(const std::string& /*name*/, FieldValue& /*value*/,
                                             HLFieldSpec& /*spec*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ParseFieldOperation");
}

Zelto::DBError HLClient::ValidateAndGetField(const Zelto::TFLayout& /*layout*/, Zelto::TFFileUser& /*file*/,
                                             HLFieldSpec& /*spec*/, Zelto::DBFieldSpec& /*fieldSpec*/,
                                             bool& /*related*/, Zelto::FieldLayoutObject*& /*object*/,
                                             bool /*findMode*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ValidateAndGetField");
}

Zelto::DBError HLClient::EditRecordData(const HLResultSetSpec& /*spec*/, const Zelto::DBField& /*field*/,
                                        Zelto::DBFieldSpec& /*fieldSpec*/, FieldValue& /*value*/,
                                        Zelto::DBCursor& /*cursor*/, Zelto::DBTransaction& /*transaction*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::EditRecordData");
}

Zelto::DBError HLClient::SetRecordFields(const HLResultSetSpec& /*spec*/, const Zelto::TFLayout& /*layout*/,
                                         Zelto::TFFileUser& /*file*/, Zelto::DBCursor& /*cursor*/,
                                         Zelto::DBTransaction& /*transaction*/, FieldValues& /*values*/,
                                         std::vector<HLPortalData>& /*portals*/, bool /*omit*/, bool /*globalOnly*/,
                                         bool /*portalFieldCheck*/, HLResultSetSpec* /*messages*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::SetRecordFields");
}

Zelto::DBError HLClient::SetPortalFields(const HLResultSetSpec& /*spec*/, const Zelto::TFLayout& /*layout*/,
                                         Zelto::TFFileUser& /*file*/, Zelto::DBCursor& /*cursor*/,
                                         Zelto::DBTransaction& /*transaction*/, std::vector<HLPortalData>& /*portals*/,
                                         HLResultSetSpec* /*messages*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::SetPortalFields");
}

bool HLClient::FindPortalObject(Zelto::TFFileUser& /*file*/, const Zelto::TFLayout& /*layout*/, HLPortalData& /*entry*/,
                                HLPortalInfo& /*portal*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::FindPortalObject");
}

Zelto::DBError HLClient::ApplyGlobalFieldValues(const HLResultSetSpec& /*spec*/, Zelto::TFFileUser& /*file*/,
                                                HLTransactionMgr* /*manager*/, std::string /*fieldValuesText*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLClient::ApplyGlobalFieldValues");
}
