#include "engine/web/data/json/XWBServiceImpl.h"

#include "engine/web/data/DataServiceUnbuilt.h"

void XWBServiceImpl::addCompleteLayoutMetaData(std::vector<HLFieldMetaData>& /*fields*/,
                                               std::map<std::string, std::vector<HLFieldMetaData>> /*portals*/,
                                               std::vector<HLValueListInfo>& /*valueLists*/,
                                               rapidjson::Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBServiceImpl::addCompleteLayoutMetaData");
}

void XWBServiceImpl::buildLayoutFieldMetaDataArray(std::vector<HLFieldMetaData>& /*fields*/,
                                                   rapidjson::Value& /*array*/, rapidjson::Document& /*document*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBServiceImpl::buildLayoutFieldMetaDataArray");
}
