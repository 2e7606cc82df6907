#pragma once

#include "datacore/schema/DBFieldDefinition.h"
#include "datacore/store/DBError.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class DBField;
class DBTableAlias;
class DBTableFieldNameRemap;
class ItemImportEventLogger;

/// A field in the classic XML grammar.
class XMLField : public TF_XML_CatalogMember<DBField> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// The full definition of one field, without display calculations. Null for the key KNull.
    static TF_XML_Result* WriteNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                    const DBField& field);

    /// Both append a "Field" element with the attributes that the flags ask for; repetition 1 is never written. Null
    /// for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool baseTable, bool fieldType, bool dataType, bool withRepetition,
                           int16_t repetition, bool id) const;
    TF_XML_Result* GetNode(TF_XML_Result* parent, const DBTableAlias& occurrence, bool withRepetition,
                           int16_t repetition, bool id, bool tableId) const;
};

/// Reads a "Field" element in full form into the open field, with names that `remap` gives, and logs what it cannot
/// read; the result is the last distinct problem met.
DBError XMLField_Read(RefCountedObjPtr<TF_XML_Results>& results, DBField& field, const TF_XML_Result* element,
                      const DBTableFieldNameRemap* remap, ItemImportEventLogger* log);
/// The "fieldType" attribute as a type: Normal when it is missing, Invalid for an unknown word. Tells whether it is
/// there.
bool XMLField_GetType(const RefCountedObjPtr<TF_XML_Results>& results, const TF_XML_Result* element,
                      DBFieldDefinition::FieldType& type);

}  // namespace Zelto
