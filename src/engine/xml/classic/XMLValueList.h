#pragma once

#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class DBValueList;

/// A value list in the classic XML grammar.
class XMLValueList : public TF_XML_CatalogMember<DBValueList> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    // TODO(xml): the full definition

    /// Appends a "ValueList" element that names the list. Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;
};

}  // namespace Zelto
