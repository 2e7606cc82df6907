#include "engine/xml/transfer/ObjectTransferObjectListBase.h"

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"

namespace Zelto {

bool ObjectTransferObjectListBase::TransferFromSource(IndexList* indexes, Results& xml, TF_XML_Result* element,
                                                      bool toClipboard) {
    if (!CanTransfer(true)) return false;
    if (!xml && !element) {
        xml = MakeRefCounted<TF_XML_Results>(0);
        element = PrepNewXML(*xml);
    }
    if (!indexes || !element || !xml) return true;
    SetIndexes(indexes);
    if (SerializeToXML(*xml, element) && toClipboard) PutDocumentOnClipboard(xml);
    return true;
}

bool ObjectTransferObjectListBase::TransferToDestination(IndexList* indexes, Results& xml, TF_XML_Result* element) {
    if (xml || element) {
        if (!element || !indexes || !xml) return true;
        SetIndexes(indexes);
        DeserializeFromXML(*xml, element);
        return true;
    }
    if (!ObjectTransferServicesBase::GetXMLSupport() || !ObjectTransferServicesBase::GetClipboard() ||
        !CanTransfer(true)) {
        return false;
    }
    bool parsed = false;
    if (!ReadClipboardDocument(xml, parsed)) return false;
    if (!parsed || !xml) return true;
    TF_XML_Result* first = LocateFirstItemNode(*xml);
    if (first && indexes) {
        SetIndexes(indexes);
        DeserializeFromXML(*xml, first);
    }
    return true;
}

}  // namespace Zelto
