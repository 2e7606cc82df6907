#pragma once

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/M_DBCustomList.h"
#include "datacore/catalog/M_DBNameList.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

/// A catalog of plain named members, at a path that nothing else uses.
class NoteCatalog : public DBCatalog, public M_DBNameList, public M_DBCustomList {
public:
    static constexpr HBAbstractKey kPath{120};

    /// Of a file user or of a schema.
    template <class Owner>
    explicit NoteCatalog(Owner& owner, const HBAbstractKey& path = kPath, uint32_t options = kPlain)
        : DBCatalog(owner, path, options) {
        AddMemberOrdering(static_cast<M_DBNameList&>(*this));
        AddMemberOrdering(static_cast<M_DBCustomList&>(*this));
    }

    /// Commits a new member and returns its key.
    HBAbstractKey Add(const unistring& name, uint64_t flags = 0) {
        DBCatalogMember note(*this);
        EXPECT_EQ(note.Create(), Error::kNone);
        note.SetMemberFlags(flags);
        EXPECT_EQ(note.SetName(name), Error::kNone);
        EXPECT_EQ(note.Commit(), Error::kNone);
        return note.GetKey();
    }

    /// In the user's order, joined by commas.
    std::string Names() const {
        std::string names;
        for (const HBAbstractKey& key : GetCustomList())
            names += (names.empty() ? "" : ",") + GetMemberName(key).ToUTF8();
        return names;
    }

protected:
    void DoPostMemberRecover(Task& task, RecoverInfo& info) override { RecoverBalancedFolders(task, info); }
};

}  // namespace Zelto::Test
