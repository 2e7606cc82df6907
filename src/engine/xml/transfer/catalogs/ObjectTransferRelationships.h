#pragma once

#include <vector>

#include "datacore/schema/DBJoinPred.h"
#include "datacore/schema/DBRelation.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBRelationCatalog;

/// The transfer of relationships: one "Relationship" element per relationship under "RelationshipCatalog", with its
/// two table occurrences, each side's cascades and sort order, and its join predicates in their order. Relationships
/// travel in whole-file documents, add-ons and patches only: a clipboard copy of them writes nothing. The class also
/// names the join types and the sort orders for the sort specifications of the framework.
class ObjectTransferRelationships : public ObjectTransferMemberBase {
public:
    ObjectTransferRelationships();
    ~ObjectTransferRelationships() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_RelationshipCatalog_Tag); }
    /// The sort order of a relationship side by its name, ignoring case: 0 ascending, 1 descending, 2 custom;
    /// 0 for any other text.
    static uint16_t GetSortOrder(const unistring& name);
    /// The name of a sort order: 2 and 4 are both custom; "Unknown" for any other number.
    static unistring GetSortOrderValue(uint16_t order);
    /// The name of a join type; empty for a number that names none.
    static unistring GetJoinTypeValue(DBJoinPred::Type type);
    /// The join type of a name, ignoring case; kEqual for any other text.
    static DBJoinPred::Type GetJoinTypeType(const unistring& name);

    /// Writes the relationship of the catalog member key under the element, whatever that is named. False in every
    /// case: callers do not look at it.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one relationship into the open catalog. False when the element was not taken in hand: without an element
    /// or a relationship catalog, when that is not open, or in documents before the grammar's second version. An
    /// element that lacks a side or the predicate list is not stored.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the relationship of replacement key B, its predicates replaced by the document's; kUnknown when the
    /// element was not taken in hand, lacks a side or the predicate list, or the relationship could not be stored.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

private:
    Error Replace_RelationShip(TF_XML_Results& xml, TF_XML_Result* element);

    void XMLSerialize_JoinTable(TF_XML_Results& xml, TF_XML_Result* element, const DBRelation& relation,
                                DBRelation::Side side);
    void XMLSerialize_JoinSortSpec(TF_XML_Results& xml, TF_XML_Result* element, const DBRelation& relation,
                                   DBRelation::Side side);
    void XMLSerialize_JoinPredicateList(TF_XML_Results& xml, TF_XML_Result* element, const DBRelation& relation);
    void XMLSerialize_JoinPredicate(TF_XML_Results& xml, TF_XML_Result* element, const DBRelation& relation,
                                    const DBJoinPred& predicate);
    /// "LeftField" or "RightField" with the field of that side's occurrence.
    void XMLSerialize_JoinField(TF_XML_Results& xml, TF_XML_Result* element, const DBRelation& relation,
                                DBRelation::Side side, const HBAbstractKey& field);

    /// Whether the file has the occurrence that the side names.
    bool XMLDeserialize_JoinTable(TF_XML_Results& xml, TF_XML_Result* element, DBRelation& relation,
                                  DBRelation::Side side);
    /// A side without sort entries keeps the sort that it had.
    void XMLDeserialize_JoinSortSpec(TF_XML_Results& xml, TF_XML_Result* element, DBRelation& relation,
                                     DBRelation::Side side);
    void XMLDeserialize_JoinPredicateList(TF_XML_Results& xml, TF_XML_Result* element, DBRelation& relation);
    DBJoinPred XMLDeserialize_JoinPredicate(TF_XML_Results& xml, TF_XML_Result* element, const DBRelation& relation);
    /// The field that a "LeftField" or "RightField" names on that side, or KUnknown.
    HBAbstractKey XMLDeserialize_JoinField(TF_XML_Results& xml, TF_XML_Result* element, const DBRelation& relation,
                                           DBRelation::Side side);
};

/// Appends the relationship's join predicates to the list, in their order.
void OBJXFERREL_GetPredList(const DBRelation& relation, std::vector<DBJoinPred>& list);

}  // namespace Zelto
