#pragma once

#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class DBField;
class DBTableAlias;

/// A field in the classic XML grammar.
class XMLField : public TF_XML_CatalogMember<DBField> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    // TODO(xml): the full definition

    /// Both append a "Field" element with the attributes that the flags ask for; repetition 1 is never written. Null
    /// for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool baseTable, bool fieldType, bool dataType, bool withRepetition,
                           int16_t repetition, bool id) const;
    TF_XML_Result* GetNode(TF_XML_Result* parent, const DBTableAlias& occurrence, bool withRepetition,
                           int16_t repetition, bool id, bool tableId) const;
};

}  // namespace Zelto
