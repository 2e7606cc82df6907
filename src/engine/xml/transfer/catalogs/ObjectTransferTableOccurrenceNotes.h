#pragma once

#include "engine/xml/transfer/catalogs/ObjectTransferTableOccurrences.h"

namespace Zelto {

/// The transfer of the notes of the relationship graph.
class ObjectTransferTableOccurrenceNotes : public ObjectTransferTableOccurrences {
public:
    ObjectTransferTableOccurrenceNotes() = default;

    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
};

}  // namespace Zelto
