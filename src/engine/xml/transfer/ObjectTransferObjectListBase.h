#pragma once

#include "engine/xml/transfer/ObjectTransferCatalogBase.h"

namespace Zelto {

/// The base of the transfers whose items are positions in an ordered list (the steps of a script, the items of a
/// menu) rather than members with keys. They copy and paste by index, need no index of references or pre-creation,
/// and work through the clipboard or inside a document that the caller holds. The forms with keys answer false.
class ObjectTransferObjectListBase : public ObjectTransferCatalogBase {
public:
    explicit ObjectTransferObjectListBase(uint16_t type) : ObjectTransferCatalogBase(type) {}

    using ObjectTransferCatalogBase::TransferFromSource;
    using ObjectTransferCatalogBase::TransferToDestination;
    bool TransferFromSource(KeyList*) override { return false; }
    bool TransferToDestination(KeyList*) override { return false; }

    /// Writes the items below `element` of `xml`; with neither, into a new "TFObjectTransfer" document that is handed
    /// back in `xml`. With `toClipboard` the whole tree also goes onto the clipboard. False only when copying is
    /// refused.
    bool TransferFromSource(IndexList* indexes, Results& xml, TF_XML_Result* element, bool toClipboard) override;
    /// Reads the items from `element`; with neither it nor a tree, from the clipboard, whose tree is handed back in
    /// `xml`. False only when the clipboard path cannot start.
    bool TransferToDestination(IndexList* indexes, Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
