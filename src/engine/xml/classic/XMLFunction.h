#pragma once

#include "datacore/calc/DBNameRemap.h"
#include "datacore/store/DBError.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBFunction;
class DBFunctionCatalog;
class ItemImportEventLogger;

/// A custom function in the classic XML grammar: a "CustomFunction" element with its name, parameters, visibility
/// and arity and its body; a folder of functions is a "Group" element.
class XMLFunction : public TF_XML_CatalogMember<DBFunction> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// Whether the catalog writer adds each body in the display form. The thread's own.
    static inline thread_local bool mShowDisplayCalc = false;

    /// "CustomFunctionCatalog" with every function in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBFunctionCatalog& catalog);
    /// The same in key order while the condition answers true.
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBFunctionCatalog& catalog,
                                           const CatalogMemberXMLConditionFunctor& condition);
    /// One function with its body. Null for the key KNull or without a parent.
    static TF_XML_Result* WriteNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                    const DBFunction& function);
    /// The "Group" element of a folder. Null without a parent.
    static TF_XML_Result* GenerateFunctionGroup(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                                const DBFunction& folder);
    static bool IsScriptGroup(const TF_XML_Result* element);

    /// The "CustomFunction" element without its body. Null for the key KNull or without a parent.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;
    /// The body as "Calculation" and, with `display`, as "DisplayCalculation", which is then returned.
    TF_XML_Result* GetCalcNode(TF_XML_Result* parent, bool display) const;
    /// The body as "Calculation" only.
    TF_XML_Result* GetDisplayCalcNode(TF_XML_Result* parent) const;
};

/// Reads a "CustomFunction" element into the open function, with the names that `remap` gives the functions, tables
/// and fields of its body. A wrong element is error 11 and parameters that formulas cannot use error 1301; a body that
/// does not parse is kept as a comment.
DBError ReadXMLFunction(RefCountedObjPtr<TF_XML_Results>& results, DBFunction& function, const TF_XML_Result* element,
                        const DBFunctionNameRemap* remap, ItemImportEventLogger* log);

}  // namespace Zelto
