#pragma once

#include "datacore/store/DBError.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBValueList;
class DBValueListCatalog;
class ItemImportEventLogger;

/// A value list in the classic XML grammar: a "ValueList" element whose children give its source, its custom values,
/// its fields, whether it shows related values only, the list in another file and its calculation.
class XMLValueList : public TF_XML_CatalogMember<DBValueList> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// "ValueListCatalog" with every list in full, in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBValueListCatalog& catalog);
    /// The same while the condition answers true.
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBValueListCatalog& catalog,
                                           const CatalogMemberXMLConditionFunctor& condition);
    /// The full definition of one value list. Null for the key KNull.
    static TF_XML_Result* WriteNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                    const DBValueList& valueList);

    /// Appends a "ValueList" element that names the list. Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;

    // The parts of the full definition; each is null when it writes nothing.
    TF_XML_Result* GetTypeNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetCustomValuesNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetPrimaryFieldNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetSecondaryFieldNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetShowAllValuesNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetExternalValueListNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetFromCalcValueListNode(TF_XML_Result* parent) const;
    /// "Custom", "Field", "External" or "FromCalculation"; empty for another type.
    static XMLWord GetTypeVal(const DBValueList& valueList);

private:
    TF_XML_Result* GetFieldNode(TF_XML_Result* parent, bool primary) const;
};

/// Reads a "ValueList" element in full form into the open list, and logs what it cannot resolve. The result is the
/// last problem met.
DBError ReadXMLValueList(RefCountedObjPtr<TF_XML_Results>& results, DBValueList& valueList,
                         const TF_XML_Result* element, ItemImportEventLogger* log);

}  // namespace Zelto
