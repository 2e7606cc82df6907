#pragma once

#include "datacore/schema/DBSortSpec.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/classic/Vocabulary.h"

namespace Zelto {

/// Writes a sort order in the classic XML grammar. XMLSortSpecReader reads it.
class XMLSortSpec {
public:
    /// Appends the "SortList" element, and returns it.
    static TF_XML_Result* GenerateSort(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                       const DBFileUser& file, const DBSortSpec& sort, bool inEffect, bool tableIds);
    static XMLWord GetSortType(const DBSortSpec::Entry& entry);
};

}  // namespace Zelto
