/*
 * Writes a file's relationship graph into a tree of XML results, occurrences first and
 * relationships after them. Both forms of the catalog walk hand a relationship to the same
 * functor, which builds the element with its left and right side and then adds the join predicates
 * to it. The sides and the predicate fields are stored as keys, so names are looked up through
 * table occurrences at the time of writing. Elements appear in the order of the append calls, so
 * moving a call changes the output.
 */
#include "engine/xml/classic/XMLRelation.h"

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLSortSpec.h"
#include "engine/xml/classic/XMLTableAlias.h"

namespace Zelto {
namespace {

// The relationship writer's own names
constexpr XMLWord kRelationshipElem = u"Relationship";
constexpr XMLWord kRelationshipListElem = u"RelationshipList";
constexpr XMLWord kLeftTableElem = u"LeftTable";
constexpr XMLWord kRightTableElem = u"RightTable";
constexpr XMLWord kJoinPredicateListElem = u"JoinPredicateList";
constexpr XMLWord kJoinPredicateElem = u"JoinPredicate";
constexpr XMLWord kLeftFieldElem = u"LeftField";
constexpr XMLWord kRightFieldElem = u"RightField";
constexpr XMLWord kCascadeDeleteAttr = u"cascadeDelete";
constexpr XMLWord kCascadeCreateAttr = u"cascadeCreate";

/// By the numbers of the types.
constexpr XMLWord kPredicateTypes[] = {u"Equal",
                                       u"NotEqual",
                                       u"LessThan",
                                       u"LessThanOrEqualTo",
                                       u"GreaterThan",
                                       u"GreaterThanOrEqualTo",
                                       u"CartesianProduct",
                                       u"Invalid"};

using Side = DBRelation::Side;

}  // namespace

// The base is given the relationship, so `mExists` and `mMember` speak of the relationship and not
// of the predicate. The predicate itself is copied and need not outlive the constructor call.
XMLJoinPred::XMLJoinPred(const RefCountedObjPtr<TF_XML_Results>& results, const DBRelation& relation,
                         const DBJoinPred& predicate)
    : TF_XML_CatalogMember(results, relation), mPredicate(predicate) {}

// Joins the two halves of the output: GetNode writes the sides alone, and the predicates are added
// here under the element it returned. False means that the relationship does not exist and that
// nothing was appended for it.
bool XMLRelation::Functor::operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                      const DBRelation& relation) const {
    const XMLRelation writer(results, relation);
    mLastNode = writer.GetNode(parent, true);
    if (!mLastNode) return false;
    writer.GetJoinPredicatesNode(mLastNode);
    return true;
}

TF_XML_Result* XMLRelation::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBRelationCatalog& catalog) {
    // The list element is appended before the walk, so an empty catalog still gives a list with
    // nothing in it.
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, kRelationshipListElem, {});
    DBKeyIterator<DBRelationCatalog, DBRelation> relations(catalog);
    ForEachCatalogElement(element, results, relations, Functor());
    return element;
}

TF_XML_Result* XMLRelation::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                             DBRelationCatalog& catalog,
                                             const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, kRelationshipListElem, {});
    DBKeyIterator<DBRelationCatalog, DBRelation> relations(catalog);
    // The functor is the one of the unconditional walk, so a relationship that passes the
    // condition looks the same in both outputs.
    ForEachCatalogElementIf(element, results, relations, Functor(), condition);
    return element;
}

TF_XML_Result* XMLRelation::GetNode(TF_XML_Result* parent, bool withId) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(kRelationshipElem, {}, parent, nullptr, true);
    if (withId) SetIdAttribute(node);
    CreateTableAliasNode(node, false);
    CreateTableAliasNode(node, true);
    return node;
}

