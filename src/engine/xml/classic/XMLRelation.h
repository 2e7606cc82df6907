#pragma once

#include <vector>

#include "datacore/schema/DBJoinPred.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBFileUser;
class DBRelation;
class DBRelationCatalog;

/// A relationship in the classic XML grammar: its two sides with their cascade and sort options, and its join
/// predicates. There is no reader.
class XMLRelation : public TF_XML_CatalogMember<DBRelation> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// The relationship with its id, then its join predicates.
    class Functor : public CatalogMemberXMLFunctor<DBRelation> {
    public:
        bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                        const DBRelation& relation) const override;
    };

    /// "RelationshipList" with every relationship in key order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBRelationCatalog& catalog);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBRelationCatalog& catalog,
                                           const CatalogMemberXMLConditionFunctor& condition);

    /// "Relationship" with its two sides. Null for a relationship that does not exist.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;
    /// "LeftTable" or "RightTable": the side's occurrence, its cascades and its sort order.
    TF_XML_Result* CreateTableAliasNode(TF_XML_Result* parent, bool right) const;
    /// "JoinPredicateList" with the predicates as stored.
    TF_XML_Result* GetJoinPredicatesNode(TF_XML_Result* parent) const;
};

/// One join predicate of a relationship.
class XMLJoinPred : public TF_XML_CatalogMember<DBRelation> {
public:
    /// The direction in which predicates are stored; any other one transposes them.
    static constexpr int kAsStored = 1;

    XMLJoinPred(const RefCountedObjPtr<TF_XML_Results>& results, const DBRelation& relation,
                const DBJoinPred& predicate);

    /// "JoinPredicate" with its type, "LeftField" and "RightField". Null for a relationship that does not exist.
    TF_XML_Result* GetNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetFieldNode(TF_XML_Result* parent, bool right) const;
    /// "Equal" and the others; empty for a type past "Invalid".
    static XMLWord GetTypeVal(const DBJoinPred& predicate, int direction);

private:
    DBJoinPred mPredicate;
};

/// Walks the join predicates of a relationship as a catalog walk walks members.
class JoinPredIteratorAdapter {
public:
    explicit JoinPredIteratorAdapter(const DBRelation& relation);
    bool Next();
    const DBJoinPred& Current() const { return mPredicates[mIndex]; }
    size_t GetKey() const { return mIndex; }

private:
    std::vector<DBJoinPred> mPredicates;
    size_t mIndex = 0;
    bool mFirst = true;
};

/// The relationship graph: the file's occurrences, then its relationships.
class XMLRelationGraph {
public:
    XMLRelationGraph(const DBFileUser& file, RefCountedObjPtr<TF_XML_Results>& results)
        : mFile(file), mResults(results) {}

    /// "RelationshipGraph". Null without a tree.
    TF_XML_Result* GetNode(TF_XML_Result* parent) const;
    /// The same while the condition answers true, for the occurrences and then the relationships. With `briefOdbc`
    /// ODBC sources name themselves only.
    TF_XML_Result* GetNodeIf(TF_XML_Result* parent, const CatalogMemberXMLConditionFunctor& condition,
                             bool briefOdbc) const;

private:
    const DBFileUser& mFile;
    RefCountedObjPtr<TF_XML_Results>& mResults;
};

using XMLRelationFunctor = XMLRelation::Functor;

}  // namespace Zelto
