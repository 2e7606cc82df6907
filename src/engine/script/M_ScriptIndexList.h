#pragma once

#include <optional>
#include <string>
#include <vector>

#include "basekit/crypto/CRCContext.h"
#include "datacore/catalog/DBMemberFacts.h"
#include "datacore/catalog/DBMemberOrdering.h"

namespace Zelto {

/// The name and flags of every script in one place, under a check value that shows when a name or a private flag was
/// changed behind the catalog's back.
class M_ScriptIndexList : public DBMemberOrdering {
public:
    HBAbstractKey GetOrderedListKey() const override { return KList; }
    bool Update(DBCatalogMember& member, bool deleted, RecoverInfo* info) override;
    void MixInRecover(Task& task, HBPosition& members, RecoverInfo& info) override;

    /// The check value of the list as it stands.
    CRC RecalculateCRC() const { return ComputeCRC(GetOrderedListPos()); }
    /// Stores the catalog's check value.
    Error SetCRC(const CRC& value);
    /// The scripts marked to run with full access whose mark the check value does not vouch for, in key order. The
    /// file keeps the mark twice, on the script and in its entry here: a check value that fits the scripts vouches for
    /// every mark, one that fits the list alone only for the marks that their entries repeat, and one that fits
    /// neither for none.
    std::vector<HBAbstractKey> GetUnvouchedMarks() const;

protected:
    /// Over the private flags and the name of each child of `entries`.
    static CRC ComputeCRC(HBPosition entries) { return ComputeTail(std::move(entries)).value; }
    /// The same over the members' own names and private flags, as the facts kept of them give them.
    static CRC ComputeCRC(const DBMemberFacts::Members& members);
    /// Zeros when none is stored.
    CRC GetStoredCRC() const;
    /// Null for KNull.
    HBPosition GetIndexEntry(const HBAbstractKey& script) const;

private:
    /// What a check value was computed from, kept so that a change to the entry at the end of the list, where each
    /// new script goes, brings the value up to date without reading the whole list again.
    struct Tail {
        CRCContext before;  // over every entry but the last
        std::string last;   // what the last entry fed, empty when there is none
        CRC value;

        /// Sets the value from the two parts.
        void Seal();
    };

    static Tail ComputeTail(HBPosition entries);
    /// The private flags and the name of the entry, as the check value takes them in.
    static std::string ReadEntry(const HBPosition& entries, const HBAbstractKey& key);
    static std::string EntryBytes(uint64_t privateFlags, const unistring& name);
    /// Brings the stored check value up to date after the entry `changed`, which fed `previous` before if it was
    /// there, was written.
    void StoreCRC(const HBAbstractKey& changed, const std::optional<std::string>& previous);
    /// The tail of the list as it now stands, when the one kept describes the list before the change.
    std::optional<Tail> FollowTail(const HBAbstractKey& changed, const std::optional<std::string>& previous) const;

    /// Describes the list from which the stored value was computed for as long as the stored value is that one: every
    /// change to the list stores a new value, and a change that is dropped drops its value with it.
    std::optional<Tail> mTail;
};

}  // namespace Zelto
