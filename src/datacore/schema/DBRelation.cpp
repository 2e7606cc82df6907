/*
 * Keeps a relationship as small records under the member's key: one per side for the occurrence,
 * with that side's sort switch and sort order below it, one word of option bits and one list of
 * predicates. Getters read these records on each call and the object caches none of them.
 * Predicates are stored once, seen from the left, and turned round on request.
 */
#include "datacore/schema/DBRelation.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/MemberData.h"

namespace Zelto {

// Static in Zelto rather than in the unnamed namespace below, because argument-dependent lookup
// from a template finds it beside DBJoinPred but would not look inside an unnamed namespace. The
// reader below must take the values in this same order.
static SwapOStream& operator<<(SwapOStream& out, const DBJoinPred& predicate) {
    return out << predicate.leftField << predicate.type << predicate.rightField;
}

static SwapIStream& operator>>(SwapIStream& in, DBJoinPred& predicate) {
    return in >> predicate.leftField >> predicate.type >> predicate.rightField;
}

namespace {

/// Holds the occurrence, and below it the side's sort order.
HBAbstractKey SideKey(DBRelation::Side side) { return HBAbstractKey(side == DBRelation::Side::kLeft ? 4 : 5); }

}  // namespace

std::unique_ptr<DBCatalogMember> DBRelationCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBRelation>(*this, key);
}

DBRelation::DBRelation(const DBFileUser& file, const HBAbstractKey& key) : DBRelation(file.GetRelationCatalog(), key) {}

HBAbstractKey DBRelation::GetRelatedTable(Side side) const { return MemberData::ReadKey(*this, SideKey(side)); }

Error DBRelation::SetRelatedTable(Side side, const HBAbstractKey& occurrence) {
    if (!GetCatalog().GetTableAliasCatalog().MemberExists(occurrence)) return Error::kTableMissing;
    return SetMemberData(SideKey(side), occurrence);
}

Error DBRelation::SetTables(const HBAbstractKey& left, const HBAbstractKey& right) {
    // Checked before the left side is written; otherwise a missing right occurrence would leave
    // the relationship half changed.
    if (!GetCatalog().GetTableAliasCatalog().MemberExists(right)) return Error::kTableMissing;
    if (Error error = SetRelatedTable(Side::kLeft, left)) return error;
    return SetRelatedTable(Side::kRight, right);
}

bool DBRelation::GetOption(Option option) const { return (GetMemberDataSwapped<uint16_t>(KFlags) & option) != 0; }

void DBRelation::SetOption(Option option, bool on) {
    const auto options = GetMemberDataSwapped<uint16_t>(KFlags);
    // Rewrites the whole word but changes just this option's bits: 0x21 with kDeleteRight switched
    // off becomes 0x20, so kCreateLeft survives.
    SetMemberDataSwapped<uint16_t>(KFlags, on ? options | option : options & ~option);
}

bool DBRelation::GetSortRelated(Side side) const { return GetMemberDataSwapped<bool>(SideKey(side) + KState); }

void DBRelation::SetSortRelated(Side side, bool sorted) { SetMemberDataSwapped(SideKey(side) + KState, sorted); }

DBSortSpec DBRelation::GetSortSpec(Side side) const {
    DBSortSpec sort;
    sort.Read(ReadData(), SideKey(side) + KSortOrder);
    return sort;
}

void DBRelation::SetSortSpec(Side side, const DBSortSpec& sort) {
    HBPosition data = MemberData::GetWritablePos(*this);
    sort.Write(data, SideKey(side) + KSortOrder);
}

std::vector<DBJoinPred> DBRelation::GetJoinPredicates(Side from) const {
    auto predicates = MemberData::ReadList<DBJoinPred>(*this, KList);
    if (from == Side::kRight) {
        // A stored `A < B` comes back as `B > A`, with B, the right side's field, now in
        // `leftField`.
        for (DBJoinPred& predicate : predicates) predicate = predicate.Transposed();
    }
    return predicates;
}

Error DBRelation::AddJoinPredicate(const DBJoinPred& predicate) {
    const bool hasFields = predicate.leftField.IsRealSerialKey() && predicate.rightField.IsRealSerialKey();
    if (!hasFields && predicate.type != DBJoinPred::Type::kCartesian) return Error::kMatchFieldMissing;
    // Read from the left, the stored orientation. A list read from the right would be written back
    // reversed.
    std::vector<DBJoinPred> predicates = GetJoinPredicates();
    predicates.push_back(predicate);
    return MemberData::WriteList(*this, KList, predicates);
}

void DBRelation::RemoveAllJoinPredicates() { DeleteMemberData(KList); }

}  // namespace Zelto
