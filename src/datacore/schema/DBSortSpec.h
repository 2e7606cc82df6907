#pragma once

#include <cstdint>
#include <vector>

#include "basekit/locale/LocaleType.h"
#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class DBTableAliasCatalog;
class HBPosition;

/// A sort order: the entries from the outermost to the innermost. A plain value.
class DBSortSpec {
public:
    enum Flag : uint16_t {
        kDoNotMaintain = 0x1,  ///< Records are not kept in order as they change.
        kBlanksLast = 0x2,
    };

    struct Entry {
        /// The numbers are stored.
        enum class SortOrder : uint8_t {
            kAscending = 0,
            kDescending = 1,
            kByValueList = 2,
            kPredefined = 4,  ///< By `values`.
        };

        DBFieldSpec field;
        /// When it is not empty, the groups of `field` are ordered by this summary.
        DBFieldSpec summaryField;
        SortOrder order = SortOrder::kAscending;
        /// `KNull` for none.
        HBAbstractKey valueList;
        /// `kNone` for the field's own.
        LocaleType language = LocaleType::kNone;
        /// Values that each end in a carriage return; for an entry without a field, record ids.
        unistring values;

        Entry() = default;
        explicit Entry(const DBFieldSpec& sortField, SortOrder sortOrder = SortOrder::kAscending)
            : field(sortField), order(sortOrder) {}

        const DBFieldSpec& GetFieldSpec() const { return field; }
        void SetFieldSpec(const DBFieldSpec& spec) { field = spec; }
        bool IsDescending() const { return order == SortOrder::kDescending; }
        bool HasValueList() const { return !valueList.empty() && valueList != KUnknown; }
        bool operator==(const Entry&) const = default;
    };

    DBSortSpec() = default;
    DBSortSpec(std::initializer_list<Entry> entries) : mEntries(entries) {}

    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    const Entry& operator[](size_t index) const { return mEntries[index]; }
    Entry& operator[](size_t index) { return mEntries[index]; }
    auto begin() const { return mEntries.begin(); }
    auto end() const { return mEntries.end(); }
    const std::vector<Entry>& GetEntries() const { return mEntries; }
    std::vector<Entry>& GetEntries() { return mEntries; }
    void AddEntry(Entry entry) { mEntries.push_back(std::move(entry)); }
    /// Removes the entries of a field, and tells whether there was one.
    bool RemoveEntry(const DBFieldSpec& field);
    /// Drops the entries and the flags.
    void Clear() { *this = {}; }

    uint16_t GetFlags() const { return mFlags; }
    void SetFlags(uint16_t flags) { mFlags = flags; }
    bool GetMaintain() const { return !(mFlags & kDoNotMaintain); }
    void SetMaintain(bool maintain) { SetFlag(kDoNotMaintain, !maintain); }
    bool GetBlanksLast() const { return mFlags & kBlanksLast; }
    void SetBlanksLast(bool blanksLast) { SetFlag(kBlanksLast, blanksLast); }

    /// The break level of a field, whatever its repetition: `size()` for the first entry, 1 for the last, and 0 when
    /// the field is not sorted on.
    uint16_t FindEntryLevel(const DBFieldSpec& field) const;
    bool HasField(const DBFieldSpec& field) const { return FindEntryLevel(field) != 0; }

    /// Whether the account can sort by this order: kSortOrderInvalid when a field or a value list is missing or a field
    /// is of a kind that has no order, kSortFieldAccessDenied when a field may not be read.
    Error Validate(const DBTableAliasCatalog& occurrences) const;

    /// A missing record is kDataMissing and a damaged one kSortOrderInvalid; both leave the order empty.
    Error Read(const HBPosition& position, const HBAbstractKey& key);
    Error Write(HBPosition& position, const HBAbstractKey& key) const;
    /// A form that delimits itself. A damaged one fails the stream.
    void Read(SwapIStream& in);
    void Write(SwapOStream& out) const;

    bool operator==(const DBSortSpec&) const = default;

private:
    void SetFlag(Flag flag, bool on) { mFlags = on ? mFlags | flag : mFlags & ~flag; }

    std::vector<Entry> mEntries;
    uint16_t mFlags = 0;
};

}  // namespace Zelto
