#pragma once

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/library/DBLibrary.h"

namespace Zelto {

/// One item of a library. A new one has no references, and stays until some are taken and given up again.
class DBLibraryMember : public DBCatalogMember {
public:
    explicit DBLibraryMember(DBLibrary& library, const HBAbstractKey& key = KUnknown) : DBCatalogMember(library, key) {}

    DBLibrary& GetCatalog() const { return static_cast<DBLibrary&>(DBCatalogMember::GetCatalog()); }

    /// As DBLibrary::Load.
    Error Get(DBBinaryData& data) const;
    /// Needs the item open. Data with a glyph stream make it a glyph.
    Error Set(const DBBinaryData& data);
    bool IsGlyph() const { return GetMemberDataSwapped<bool>(KFlags); }
    void SetGlyph(bool glyph) { SetMemberDataSwapped(KFlags, glyph); }

    int64_t GetReferenceCount() const { return GetMemberDataSwapped<int64_t>(KCount); }
    /// Acts at once, except on a new item, where it is part of the first commit.
    void AdjustReferenceCount(int64_t difference);

    /// A new item, open and without references, with the content of an item of any library.
    Error Duplicate(const DBCatalogMember& source) override;
    /// Deletes an item that lost some of its streams.
    bool DoRecover(Task& task, RecoverInfo& info) override;
};

}  // namespace Zelto
