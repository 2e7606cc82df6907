#pragma once

#include "engine/web/data/HLFieldMetaData.h"
#include "engine/web/data/json/XWBJSON.h"

#include <map>
#include <string>
#include <vector>

namespace Zelto {

/// The layout metadata of a data service answer.
class XWBServiceImpl {
public:
    /// Adds "fieldMetaData", "portalMetaData" (by portal name, also when empty) and, when there are value lists,
    /// "valueLists" under response.
    static void addCompleteLayoutMetaData(std::vector<HLFieldMetaData>& fields,
                                          std::map<std::string, std::vector<HLFieldMetaData>> portals,
                                          std::vector<HLValueListInfo>& valueLists, TFXWB::XWBJSON::Document& document);
    /// Appends one object per field to `array`.
    static void buildLayoutFieldMetaDataArray(std::vector<HLFieldMetaData>& fields, TFXWB::XWBJSON::Value& array,
                                              TFXWB::XWBJSON::Document& document);
};

}  // namespace Zelto
