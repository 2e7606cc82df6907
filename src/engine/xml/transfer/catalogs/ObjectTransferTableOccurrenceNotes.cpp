#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrenceNotes.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferTableOccurrenceNotes::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of the notes of the relationship graph.
    TransferNotBuilt("ObjectTransferTableOccurrenceNotes::CallSerializeToXML");
}

bool ObjectTransferTableOccurrenceNotes::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of the notes of the relationship graph.
    TransferNotBuilt("ObjectTransferTableOccurrenceNotes::CallDeserializeFromXML");
}

Error ObjectTransferTableOccurrenceNotes::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of the notes of the relationship graph.
    TransferNotBuilt("ObjectTransferTableOccurrenceNotes::Replace");
}

}  // namespace Zelto
