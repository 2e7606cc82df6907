#pragma once

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"

#include <map>
#include <set>
#include <vector>

namespace Zelto {

class DBFileUser;
class SqlDatabase;
struct RecoverInfo;

/// What a damaged file shows of its catalogs and of the records of its tables, set against what its recovery keeps.
/// The members of a catalog are known from the rows that were copied, from the catalog's list of names, and from the
/// damaged file's index of the key tree's paths, which may still name members whose rows could not be read.
class RecoveredCatalogs {
public:
    /// Before the catalogs of `copy` are recovered.
    void Take(SqlDatabase& damaged, SqlDatabase& copy);
    /// Once the copy is open, before its catalogs are recovered: a member that opening wrote as a default is no member
    /// of the damaged file kept, though it may have the key of one.
    void NoteDefaults(SqlDatabase& copy);
    /// After that. Names each catalog, member and record that the damaged file showed and that the copy lacks, and
    /// counts each such catalog, member and table in `info.lostParts`. Fails with kFileDamaged only where no account is
    /// kept, since the copy would then open with an administrator that has no password.
    Error Check(DBFileUser& file, RecoverInfo& info) const;

private:
    /// Known to have had members, which may all be unknown.
    struct Catalog {
        HBAbstractKey path;
        std::set<HBAbstractKey> copied;
        /// By key, with the name that the list of names gives, or none.
        std::map<HBAbstractKey, unistring> unread;
        std::set<HBAbstractKey> defaults;
    };

    void AddCatalog(const HBAbstractKey& path, SqlDatabase& copy, SqlDatabase* damaged);

    std::vector<Catalog> mCatalogs;
    /// Of each base table that had records, by its number, how many its list of ids gave.
    std::map<uint64_t, uint64_t> mTablesWithRecords;
};

}  // namespace Zelto
