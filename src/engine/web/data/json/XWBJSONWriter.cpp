#include "engine/web/data/WPError.h"
#include "engine/web/data/json/XWBJSON.h"

#include "engine/web/data/DataServiceUnbuilt.h"

namespace TFXWB {

void XWBJSON::InitAnswerDocument(Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::InitAnswerDocument");
}

void XWBJSON::addResultSetToDocument(const HLDataSourceSpec& /*dataSource*/, int64_t /*foundCount*/,
                                     uint64_t /*returnedCount*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addResultSetToDocument");
}

void XWBJSON::addRowResultsToDocument(const std::vector<RecordData>& /*records*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addRowResultsToDocument");
}

void XWBJSON::createFieldValue(const std::vector<FieldValue>& /*values*/, Value& /*target*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::createFieldValue");
}

void XWBJSON::createPortalResults(const std::vector<HLPortalEntry>& /*portals*/, Value& /*target*/,
                                  Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::createPortalResults");
}

void XWBJSON::addMetadata(const RecordData& /*data*/, Value& /*record*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addMetadata");
}

const char* XWBJSON::GetRecordMetaDataPropertyName(RecordMetaDataType /*type*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::GetRecordMetaDataPropertyName");
}

void XWBJSON::outputJSONString(std::string& /*text*/, const Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::outputJSONString");
}

void XWBJSON::addSessionTokenToObject(const std::string& /*token*/, Value& /*object*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addSessionTokenToObject");
}

void XWBJSON::addErrorCode(const DBError& /*error*/, Value& /*object*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addErrorCode");
}

void XWBJSON::addResultValue(const std::string& /*text*/, Value& /*object*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addResultValue");
}

void XWBJSON::setResultErrorString(const DBError& /*error*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::setResultErrorString");
}

void XWBJSON::setResultErrorString(const DBError& /*error*/, Document& /*document*/, const std::string& /*message*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::setResultErrorString");
}

void XWBJSON::addMessage(const char* /*name*/, const std::string& /*text*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addMessage");
}

void XWBJSON::addTokenValue(const std::string& /*token*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addTokenValue");
}

void XWBJSON::addModId(const std::string& /*modId*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addModId");
}

void XWBJSON::addRecordId(const std::string& /*recordId*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addRecordId");
}

void XWBJSON::addScriptResult(const std::string& /*result*/, const char* /*name*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addScriptResult");
}

void XWBJSON::addScriptError(const std::string& /*error*/, const char* /*name*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addScriptError");
}

void XWBJSON::addSessionStatusValue(bool /*inUse*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addSessionStatusValue");
}

void XWBJSON::addLayoutNamesInSubFolder(const std::list<HLLayoutInfo>& /*layouts*/, Document& /*document*/,
                                        Value& /*array*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addLayoutNamesInSubFolder");
}

void XWBJSON::addLayoutList(const std::list<HLLayoutInfo>& /*layouts*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addLayoutList");
}

void XWBJSON::addDatabaseList(const std::vector<std::string>& /*names*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addDatabaseList");
}

void XWBJSON::addScriptNamesInSubFolder(const std::list<HLHierarchicalScriptListItem>& /*scripts*/,
                                        Document& /*document*/, Value& /*array*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addScriptNamesInSubFolder");
}

void XWBJSON::addScriptNames(const std::list<HLHierarchicalScriptListItem>& /*scripts*/, Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBJSON::addScriptNames");
}

}  // namespace TFXWB
