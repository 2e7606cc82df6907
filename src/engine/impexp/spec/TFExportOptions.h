#pragma once

#include <cstdint>
#include <vector>

#include "datacore/schema/DBFieldSpec.h"

namespace Zelto {

class DBSortSpec;
class HBPosition;

/// Which fields an export writes, in which order and how grouped. A read that fails keeps what it had read until then.
class TFExportOptions {
public:
    struct Entry {
        DBFieldSpec field;
        /// For a summary field, the sort field by whose groups it is taken; else empty.
        DBFieldSpec summaryBy;

        bool Read(SwapIStream& in);
        void Write(SwapOStream& out) const;
        bool operator==(const Entry&) const = default;
    };

    /// A sort field, and whether the output is grouped by it.
    struct GroupByEntry {
        DBFieldSpec field;
        bool selected = false;

        bool Read(SwapIStream& in);
        void Write(SwapOStream& out) const;
        bool operator==(const GroupByEntry&) const = default;
    };

    struct TExportOptions {
        /// Stands for the usual character set of the file type.
        static constexpr uint8_t kDefaultCharacterSet = 7;

        bool formatUsingLayout = false;
        /// The stored number of an ExportCharSet.
        uint8_t characterSet = kDefaultCharacterSet;
        /// Whether fields go by their display names, and related ones are qualified.
        bool fieldNameStyle = true;

        bool Read(SwapIStream& in);
        void Write(SwapOStream& out) const;
        bool operator==(const TExportOptions&) const = default;
    };

    virtual ~TFExportOptions() = default;

    virtual bool Read(SwapIStream& in);
    virtual void Write(SwapOStream& out) const;
    /// False, changing nothing, when there is no record.
    virtual bool Read(const HBPosition& position, const HBAbstractKey& key);
    virtual void Write(const HBPosition& position, const HBAbstractKey& key) const;
    /// The options that are remembered for a table occurrence.
    bool Load(const DBFileUser& file, const HBSerialKey<>& table);
    void Save(const DBFileUser& file, const HBSerialKey<>& table) const;

    /// The lowest and the highest break level by which the output is grouped; 0 when it is not.
    uint16_t GetMinLevel(const DBSortSpec& sort) const;
    uint16_t GetMaxLevel(const DBSortSpec& sort) const;

    std::vector<Entry> entries;
    std::vector<GroupByEntry> groupBy;
    TExportOptions options;
};

}  // namespace Zelto