// `right` picks the element name and the side together, and every later lookup uses that side.
// Both must change together, or one side's options would land under the other's element.
TF_XML_Result* XMLRelation::CreateTableAliasNode(TF_XML_Result* parent, bool right) const {
    const Side side = right ? Side::kRight : Side::kLeft;
    TF_XML_Result* node = mResults.AppendChild(right ? kRightTableElem : kLeftTableElem, {}, parent);
    const DBFileUser& file = mMember.GetFileUser();
    const DBTableAlias occurrence(file.GetTableAliasCatalog(), mMember.GetRelatedTable(side));
    mResults.SetAttribute(sNameAttr, occurrence.GetName(), node);
    // Cascades are kept per side and concern the records of that side. A relationship that deletes
    // only in its right table has this attribute on in "RightTable" and off in "LeftTable".
    mResults.SetAttribute(kCascadeDeleteAttr, GetStateValue(mMember.DeletesRecordsIn(side)), node);
    mResults.SetAttribute(kCascadeCreateAttr, GetStateValue(mMember.CreatesRecordsIn(side)), node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    // The sort order is passed along even when the side does not sort. GenerateSort then marks the
    // list as off but still writes its entries, so a stored order that is switched off is not
    // lost.
    XMLSortSpec::GenerateSort(results, node, file, mMember.GetSortSpec(side), mMember.GetSortRelated(side), false);
    return node;
}

// For a relationship that does not exist this leaves an empty list and returns it, where GetNode
// returns null.
TF_XML_Result* XMLRelation::GetJoinPredicatesNode(TF_XML_Result* parent) const {
    TF_XML_Result* node = mResults.AppendChild(kJoinPredicateListElem, {}, parent);
    if (!mExists) return node;
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    // The iterator starts before the first predicate, so Next has to answer true before Current
    // may be read.
    for (JoinPredIteratorAdapter predicates(mMember); predicates.Next();) {
        XMLJoinPred(results, mMember, predicates.Current()).GetNode(node);
    }
    return node;
}

TF_XML_Result* XMLJoinPred::GetNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(kJoinPredicateElem, {}, parent);
    // The stored direction fits the fields below, which are written left and then right as stored.
    // A transposed type would need the two fields swapped as well.
    mResults.SetAttribute(sTypeAttr, GetTypeVal(mPredicate, kAsStored), node);
    GetFieldNode(node, false);
    GetFieldNode(node, true);
    return node;
}

// The role element is appended before anything is resolved. When the occurrence has no base table
// file, the element stays in the output without a field.
TF_XML_Result* XMLJoinPred::GetFieldNode(TF_XML_Result* parent, bool right) const {
    TF_XML_Result* node = mResults.AppendChild(right ? kRightFieldElem : kLeftFieldElem, {}, parent);
    const DBTableAlias occurrence(mMember.GetFileUser().GetTableAliasCatalog(),
                                  mMember.GetRelatedTable(right ? Side::kRight : Side::kLeft));
    const DBFileUser* file = occurrence.GetBaseTableFile();
    if (!file) return node;
    // Fields belong to the base table, which may live in another file than the relationship, so
    // the catalog is taken from the occurrence's file and not from the relationship's.
    const DBField field(file->GetFieldCatalog(occurrence.GetBaseTableKey()),
                        right ? mPredicate.rightField : mPredicate.leftField);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    XMLField(results, field).GetNode(node, occurrence, false, 1, true, false);
    return node;
}

// Uses the number of the type as an index, so the word table must keep the order of the
// enumeration. Number 2 gives "LessThan" and 7 "Invalid", while 8 is past the eight words and
// gives an empty word. A negative number turns into a huge index and is caught by the same test.
XMLWord XMLJoinPred::GetTypeVal(const DBJoinPred& predicate, int direction) {
    const DBJoinPred::Type type = direction == kAsStored ? predicate.type : DBJoinPred::TransposeType(predicate.type);
    const auto index = static_cast<size_t>(type);
    return index < std::size(kPredicateTypes) ? kPredicateTypes[index] : XMLWord();
}

JoinPredIteratorAdapter::JoinPredIteratorAdapter(const DBRelation& relation)
    : mPredicates(relation.GetJoinPredicates()) {}

// The first call only clears the flag and leaves the index at 0; later calls advance it. With two
// predicates the calls answer true at 0, true at 1 and false at 2. With none, the first call is
// already false. The index stops at the size, so further calls stay false.
bool JoinPredIteratorAdapter::Next() {
    if (mFirst) {
        mFirst = false;
    } else if (mIndex < mPredicates.size()) {
        ++mIndex;
    }
    return mIndex < mPredicates.size();
}

TF_XML_Result* XMLRelationGraph::GetNode(TF_XML_Result* parent) const {
    TF_XML_Result* node = TF_XML_Translation::AppendChild(mResults, parent, sRelationGraphElem, {});
    if (!node) return nullptr;
    XMLTableAlias::GetCatalogNode(node, mResults, mFile.GetTableAliasCatalog());
    XMLRelation::GetCatalogNode(node, mResults, mFile.GetRelationCatalog());
    return node;
}

TF_XML_Result* XMLRelationGraph::GetNodeIf(TF_XML_Result* parent, const CatalogMemberXMLConditionFunctor& condition,
                                           bool briefOdbc) const {
    TF_XML_Result* node = TF_XML_Translation::AppendChild(mResults, parent, sRelationGraphElem, {});
    if (!node) return nullptr;
    // `briefOdbc` reaches only the occurrences, whereas the condition is applied to the
    // occurrences and the relationships alike.
    XMLTableAlias::GetCatalogNodeIf(node, mResults, mFile.GetTableAliasCatalog(), XMLTableAlias::Functor(briefOdbc),
                                    condition);
    XMLRelation::GetCatalogNodeIf(node, mResults, mFile.GetRelationCatalog(), condition);
    return node;
}

}  // namespace Zelto
