#include "engine/template/DataTransferRecords.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool DataTransferRecords::SerializeToXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(template): writing the records of a table.
    TransferNotBuilt("DataTransferRecords::SerializeToXML");
}

bool DataTransferRecords::DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) {
    // TODO(template): reading the records of a table.
    TransferNotBuilt("DataTransferRecords::DeserializeFromXML");
}

}  // namespace Zelto
