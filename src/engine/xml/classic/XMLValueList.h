#pragma once

#include "datacore/store/DBError.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class DBValueList;
class ItemImportEventLogger;

/// A value list in the classic XML grammar.
class XMLValueList : public TF_XML_CatalogMember<DBValueList> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// The full definition of one value list. Null for the key KNull.
    static TF_XML_Result* WriteNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                    const DBValueList& valueList);

    /// Appends a "ValueList" element that names the list. Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;
};

/// Reads a "ValueList" element in full form into the open list, and logs what it cannot read.
DBError ReadXMLValueList(RefCountedObjPtr<TF_XML_Results>& results, DBValueList& valueList,
                         const TF_XML_Result* element, ItemImportEventLogger* log);

}  // namespace Zelto
