#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"

#include "engine/xml/transfer/TransferNotBuilt.h"

namespace Zelto {

bool ObjectTransferFields::CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallSerializeToXML of fields.
    TransferNotBuilt("ObjectTransferFields::CallSerializeToXML");
}

bool ObjectTransferFields::CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) {
    // TODO(xml/transfer): CallDeserializeFromXML of fields.
    TransferNotBuilt("ObjectTransferFields::CallDeserializeFromXML");
}

Error ObjectTransferFields::Replace(TF_XML_Results&, TF_XML_Result*) {
    // TODO(xml/transfer): Replace of fields.
    TransferNotBuilt("ObjectTransferFields::Replace");
}

void ObjectTransferFields::Replay_NoteContext(const HBAbstractKey&, const HBAbstractKey&, uint64_t) {
    // TODO(xml/transfer): Replay_NoteContext of fields.
    TransferNotBuilt("ObjectTransferFields::Replay_NoteContext");
}

void ObjectTransferFields::Replay_NoteStringData(const unistring&) {
    // TODO(xml/transfer): Replay_NoteStringData of fields.
    TransferNotBuilt("ObjectTransferFields::Replay_NoteStringData");
}

void ObjectTransferFields::Replay_FinalizeContext() {
    // TODO(xml/transfer): Replay_FinalizeContext of fields.
    TransferNotBuilt("ObjectTransferFields::Replay_FinalizeContext");
}

void ObjectTransferFields::Replay_ClearList() {
    // TODO(xml/transfer): Replay_ClearList of fields.
    TransferNotBuilt("ObjectTransferFields::Replay_ClearList");
}

void ObjectTransferFields::Replay_ProcessList() {
    // TODO(xml/transfer): Replay_ProcessList of fields.
    TransferNotBuilt("ObjectTransferFields::Replay_ProcessList");
}

}  // namespace Zelto
