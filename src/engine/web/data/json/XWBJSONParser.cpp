#include "engine/web/data/json/XWBJSON.h"

#include "engine/web/data/DataServiceUnbuilt.h"

namespace TFXWB {

Zelto::DBError XWBJSON::ParseFieldSpec(const std::string& /*text*/, std::string& /*name*/, int32_t& /*repetition*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseFieldSpec");
}

bool XWBJSON::IsFullyQualifiedFieldName(const std::string& /*name*/, size_t& /*position*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::IsFullyQualifiedFieldName");
}

bool XWBJSON::ParseFieldNameIntoHLFieldSpec(const std::string& /*name*/, HLFieldSpec& /*spec*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseFieldNameIntoHLFieldSpec");
}

bool XWBJSON::IsPortalFieldCreate(const std::string& /*name*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::IsPortalFieldCreate");
}

Zelto::DBError XWBJSON::ParseJSONFieldValues(const std::string& /*text*/, FieldValues& /*values*/,
                                             bool& /*portalCreate*/, bool& /*deleteRelated*/,
                                             DeleteSpecs& /*deletes*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONFieldValues");
}

Zelto::DBError XWBJSON::ParseJSONDeleteRelatedFieldValues(const Value& /*value*/, DeleteSpecs& /*deletes*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONDeleteRelatedFieldValues");
}

Zelto::DBError XWBJSON::parseDeleteRecordSpec(const std::string& /*text*/, DeleteSpecs& /*deletes*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::parseDeleteRecordSpec");
}

Zelto::DBError XWBJSON::ParseJSONPortalFieldValues(const std::string& /*text*/,
                                                   std::vector<HLPortalData>& /*portals*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONPortalFieldValues");
}

Zelto::DBError XWBJSON::ParseJSONQueryFieldValues(const std::string& /*text*/,
                                                  std::vector<HLFindRequest>& /*requests*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONQueryFieldValues");
}

Zelto::DBError XWBJSON::ParseJSONSortFieldValues(Zelto::TFFileUser& /*file*/, const std::string& /*text*/,
                                                 std::vector<HLSortFieldSpec>& /*fields*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONSortFieldValues");
}

Zelto::DBError XWBJSON::ParseJSONSortFieldObject(Zelto::TFFileUser& /*file*/, const Value& /*object*/,
                                                 std::vector<HLSortFieldSpec>& /*fields*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONSortFieldObject");
}

Zelto::DBError XWBJSON::ParseSortOrderProperty(Zelto::TFFileUser& /*file*/, const std::string& /*order*/,
                                               HLSortFieldSpec& /*spec*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseSortOrderProperty");
}

Zelto::DBError XWBJSON::ParseJSONEditTableValues(
    const std::string& /*text*/, std::vector<HLFieldMetaData>& /*additions*/,
    std::vector<std::pair<Zelto::HBAbstractKey, std::string>>& /*deletions*/,
    std::map<Zelto::HBAbstractKey, HLFieldMetaData>& /*changes*/, Zelto::DBFieldCatalog& /*catalog*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONEditTableValues");
}

Zelto::DBError XWBJSON::ParseJSONEditTableAddValues(const Value& /*value*/,
                                                    std::vector<HLFieldMetaData>& /*additions*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONEditTableAddValues");
}

Zelto::DBError XWBJSON::ParseJSONEditTableEditValues(const Value& /*value*/,
                                                     std::map<Zelto::HBAbstractKey, HLFieldMetaData>& /*changes*/,
                                                     Zelto::DBFieldCatalog& /*catalog*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONEditTableEditValues");
}

Zelto::DBError XWBJSON::ParseJSONEditTableDeleteValues(
    const Value& /*value*/, std::vector<std::pair<Zelto::HBAbstractKey, std::string>>& /*deletions*/,
    Zelto::DBFieldCatalog& /*catalog*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONEditTableDeleteValues");
}

Zelto::DBError XWBJSON::ParseJSONEditTableFieldDefinition(const Value& /*object*/, HLFieldMetaData& /*definition*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONEditTableFieldDefinition");
}

Zelto::DBError XWBJSON::ParseJSONEditTableDeleteFieldKeyFromName(
    const Value& /*object*/, std::pair<Zelto::HBAbstractKey, std::string>& /*deletion*/,
    Zelto::DBFieldCatalog& /*catalog*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::ParseJSONEditTableDeleteFieldKeyFromName");
}

bool XWBJSON::IsValidJSONNNumber(const std::string& /*text*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::IsValidJSONNNumber");
}

}  // namespace TFXWB
