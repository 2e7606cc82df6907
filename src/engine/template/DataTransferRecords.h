#pragma once

#include "engine/xml/transfer/DataTransferBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

/// The transfer of the records of tables, in templates and add-ons.
class DataTransferRecords : public DataTransferBase {
public:
    DataTransferRecords() : DataTransferBase(kDataTransferType_Records) {}

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_Data_Tag); }
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
