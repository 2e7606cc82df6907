#pragma once

#include "engine/xml/transfer/catalogs/ObjectTransferValueLists.h"

namespace Zelto {

/// The transfer of the options of value lists.
class ObjectTransferValueListsOptions : public ObjectTransferValueLists {
public:
    ObjectTransferValueListsOptions() : ObjectTransferValueLists(kObjectTransferType_ValueListsOptions) {}

    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
};

}  // namespace Zelto
