#pragma once

#include "datacore/schema/DBField.h"
#include "datacore/store/DBError.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBFieldCatalog;
class DBTableAlias;
class DBTableFieldNameRemap;
class ItemImportEventLogger;

/// A field in the classic XML grammar: in full, a "Field" element with its name, types and id and a child for each
/// group of options; or the short element that names it, which the other writers use.
class XMLField : public TF_XML_CatalogMember<DBField> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;
    using Selector = DBField::CalculationSelector;

    /// Whether "DisplayCalculation" elements are written beside the calculations. The thread's own.
    static inline thread_local bool mShowDisplayCalc = true;

    /// "FieldCatalog" with every field in full, in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBFieldCatalog& catalog);
    /// The same while the condition answers true.
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBFieldCatalog& catalog, const CatalogMemberXMLConditionFunctor& condition);
    /// The full definition of one field, without display calculations. Null for the key KNull.
    static TF_XML_Result* WriteNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                    const DBField& field);
    /// Whether both exist and the occurrence shows the field's table of the field's file.
    static bool IsValid(const DBTableAlias& occurrence, const DBField& field);

    /// One calculation: "Calculation" with the occurrence's name as "table", or with `display` "DisplayCalculation"
    /// (only while mShowDisplayCalc holds). Null when there is none.
    static TF_XML_Result* GetCalcNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                      const DBField& field, Selector selector, bool display);
    /// The formula of a calculated field; null for other fields.
    TF_XML_Result* GetFieldCalcNode(TF_XML_Result* parent, bool display) const;

    // The children of the full definition. Each is null when it writes nothing.
    TF_XML_Result* GetSummaryNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetCommentNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetAutoEnterNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetAutoEnterSerialNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetAutoEnterConstDataNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetAutoEnterLookupNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetValidationNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetValidationRangeNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetValidationMaxLengthNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetStorageNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetFuriganaNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetAnnotationNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetDisplayNamesNode(TF_XML_Result* parent) const;

    // The value words; empty for a value that has none.
    static unistring GetTypeVal(const DBField& field);
    static unistring GetDataTypeVal(const DBField& field);
    static unistring GetSummaryOperationVal(const DBField::SummaryDef& summary);
    static unistring GetSummarizeRepetitionVal(const DBField::SummaryDef& summary);
    static unistring GetAutoEnterEntryTypeVal(const DBField& field);
    static unistring GetLookupCopyOptionVal(const DBField::LookupDef& lookup);
    static unistring GetValidationStrictDataTypeVal(const DBField& field);
    static unistring GetValidationTypeVal(const DBField& field);
    static unistring GetSerialGenerateVal(const DBField& field);
    static unistring GetFuriganaInputVal(DBField::YomiganaInput mode);
    static unistring GetIndexVal(DBField::IndexChoice choice);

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
