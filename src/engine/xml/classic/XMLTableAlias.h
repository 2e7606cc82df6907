#pragma once

#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class DBTableAlias;

/// A table occurrence in the classic XML grammar.
class XMLTableAlias : public TF_XML_CatalogMember<DBTableAlias> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// Appends a "Table" element that names the occurrence and, as asked, its base table with the table's id, its
    /// colour and its own id. Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withBaseTable, bool withColor, bool withId) const;
};

}  // namespace Zelto
