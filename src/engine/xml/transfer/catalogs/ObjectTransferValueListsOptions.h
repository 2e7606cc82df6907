#pragma once

#include "engine/xml/transfer/catalogs/ObjectTransferValueLists.h"

namespace Zelto {

/// A second pass over "ValueList" elements that reads only where the values come from, into the list of the catalog
/// member key, which the caller sets before each element. It makes no list: an element whose list does not exist is
/// passed over.
class ObjectTransferValueListsOptions : public ObjectTransferValueLists {
public:
    ObjectTransferValueListsOptions();
    ~ObjectTransferValueListsOptions() override;

    /// False only without an element.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
};

}  // namespace Zelto
