#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "basekit/text/unistring.h"
#include "basekit/thread/Thread.h"

namespace Zelto {

/// The address of a text in the string tables. The named ones are generated into namespace `StringId`, one header
/// "strings/AREA.h" for each file resources/strings/AREA.txt.
struct ResourceId {
    std::uint16_t table = 0;
    std::uint32_t id = 0;

    /// The entry that lies `offset` ids further on, for runs of texts that are chosen by a stored number.
    constexpr ResourceId operator+(std::int64_t offset) const {
        return {table, static_cast<std::uint32_t>(id + offset)};
    }
    constexpr bool operator==(const ResourceId&) const = default;
};

/// The tables that are walked, or read by computed ids.
namespace StringTable {
inline constexpr std::uint16_t kGeneral = 129;
inline constexpr std::uint16_t kScriptSteps = 132;
inline constexpr std::uint16_t kDesignFunctions = 134;
inline constexpr std::uint16_t kLanguages = 136;
inline constexpr std::uint16_t kCatalogNames = 148;
inline constexpr std::uint16_t kRecoveryLog = 151;
inline constexpr std::uint16_t kValidationAlerts = 153;
inline constexpr std::uint16_t kErrorMessages = 159;  ///< By error code: its decimal number, then its message.
inline constexpr std::uint16_t kTransferLog = 165;
}  // namespace StringTable

/// The string tables that are compiled into the library. An entry has one or more variants, counted from 1. Every
/// operation may be called from any thread and during static initialisation; the texts live as long as the process.
class DBResource {
public:
    /// The per-thread wish for English names in what is written for other programs to read:
    /// `Thread::GetThreadStorage<DBResource::ForceEnglish>()`. Work queued from the thread keeps the wish.
    struct ForceEnglish : Thread::Storage {
        std::unique_ptr<Storage> CopyToChildThread() const override { return std::make_unique<ForceEnglish>(*this); }

        bool enabled = false;
    };

    /// The text; empty when the table has no such id or variant.
    static const unistring& GetResourceString(int table, std::int64_t id, int variant = 1);

    /// The number of entries of a table.
    static std::size_t GetStringCount(int table);

    /// The ids of a table, ascending.
    static std::vector<int> GetStringIds(int table);

    /// Adds the given variant of each entry to `ids`; of equal texts the lowest id wins. False when there is none.
    static bool GetResourceStringToIdMap(int table, int variant, std::map<unistring, int>& ids);

    /// The lowest id whose given variant is `text`, ignoring case.
    static std::optional<int> GetIdOfFirstMatchingResourceString(int table, int variant, const unistring& text);
};

/// The text of a named string.
const unistring& Localized(ResourceId string, int variant = 1);

/// `pattern` with "^1" to "^9" replaced in one pass; a marker without a parameter is dropped.
unistring ExpandParameters(const unistring& pattern, const std::vector<unistring>& parameters);

/// The text of a named string with `parameters` in place of its markers.
unistring FormatLocalized(ResourceId string, const std::vector<unistring>& parameters);

/// A number of things in words, as "^1 records" "^1 record": the string's first variant with the number for "^1", or
/// for 1 its second variant, in the singular.
unistring FormatCount(ResourceId string, std::uint64_t count);

}  // namespace Zelto
