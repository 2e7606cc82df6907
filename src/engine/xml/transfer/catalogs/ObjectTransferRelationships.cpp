/*
 * Carries relationships between the catalog of a file and its XML document, in both directions.
 * Writing copies the stored relation into a new element: first the list of join predicates, then
 * the right side, then the left. Reading walks the children of such an element in document order,
 * fills one DBRelation in memory and commits it at the end, so a failure before that stores
 * nothing. Both directions share the word tables and side names below, which keep the text written
 * and the text read in step. Occurrences and fields are written as references and looked up again
 * in the receiving file when read.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferRelationships.h"

#include <algorithm>

#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/catalogs/TransferWordTable.h"

namespace Zelto {

namespace {

using Side = DBRelation::Side;
using JoinType = DBJoinPred::Type;

// Two stored values, 2 and 4, share the custom word, so the text alone cannot tell them apart when
// it is read. The value 3 has no row.
constexpr TransferWord<uint16_t> kSortOrderNames[] = {
    {0, kXMLEngine_Ascending_Value},
    {1, kXMLEngine_Descending_Value},
    {2, kXMLEngine_Custom_Value},
    {4, kXMLEngine_Custom_Value},
};

// Serves both directions, so a new join type needs one row here and no change in the writer or the
// reader.
constexpr TransferWord<JoinType> kJoinTypeNames[] = {
    {JoinType::kEqual, kXMLEngine_Equal_Value},
    {JoinType::kNotEqual, kXMLEngine_NotEqual_Value},
    {JoinType::kLess, kXMLEngine_Less_Value},
    {JoinType::kLessOrEqual, kXMLEngine_LessOrEqual_Value},
    {JoinType::kGreater, kXMLEngine_Greater_Value},
    {JoinType::kGreaterOrEqual, kXMLEngine_GreaterOrEqual_Value},
    {JoinType::kCartesian, kXMLEngine_CartesianProduct_Value},
    {JoinType::kInvalid, kXMLEngine_Invalid_Value},
    {JoinType::kBetween, kXMLEngine_Between_Value},
};

/// What each side is called, and the option bits that cascade into it.
struct SideNames {
    XMLEngineWord element;
    DBRelation::Option create;
    DBRelation::Option remove;
};

// The rows must stand in the numeric order of Side, left first, because NamesOf uses the enum
// value as the index. Swapping them would write the right occurrence under the left element, with
// the right side's cascade options.
constexpr SideNames kSides[] = {
    {kXMLEngine_LeftTable_Tag, DBRelation::kCreateLeft, DBRelation::kDeleteLeft},
    {kXMLEngine_RightTable_Tag, DBRelation::kCreateRight, DBRelation::kDeleteRight},
};

// There is no bounds check: a side must be one of the two that have a row in kSides.
const SideNames& NamesOf(Side side) { return kSides[static_cast<size_t>(side)]; }

// Gives null both for a missing catalog and for one of another kind, so the writer and the reader
// need only one test before they go on.
DBRelationCatalog* AsRelationCatalog(DBCatalog* catalog) { return dynamic_cast<DBRelationCatalog*>(catalog); }

// Two different keys mean that there is no item, and a lookup result has to be tested against both
// before it is put into a relationship.
bool IsUsableKey(const HBAbstractKey& key) { return key != KNull && key != KUnknown; }

/// Whether the occurrence stands for a table of this file.
bool IsLocal(const DBTableAlias& occurrence) { return occurrence.GetDefinition().dataSource == KLocalToFile; }

// Local is tested first, so the ODBC question is put only to an occurrence whose data source lies
// outside this file. The word is for the document alone: XMLDeserialize_JoinTable does not read it
// back.
std::u16string_view OccurrenceKind(const DBTableAlias& occurrence) {
    if (IsLocal(occurrence)) return kXMLEngine_Local_Value;
    return occurrence.IsODBCTable() ? kXMLEngine_ODBC_Value : kXMLEngine_External_Value;
}

}  // namespace

ObjectTransferRelationships::ObjectTransferRelationships()
    : ObjectTransferMemberBase(kObjectTransferType_Relationships, TransferClashKind::kRelationships) {}

ObjectTransferRelationships::~ObjectTransferRelationships() = default;

// A word without a row falls back to 0, the same value that the ascending word has.
uint16_t ObjectTransferRelationships::GetSortOrder(const unistring& name) {
    return ValueOf<uint16_t>(kSortOrderNames, name, 0);
}

// An order without a row, such as 3, is written with the unknown word and not with a number.
unistring ObjectTransferRelationships::GetSortOrderValue(uint16_t order) {
    return unistring(WordOf<uint16_t>(kSortOrderNames, order, kXMLEngine_Unknown_Value));
}

unistring ObjectTransferRelationships::GetJoinTypeValue(JoinType type) {
    return unistring(WordOf<JoinType>(kJoinTypeNames, type));
}

// An unrecognized word becomes an equal join and not kInvalid, which has a word of its own in the
// table.
JoinType ObjectTransferRelationships::GetJoinTypeType(const unistring& name) {
    return ValueOf<JoinType>(kJoinTypeNames, name, JoinType::kEqual);
}

// Appends to the list without emptying it, so the caller passes an empty one. The predicates are
// copies, which lets the caller reorder them without touching the relationship.
void OBJXFERREL_GetPredList(const DBRelation& relation, std::vector<DBJoinPred>& list) {
    for (const DBJoinPred& predicate : relation.GetJoinPredicates()) list.push_back(predicate);
}

// Writing

bool ObjectTransferRelationships::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    // The result is false on every path here, including after a full write, so it does not tell a
    // written relationship from a skipped one.
    DBRelationCatalog* catalog = AsRelationCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element, true)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_Relationship_Tag, {}, element);
    if (!node) return false;
    const DBRelation relation(*catalog, GetCatalogMemberKey());
    unistring id;
    DBKeyToUnistring(relation.GetKey(), id);
    // The text of the key goes through a number and back, so the attribute holds just the number.
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(id.StringToNum()), node);

    ObjectTransferUtility::EmbedTagList(this, xml, node, relation.GetTagListString(), true);
    XMLSerialize_JoinPredicateList(xml, node, relation);
    XMLSerialize_JoinTable(xml, node, relation, Side::kRight);
    XMLSerialize_JoinTable(xml, node, relation, Side::kLeft);
    ObjectTransferUtility::EmbedUUID(this, xml, node, relation, false, false);
    ObjectTransferUtility::EmbedUUID(this, xml, node, relation, true, true);
    return false;
}

void ObjectTransferRelationships::XMLSerialize_JoinTable(TF_XML_Results& xml, TF_XML_Result* element,
                                                         const DBRelation& relation, Side side) {
    const SideNames& names = NamesOf(side);
    TF_XML_Result* node = xml.AddChild(names.element, {}, element);
    DBTableAliasCatalog& occurrences = relation.GetCatalog().GetTableAliasCatalog();
    // Kept in a local variable because the reference written at the end takes the address of the
    // key.
    const HBAbstractKey key = relation.GetRelatedTable(side);
    const DBTableAlias occurrence(occurrences, key);
    xml.SetAttribute(kXMLEngine_type_Attribute, OccurrenceKind(occurrence), node);
    xml.SetAttribute(kXMLEngine_cascadeDelete_Attribute, BoolText(relation.GetOption(names.remove)), node);
    xml.SetAttribute(kXMLEngine_cascadeCreate_Attribute, BoolText(relation.GetOption(names.create)), node);
    // The sort specification goes in only for a side that is marked as sorted; the reader takes a
    // side without one as having no sort to set.
    if (relation.GetSortRelated(side)) XMLSerialize_JoinSortSpec(xml, node, relation, side);
    ObjectTransferUtility::EmbedTableAliasReference(this, xml, node, occurrences, &key, false);
}

void ObjectTransferRelationships::XMLSerialize_JoinSortSpec(TF_XML_Results& xml, TF_XML_Result* element,
                                                            const DBRelation& relation, Side side) {
    ObjectTransferUtility::EmbedSortSpecification(this, xml, element, relation.GetSortSpec(side),
                                                  relation.GetFileUser());
}

void ObjectTransferRelationships::XMLSerialize_JoinPredicateList(TF_XML_Results& xml, TF_XML_Result* element,
                                                                 const DBRelation& relation) {
    // The list element is written even when there are no predicates, then with a member count of
    // 0. The reader needs it: a relationship element without this child is abandoned.
    TF_XML_Result* list = xml.AddChild(kXMLEngine_JoinPredList_Tag, {}, element);
    std::vector<DBJoinPred> predicates;
    OBJXFERREL_GetPredList(relation, predicates);
    // Predicates go out last first: A, B, C in the relationship become C, B, A in the document.
    // The reader adds them in document order.
    std::ranges::reverse(predicates);
    for (const DBJoinPred& predicate : predicates) XMLSerialize_JoinPredicate(xml, list, relation, predicate);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(predicates.size()), list);
}

void ObjectTransferRelationships::XMLSerialize_JoinPredicate(TF_XML_Results& xml, TF_XML_Result* element,
                                                             const DBRelation& relation, const DBJoinPred& predicate) {
    TF_XML_Result* node = xml.AddChild(kXMLEngine_JoinPred_Tag, {}, element);
    xml.SetAttribute(kXMLEngine_type_Attribute, GetJoinTypeValue(predicate.type), node);
    // Each field key is paired with the occurrence on its own side, so the side passed and the key
    // passed must match.
    XMLSerialize_JoinField(xml, node, relation, Side::kRight, predicate.rightField);
    XMLSerialize_JoinField(xml, node, relation, Side::kLeft, predicate.leftField);
}

void ObjectTransferRelationships::XMLSerialize_JoinField(TF_XML_Results& xml, TF_XML_Result* element,
                                                         const DBRelation& relation, Side side,
                                                         const HBAbstractKey& field) {
    TF_XML_Result* node =
        xml.AddChild(side == Side::kLeft ? kXMLEngine_LeftField_Tag : kXMLEngine_RightField_Tag, {}, element);
    // A field key means something only within its table, so it is joined with the occurrence of
    // the same side before the reference is written.
    ObjectTransferUtility::EmbedFieldReference(this, xml, node, DBFieldSpec(relation.GetRelatedTable(side), field),
                                               relation.GetFileUser(), true, false);
}

// Reading

bool ObjectTransferRelationships::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                         IObjectTransfer*) {
    BeginMemberRead();
    DBRelationCatalog* catalog = AsRelationCatalog(GetCatalog());
    // False means that nothing was tried: no element, no open relationship catalog, or a document
    // older than the accepted version. Once past this line the result is true, even when the
    // relationship is abandoned.
    if (!element || !catalog || GetXMLVersion() < kVelmarXMLVersion || !catalog->IsOpen()) return false;

    DBRelation relation(*catalog, KUnknown);
    // True here ends the reading of this element, with nothing more to fill or commit.
    if (ObtainMember(xml, element, relation, GetDocumentSerialKey(xml, element))) return true;
    // The reader only adds predicates. Without this, a replaced relationship that had two and is
    // given two others would keep the old ones beside the new.
    if (IsReplacing()) relation.RemoveAllJoinPredicates();

    // Each part is read where it first stands; the relationship is stored only once all three were read.
    bool readLeft = false;
    bool readRight = false;
    bool readPredicates = false;
    // Starts as true and can only turn false, when a side names an occurrence that is not found.
    bool resolved = true;
    for (TF_XML_Result* child = xml.GetFirstChild(element); child; child = child->next) {
        // The flag makes the first element count; a second one of the same name matches no branch
        // and is passed over.
        if (!readLeft && IsNamed(child, kXMLEngine_LeftTable_Tag)) {
            // The call stands before the && so that it runs even when the other side has already
            // failed. With the operands swapped, a missing left occurrence would keep the right
            // side from being read at all.
            resolved = XMLDeserialize_JoinTable(xml, child, relation, Side::kLeft) && resolved;
            readLeft = true;
        } else if (!readRight && IsNamed(child, kXMLEngine_RightTable_Tag)) {
            resolved = XMLDeserialize_JoinTable(xml, child, relation, Side::kRight) && resolved;
            readRight = true;
        } else if (!readPredicates && IsNamed(child, kXMLEngine_JoinPredList_Tag)) {
            XMLDeserialize_JoinPredicateList(xml, child, relation);
            readPredicates = true;
        }
        if (readLeft && readRight && readPredicates) break;
    }
    // Without all three nothing is stored, and a replace says so; nor is one that joins an occurrence the file lacks,
    // which is named as such.
    if (!readLeft || !readRight || !readPredicates || !resolved) {
        if (!resolved) xml.PassOverUnresolved(element);
        AbandonMember(relation);
        return true;
    }

    DoPreCommitProcessing(&xml, element, relation);
    // An Error that tests as true is a failure, and it is handed on so that the abandoned member
    // carries its reason.
    if (const Error error = relation.Commit(true, nullptr)) {
        AbandonMember(relation, error);
        return true;
    }
    // The key is taken after the commit because a new relationship starts out with KUnknown.
    SetCatalogMemberKey(&relation.GetKey());
    ListMemberKey(relation.GetKey());
    return true;
}

bool ObjectTransferRelationships::XMLDeserialize_JoinTable(TF_XML_Results& xml, TF_XML_Result* element,
                                                           DBRelation& relation, Side side) {
    const SideNames& names = NamesOf(side);
    DBTableAliasCatalog& occurrences = relation.GetCatalog().GetTableAliasCatalog();
    const HBAbstractKey occurrence =
        ObjectTransferUtility::ExtractTableAliasReference(this, xml, element, occurrences, GetOwnerID());
    // Must come before the sort specification is read, since that is resolved against the related
    // table of this side. An unusable key is not set; the false result then makes the caller
    // abandon the relationship.
    if (IsUsableKey(occurrence)) static_cast<void>(relation.SetRelatedTable(side, occurrence));
    relation.SetOption(names.create, IsTrue(xml, element, kXMLEngine_cascadeCreate_Attribute));
    relation.SetOption(names.remove, IsTrue(xml, element, kXMLEngine_cascadeDelete_Attribute));

    XMLDeserialize_JoinSortSpec(xml, element, relation, side);
    return IsUsableKey(occurrence);
}

void ObjectTransferRelationships::XMLDeserialize_JoinSortSpec(TF_XML_Results& xml, TF_XML_Result* element,
                                                              DBRelation& relation, Side side) {
    const DBSortSpec sort = ObjectTransferUtility::ExtractSortSpecification(
        this, xml, element, relation.GetRelatedTable(side), relation.GetFileUser(), {});
    if (sort.empty()) return;
    relation.SetSortRelated(side, true);
    relation.SetSortSpec(side, sort);
}

void ObjectTransferRelationships::XMLDeserialize_JoinPredicateList(TF_XML_Results& xml, TF_XML_Result* element,
                                                                   DBRelation& relation) {
    for (TF_XML_Result* child = xml.GetNextChildByName(kXMLEngine_JoinPred_Tag, element); child;
         child = xml.GetNextChildByName(kXMLEngine_JoinPred_Tag, element, child)) {
        static_cast<void>(relation.AddJoinPredicate(XMLDeserialize_JoinPredicate(xml, child, relation)));
    }
}

DBJoinPred ObjectTransferRelationships::XMLDeserialize_JoinPredicate(TF_XML_Results& xml, TF_XML_Result* element,
                                                                     const DBRelation& relation) {
    // The type is kept as the document states it: the writer states it as stored, from the left side to the right,
    // which is also how the relationship takes it.
    DBJoinPred predicate;
    predicate.type = GetJoinTypeType(xml.GetAttribute(kXMLEngine_type_Attribute, element));
    for (TF_XML_Result* child = xml.GetFirstChild(element); child; child = child->next) {
        const bool right = IsNamed(child, kXMLEngine_RightField_Tag);
        if (!right && !IsNamed(child, kXMLEngine_LeftField_Tag)) continue;
        const HBAbstractKey field = XMLDeserialize_JoinField(xml, child, relation, right ? Side::kRight : Side::kLeft);
        // An unusable key does not overwrite the side. If a predicate has two left fields and only
        // the first is found, the first one stays.
        if (!IsUsableKey(field)) continue;
        (right ? predicate.rightField : predicate.leftField) = field;
    }
    return predicate;
}

HBAbstractKey ObjectTransferRelationships::XMLDeserialize_JoinField(TF_XML_Results& xml, TF_XML_Result* element,
                                                                    const DBRelation& relation, Side side) {
    const DBRelationCatalog& catalog = relation.GetCatalog();
    const HBAbstractKey occurrenceKey = relation.GetRelatedTable(side);
    // Only an occurrence of a local table has its fields looked up in this file's field catalog;
    // for the others the id in the document is all there is to go by.
    if (!IsLocal(DBTableAlias(catalog.GetTableAliasCatalog(), occurrenceKey))) {
        // The fields of another file's tables are taken by their id alone.
        const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, element);
        // The caller treats KUnknown as no field and leaves that side of the predicate as it is.
        if (!reference) return KUnknown;
        return GetDocumentSerialKey(xml, reference);
    }
    const HBAbstractKey field = ObjectTransferUtility::ExtractFieldReference(
                                    this, xml, element, catalog.GetFieldCatalog(occurrenceKey), GetOwnerID())
                                    .GetFieldKey();
    // A field that the file lacks leaves its side of the predicate empty, and is named.
    // One that joins an occurrence that the file lacks is named whole.
    ObjectTransferUtility::NameUnresolvedReference(xml, xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, element),
                                                   IsUsableKey(field) || !IsUsableKey(occurrenceKey));
    // May be an unusable key, which the caller tests for. The predicate is still added, with this
    // side left empty.
    return field;
}

Error ObjectTransferRelationships::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return Replace_RelationShip(xml, element);
}

Error ObjectTransferRelationships::Replace_RelationShip(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBRelation>(xml, element, AsRelationCatalog(GetCatalog()));
}

}  // namespace Zelto
