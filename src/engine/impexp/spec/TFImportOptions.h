#pragma once

#include <cstdint>
#include <vector>

#include "basekit/text/unistring.h"
#include "datacore/catalog/DBCatalog.h"
#include "engine/impexp/spec/TCharacterSet.h"

namespace Zelto {

class DBField;
class DBFieldCatalog;

enum class TImportAction : uint8_t {
    kAdd = 0,
    kUpdate = 1,  ///< Overwrites the records of the found set, in order.
    kUpdateOnMatch = 2,
};

enum class TImportFlags : uint8_t {
    kSplitRepetitions = 0x01,  ///< Makes a record of each repetition.
    kAutoEnter = 0x02,
    kMatchFieldNames = 0x04,
    kAddRemainingRecords = 0x08,
    kPreserveContainer = 0x10,
    kKeepOriginalData = 0x20,
};

/// What becomes of one source column.
struct TFImportFieldMapEntry {
    enum class MappingOption : uint8_t { kImport = 0, kDoNotImport = 1, kMatch = 2 };
    enum FieldOption : uint8_t { kAutoEnter = 0x02, kKeepOriginalData = 0x20 };

    /// The target field.
    HBAbstractKey field = KUnknown;
    MappingOption mapping = MappingOption::kDoNotImport;
    /// False for an entry that was moved aside when its source field went. Not stored.
    bool madeHere = true;
    uint8_t options = 0;

    bool Has(FieldOption option) const { return (options & option) != 0; }
    void Set(FieldOption option, bool on) { options = on ? options | option : options & ~option; }
    /// The field and the mapping.
    bool Read(SwapIStream& in);
    void Write(SwapOStream& out) const;
    bool operator==(const TFImportFieldMapEntry&) const = default;
};

/// All of an import that does not depend on the source's format: its target, its action and its field map.
class TFImportOptions {
public:
    using MappingOption = TFImportFieldMapEntry::MappingOption;
    /// By source column. It may be longer than the source is wide.
    using FieldMap = std::vector<TFImportFieldMapEntry>;

    /// The target of an import that makes its table.
    static constexpr HBAbstractKey KNewTable{1};

    /// The file must outlive the options.
    explicit TFImportOptions(const DBFileUser& file);
    virtual ~TFImportOptions() = default;

    const HBAbstractKey& GetTable() const { return mTable; }
    /// For another table the map is rebuilt from its fields, unless `load` finds options remembered for it.
    void SetTable(const HBSerialKey<>& table, bool load);
    /// Leaves the map as it is.
    void SetTableKey(const HBSerialKey<>& table) { mTable = table; }
    const unistring& GetNewTableName() const { return mNewTableName; }
    void SetNewTableName(const unistring& name) { mNewTableName = name; }
    TImportAction GetAction() const { return mAction; }
    void SetAction(TImportAction action) { mAction = action; }
    bool HasFlag(TImportFlags flag) const { return (mFlags & uint8_t(flag)) != 0; }
    void SetFlag(TImportFlags flag, bool on) { mFlags = on ? mFlags | uint8_t(flag) : mFlags & ~uint8_t(flag); }
    TCharacterSet GetCharacterSet() const { return mCharacterSet; }
    void SetCharacterSet(TCharacterSet set) { mCharacterSet = set; }
    /// Adding, with auto-enter, in the character set of the system's language.
    void SetDefaultOptions();
    /// Whether no stored options were read, in an application whose user is to be offered a mapping by name.
    bool IsFresh() const { return mFresh; }
    /// The action and the character set.
    void GetDisplayName(unistring& name) const;

    FieldMap& GetFieldMap() { return mMap; }
    const FieldMap& GetFieldMap() const { return mMap; }
    /// Whether the map came from the table's fields and not from stored options. Only then are new entries imported.
    bool IsRebuilt() const { return mRebuilt; }
    void SetRebuilt(bool rebuilt) { mRebuilt = rebuilt; }
    MappingOption GetDefaultMapping(const DBField& field) const;
    void AddEntry(const DBField& field);
    /// Unmaps the entries of deleted fields, which keep their places, and appends entries for new fields.
    void SyncWithSchema();
    /// Makes the map afresh from the target's fields.
    void RebuildOrder(DBCatalog::OrderingID order);
    /// Appends entries for the target's fields that have none.
    void UpdateOrderForNewTable();
    /// Gives each column an entry. Entries beyond the columns are no longer imported, unless `keep` is set.
    void SetColumnCount(int64_t count, bool keep);

    /// The options at `key`, and their flags record beside it. Without a record the defaults are set.
    virtual bool Read(const HBPosition& position, const HBAbstractKey& key);
    virtual void Write(const HBPosition& position, const HBAbstractKey& key) const;
    /// The options alone.
    virtual bool Read(SwapIStream& in);
    virtual void Write(SwapOStream& out) const;
    /// The flags record: the new table's name and the options of each entry.
    virtual bool ReadImportFlags(const HBPosition& position, const HBAbstractKey& key);
    virtual void WriteImportFlags(const HBPosition& position, const HBAbstractKey& key) const;
    /// The options that are remembered for a table.
    bool Load(const HBSerialKey<>& table);
    void Save() const;

private:
    DBFieldCatalog& GetFields() const;
    FieldMap::iterator FindEntry(const HBAbstractKey& field);
    void DropTrailingUnmapped(size_t keepCount);

    const DBFileUser& mFile;
    HBAbstractKey mTable = KUnknown;
    FieldMap mMap;
    bool mFresh;
    bool mFlagsRecordRead = false;
    unistring mNewTableName;
    TImportAction mAction = TImportAction::kAdd;
    uint8_t mFlags = 0;
    TCharacterSet mCharacterSet;
    bool mRebuilt = false;
};

}  // namespace Zelto
