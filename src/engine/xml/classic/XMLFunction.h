#pragma once

#include "datacore/calc/DBNameRemap.h"
#include "datacore/store/DBError.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class DBFunction;
class ItemImportEventLogger;

/// A custom function in the classic XML grammar.
class XMLFunction : public TF_XML_CatalogMember<DBFunction> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// The full definition of one function or folder marker. Null for the key KNull.
    static TF_XML_Result* WriteNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                    const DBFunction& function);
};

/// Reads a "CustomFunction" element into the open function, with the calls that `remap` renames, and logs what it
/// cannot read.
DBError ReadXMLFunction(RefCountedObjPtr<TF_XML_Results>& results, DBFunction& function, const TF_XML_Result* element,
                        const DBFunctionNameRemap* remap, ItemImportEventLogger* log);

}  // namespace Zelto
