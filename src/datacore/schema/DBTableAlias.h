#pragma once

#include <memory>
#include <vector>

#include "basekit/geometry/CoordRect.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableIdentity.h"

namespace Zelto {

class Image2D;

/// A table occurrence: a name, in the relationship graph, for a base table of this file or of another. Deleting it
/// deletes its relationships.
class DBTableAlias : public DBCatalogMember {
public:
    struct Definition {
        /// `KLocalToFile`, a file reference, or `KUnknown` for one that was not resolved.
        HBAbstractKey dataSource = KLocalToFile;
        HBAbstractKey baseTable = KUnknown;

        bool operator==(const Definition&) const = default;
    };

    enum class ViewState : uint8_t { kFull = 0, kRelated = 1, kCollapsed = 2 };
    /// How the graph shows the occurrence.
    struct ViewAttributes {
        CoordRect bounds;
        int32_t height = 0;
        ViewState state = ViewState::kFull;
        uint32_t color = 0x777777FF;  ///< Red, green, blue and opacity, from the highest byte down.

        bool operator==(const ViewAttributes&) const = default;
    };

    /// An add-on that was installed on this occurrence.
    struct InstalledAddonEntry {
        unistring instanceId;
        unistring identifier;
        unistring name;
        unistring category;
        std::shared_ptr<Image2D> icon;
        CoordSize iconSize;
        CoordRect bounds;
        bool requiresRelationships = false;
    };
    static constexpr uint32_t kNoAddonEntry = 0xFFFFFFFF;

    explicit DBTableAlias(DBTableAliasCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}
    DBTableAlias(const DBFileUser& file, const HBAbstractKey& key);

    DBTableAliasCatalog& GetCatalog() const { return static_cast<DBTableAliasCatalog&>(DBCatalogMember::GetCatalog()); }

    /// Whether a key lies in the range of base tables, and so is no occurrence's.
    static bool IsBaseTable(const HBAbstractKey& key) { return key.IsRealSerialKey() && !key.IsTableAliasKey(); }

    /// On the key of a base table, that table in this file. A missing occurrence is local and has no table.
    Definition GetDefinition() const;
    HBAbstractKey GetBaseTableKey() const { return GetDefinition().baseTable; }
    Error SetBaseTableKey(const HBAbstractKey& baseTable);
    Error SetBaseTableFile(const HBAbstractKey& dataSource);
    /// The name that the table has in the other file, kept where that file could not be asked for its key; empty for
    /// none. An empty name removes it.
    unistring GetBaseTableName() const;
    Error SetBaseTableName(const unistring& name);
    /// The file that defines the base table, which is opened when needed and stays a valid object until this one
    /// closes. That is this file for a foreign table, which has a shadow table here. Null when it cannot be opened.
    DBFileUser* GetBaseTableFile(Error* error = nullptr) const;

    /// Whether the records are in a data source that is no database file.
    bool IsForeignTable() const;
    bool IsODBCTable() const;
    bool IsOrvandelTable() const;
    /// That of the shadow table; null for none.
    RefCountedObjPtr<const DBTableIdentity> GetTableIdentity() const;

    ViewAttributes GetViewAttributes() const;
    Error SetViewAttributes(const ViewAttributes& attributes);

    /// In the order in which they were added.
    std::vector<InstalledAddonEntry> FetchAddonsList() const;
    uint32_t KeyForAddonEntry(const unistring& instanceId) const;
    /// Replaces the entry `key`, or without one adds an entry.
    Error StoreAddonEntry(const InstalledAddonEntry& entry, uint32_t key = kNoAddonEntry);
    Error DeleteAddonEntry(uint32_t key);

    /// Also kUnknown for a key outside the range of occurrences.
    Error Create(const HBAbstractKey& key = KNull) override;
    /// Also kNameAwkwardInFormulas.
    Error ValidateName(const unistring& name) const override;

protected:
    Error DoDeleteProcessing(InteractiveErrorHandler* handler) override;
};

}  // namespace Zelto
