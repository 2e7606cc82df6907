/*
 * Looks up, lists and expands the texts that are compiled into the sorted array kEntries. A lookup
 * finds its entry by binary search and returns the unistring at the same position in Texts(), so
 * the two must stay parallel. Walks over one table go through EntriesOf and rely on ids rising
 * within it. The formatting functions fetch a pattern by its ResourceId and fill in its markers.
 */
#include "datacore/resource/DBResource.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <tuple>

namespace Zelto {
namespace {

struct Entry {
    int table;
    std::int64_t id;
    int variant;
    std::u16string_view text;

    auto Address() const { return std::tuple(table, id, variant); }
};

/// In the order of their addresses.
constexpr Entry kEntries[] = {
#include "datacore/resource/StringEntries.inc"
};

/// The texts of kEntries, then an empty one. Never destroyed, because static objects may log as they go.
const std::vector<unistring>& Texts() {
    // A function-local static is initialised once even when several threads arrive together, so
    // readers need no lock.
    static const auto* texts = [] {
        auto* all = new std::vector<unistring>;
        all->reserve(std::size(kEntries) + 1);
        for (const Entry& entry : kEntries) all->emplace_back(entry.text);
        all->emplace_back();
        return all;
    }();
    return *texts;
}

std::span<const Entry> EntriesOf(int table) { return std::ranges::equal_range(kEntries, table, {}, &Entry::table); }

}  // namespace

const unistring& DBResource::GetResourceString(int table, std::int64_t id, int variant) {
    const auto address = std::tuple(table, id, variant);
    const Entry* entry = std::ranges::lower_bound(kEntries, address, {}, &Entry::Address);
    // lower_bound may stop at the next higher address, hence the second test. A miss returns the
    // extra last element, which keeps the returned reference valid.
    if (entry == std::end(kEntries) || entry->Address() != address) return Texts().back();
    return Texts()[entry - kEntries];
}

// Variant 1 stands for its entry, so an entry with two variants counts once.
std::size_t DBResource::GetStringCount(int table) { return std::ranges::count(EntriesOf(table), 1, &Entry::variant); }

std::vector<int> DBResource::GetStringIds(int table) {
    std::vector<int> ids;
    for (const Entry& entry : EntriesOf(table)) {
        if (entry.variant == 1) ids.push_back(static_cast<int>(entry.id));
    }
    return ids;
}

bool DBResource::GetResourceStringToIdMap(int table, int variant, std::map<unistring, int>& ids) {
    bool found = false;
    for (const Entry& entry : EntriesOf(table)) {
        if (entry.variant != variant || entry.text.empty()) continue;
        // emplace keeps what the map already holds, so ids that the caller gathered earlier also
        // win over those of this table.
        ids.emplace(entry.text, static_cast<int>(entry.id));
        found = true;
    }
    return found;
}

std::optional<int> DBResource::GetIdOfFirstMatchingResourceString(int table, int variant, const unistring& text) {
    for (const Entry& entry : EntriesOf(table)) {
        if (entry.variant == variant && text.CaseInsensitiveEqual(entry.text)) return static_cast<int>(entry.id);
    }
    return std::nullopt;
}

const unistring& Localized(ResourceId string, int variant) {
    return DBResource::GetResourceString(string.table, string.id, variant);
}

// With the one parameter "3", the pattern "^1 of ^2" becomes "3 of ": ++i consumes the digit even
// when no parameter matches. Inserted text is not scanned again, and "^0" or a final "^" stays as
// it is.
unistring ExpandParameters(const unistring& pattern, const std::vector<unistring>& parameters) {
    std::u16string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const bool isMarker =
            pattern[i] == u'^' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9';
        if (!isMarker) {
            text += pattern[i];
        } else if (const std::size_t index = pattern[++i] - u'1'; index < parameters.size()) {
            text += parameters[index].view();
        }
    }
    return text;
}

unistring FormatLocalized(ResourceId string, const std::vector<unistring>& parameters) {
    return ExpandParameters(Localized(string), parameters);
}

unistring FormatCount(ResourceId string, std::uint64_t count) {
    constexpr int kPlural = 1;
    constexpr int kSingular = 2;
    return ExpandParameters(Localized(string, count == 1 ? kSingular : kPlural), {unistring::NumToString(count)});
}

}  // namespace Zelto
