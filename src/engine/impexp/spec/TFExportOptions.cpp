/*
 * Stores an export's fields, its grouping and its format options, either in a stream or as a
 * record in a database file. The forms that take a position and key open a stream there and hand
 * it to the plain Read and Write; Load and Save choose the key for a table occurrence. Lists are
 * stored as a 16-bit count followed by their items, so reads have to follow the order of writes
 * exactly. GetMinLevel and GetMaxLevel match the selected group fields against a sort order.
 */
#include "engine/impexp/spec/TFExportOptions.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/impexp/spec/ProfileStorage.h"

namespace Zelto {
namespace {

template <class Item>
void ReadList(SwapIStream& in, std::vector<Item>& items) {
    // The 16-bit count limits what is allocated to 65,535 items, whatever the stream holds.
    items.assign(in.Read<uint16_t>(), {});
    for (Item& item : items) {
        if (!item.Read(in)) return;
    }
}

template <class Item>
void WriteList(SwapOStream& out, const std::vector<Item>& items) {
    // A count that wrapped around would have the rest misread.
    if (items.size() > UINT16_MAX) out.SetFailed();
    // For 65,536 items the cast would give 0.
    out << static_cast<uint16_t>(items.size());
    for (const Item& item : items) item.Write(out);
}

}  // namespace

bool TFExportOptions::Entry::Read(SwapIStream& in) {
    field.Read(in);
    summaryBy.Read(in);
    // One test after both fields is enough, as a failed stream stays failed.
    return in.IsGood();
}

void TFExportOptions::Entry::Write(SwapOStream& out) const {
    field.Write(out);
    summaryBy.Write(out);
}

bool TFExportOptions::GroupByEntry::Read(SwapIStream& in) {
    field.Read(in);
    return ReadFields(in, selected);
}

void TFExportOptions::GroupByEntry::Write(SwapOStream& out) const {
    field.Write(out);
    out << selected;
}

bool TFExportOptions::TExportOptions::Read(SwapIStream& in) {
    return ReadFields(in, formatUsingLayout, characterSet, fieldNameStyle);
}

void TFExportOptions::TExportOptions::Write(SwapOStream& out) const {
    out << formatUsingLayout << characterSet << fieldNameStyle;
}

bool TFExportOptions::Read(SwapIStream& in) {
    ReadList(in, entries);
    ReadList(in, groupBy);
    // ReadList returns nothing; a failure in either list shows here, when the failed stream gives
    // no options.
    return options.Read(in);
}

void TFExportOptions::Write(SwapOStream& out) const {
    WriteList(out, entries);
    WriteList(out, groupBy);
    options.Write(out);
}

bool TFExportOptions::Read(const HBPosition& position, const HBAbstractKey& key) {
    HBCharIStream in(position, key);
    // Without a record the stream tests false, and the members are not touched.
    return in && Read(in);
}

void TFExportOptions::Write(const HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    Write(out);
}

bool TFExportOptions::Load(const DBFileUser& file, const HBSerialKey<>& table) {
    return Read(file.GetMainFilePos(), table + KExportOrder + KItems);
}

void TFExportOptions::Save(const DBFileUser& file, const HBSerialKey<>& table) const {
    Write(file.GetMainFilePos(), table + KExportOrder + KItems);
}

uint16_t TFExportOptions::GetMinLevel(const DBSortSpec& sort) const {
    uint16_t lowest = 0;
    for (const GroupByEntry& entry : groupBy) {
        if (!entry.selected) continue;
        const uint16_t level = sort.FindEntryLevel(entry.field);
        // Here 0 means that no level has been found yet; a plain minimum would stay at 0. Selected
        // levels 3 and 2 take `lowest` from 0 to 3 to 2.
        lowest = lowest == 0 ? level : std::min(lowest, level);
    }
    return lowest;
}

uint16_t TFExportOptions::GetMaxLevel(const DBSortSpec& sort) const {
    uint16_t highest = 0;
    for (const GroupByEntry& entry : groupBy) {
        // The maximum can start from 0 without a special case: levels 3 and 2 give 3.
        if (entry.selected) highest = std::max(highest, sort.FindEntryLevel(entry.field));
    }
    return highest;
}

}  // namespace Zelto
