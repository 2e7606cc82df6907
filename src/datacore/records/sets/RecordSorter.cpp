/*
 * Turns each record into a string of bytes, with one stretch for each sort column, and sorts by
 * comparing those bytes. The constructor prepares the columns and one cursor, which MakeKey then
 * moves from record to record. Sort builds all keys, orders them, derives the break level before
 * each row from neighbouring keys, and lastly has OrderGroups rearrange whole groups by their
 * summaries. Reposition takes rows that are already in order and puts the misplaced ones back by
 * binary search, or leaves the work to Sort. The cursor and mValue are reused for each record, so
 * a sorter serves one call at a time.
 */
#include "datacore/records/sets/RecordSorter.h"

#include <cstring>
#include <memory_resource>

#include "basekit/text/TextIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/Summarizer.h"
#include "datacore/records/find/RecordProgress.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListIterPtr.h"

namespace Zelto {
namespace {

using SortOrder = DBSortSpec::Entry::SortOrder;

// The first byte of a column. Descending inverts all of a column's bytes.
constexpr char kBlank = 1;
// Lower than the two below, so that the listed values of a custom order come before the unlisted
// ones.
constexpr char kRanked = 2;
constexpr char kText = 3;  ///< Also what is no value of its type, which so comes before the values.
constexpr char kQuantity = 4;
// Higher than the other first bytes even when those are inverted, which turns 1 to 4 into 0xFE to
// 0xFB. AppendColumn adds it without inverting, so blanks stay last in both directions.
constexpr char kBlankLast = '\xFF';

/// More misplaced rows than this are cheaper to sort anew than to insert.
constexpr int64_t kMaxInsertions = 64;

/// A record in the array that is sorted. Most comparisons end at the head, without a look at the key.
struct Item {
    // Set only after the last key is read, because it starts behind the bytes that all keys share.
    uint64_t head;
    const char* key;
    uint32_t size;
    DBRecordId id;

    std::string_view GetKey() const { return {key, size}; }
    bool operator<(const Item& other) const {
        // Different heads decide, but equal ones do not: the keys may differ later, or one may
        // have ended where the other has zero bytes.
        if (head != other.head) return head < other.head;
        const int order = GetKey().compare(other.GetKey());
        // The id makes the order total, so equal keys come out by ascending id, even under a
        // descending column and although std::sort is not stable.
        return order != 0 ? order < 0 : id < other.id;
    }
};

/// Eight bytes from `start`, as a number that compares as they do.
uint64_t GetHead(std::string_view key, size_t start) {
    uint64_t head = 0;
    // Bytes past the end count as zero: with a key of 5 bytes and a start of 3, two bytes fill the
    // top of the number and six zeros follow. The cast keeps a char above 0x7F from being
    // sign-extended over the higher bytes.
    for (size_t i = start; i < start + sizeof head; ++i)
        head = head << 8 | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0);
    return head;
}

size_t MeasureCommonStart(std::string_view a, std::string_view b) {
    return std::ranges::mismatch(a, b).in1 - a.begin();
}

void AppendRank(uint32_t rank, std::string& key) {
    key += kRanked;
    // The high byte goes first so that the bytes compare as the numbers do: 258 becomes 0, 0, 1,
    // 2.
    for (int shift = 24; shift >= 0; shift -= 8) key += static_cast<char>(rank >> shift);
}

}  // namespace

RecordSorter::RecordSorter(const DBFileUser& file, const HBAbstractKey& table, const DBSortSpec& spec,
                           RecordReader::Sight sight)
    : mCursor(RecordReader::MakeCursor(file, table, file.GetTableProxy(table), sight)),
      mBlanksLast(spec.GetBlanksLast()) {
    for (const DBSortSpec::Entry& entry : spec) mColumns.push_back(MakeColumn(entry));
}

RecordSorter::Column RecordSorter::MakeColumn(const DBSortSpec::Entry& entry) const {
    const DBFileUser& file = mCursor.GetFileUser();
    const auto plan = file.GetTableProxy(entry.field.GetTableKey()).GetView().GetPlan();
    const FieldPlan* field = plan->Find(entry.field.GetFieldKey());
    const LocaleType ownLanguage = field ? field->definition.indexLanguage : LocaleType::kDefault;
    Column column{entry,
                  field ? field->type : DBDataType::kNumber,
                  Collator(entry.language != LocaleType::kNone ? entry.language : ownLanguage),
                  {}};
    if (entry.field.GetRepetition() < 1) column.entry.field.SetRepetition(1);

    // A listed value is converted to the column's type and keyed by AppendValue, since that is the
    // key AppendColumn looks up. A repeated value keeps its first rank and uses up no number: A,
    // B, A, C give A 0, B 1 and C 2.
    const auto addRank = [&](DBData value) {
        std::string key;
        value.ConvertData(column.type);
        AppendValue(column, value, key);
        column.ranks.emplace(key, column.ranks.size());
    };
    if (entry.order == SortOrder::kPredefined) {
        for (const auto line : TextIterator::GetValues(entry.values)) addRank(DBData::FromText(line, file.GetLocale()));
    } else if (entry.order == SortOrder::kByValueList) {
        DBValueListIterPtr items;
        items.Setup(DBValueList(file, entry.valueList), nullptr, entry.field.GetTableKey(), column.type,
                    file.GetLocale());
        for (int64_t index = 0; index < items.GetCount(); ++index) addRank(items.GetItem(index)->value);
    }
    return column;
}

void RecordSorter::AppendValue(const Column& column, const DBData& value, std::string& key) {
    if (value.IsEmpty()) return key.push_back(kBlank);
    if (DBMetaTree::IsQuantity(value.GetDataType())) {
        // An invalid number falls through and is keyed as text.
        if (const FixPt number = value.GetAsNumber(); number.IsValid()) {
            key += kQuantity;
            return number.AppendSortKey(key);
        }
    }
    key += kText;
    column.collator.AppendSortKey(key, value.GetAsView());
    // Ends the text before the next column starts. Without it, the next column's first byte would
    // be compared with the rest of a longer text. Inverted it becomes 0xFF, which puts the longer
    // text first in a descending column.
    key += '\0';
}

void RecordSorter::AppendColumn(const Column& column, std::string& key) {
    // An entry without a field sorts by record id.
    if (column.entry.field.IsEmpty()) {
        mValue.SetAsNumber(mCursor.GetRecordId());
    } else {
        mCursor.GetData(mValue, column.entry.field);
    }
    if (mBlanksLast && mValue.IsEmpty()) return key.push_back(kBlankLast);
    // The bytes before this belong to earlier columns, so neither the rank lookup nor the
    // inversion may touch them.
    const size_t start = key.size();
    AppendValue(column, mValue, key);
    if (!column.ranks.empty()) {
        // What is not listed follows what is, in its natural order.
        if (const auto rank = column.ranks.find(key.substr(start)); rank != column.ranks.end()) {
            key.resize(start);
            AppendRank(rank->second, key);
        }
    }
    if (!column.entry.IsDescending()) return;
    for (size_t i = start; i < key.size(); ++i) key[i] = static_cast<char>(~key[i]);
}

void RecordSorter::MakeKey(DBRecordId id, Key& key) {
    RecordReader::MoveTo(mCursor, id);
    key.bytes.clear();
    key.ends.clear();
    for (const Column& column : mColumns) {
        // Each column adds at least one byte, so the key is empty only before the first column.
        // Three columns thus give two ends.
        if (!key.bytes.empty()) key.ends.push_back(key.bytes.size());
        AppendColumn(column, key.bytes);
    }
}

/// `ends` are those of `next`, perhaps unaligned. No column is the start of another value's, so the first byte that
/// differs lies in the first column that does.
uint16_t RecordSorter::GetBreak(std::string_view previous, std::string_view next, const void* ends) const {
    // With three columns that end at 5, 9 and the key's end, a common start of 3 gives level 3,
    // one of 6 gives 2 and one of 12 gives 1. Before the first row `previous` is empty, so the
    // level is the highest.
    const size_t common = MeasureCommonStart(next, previous);
    if (common == next.size()) return 0;
    size_t column = 0;
    for (uint32_t end; column + 1 < mColumns.size(); ++column) {
        std::memcpy(&end, static_cast<const char*>(ends) + column * sizeof end, sizeof end);
        if (common < end) break;
    }
    return static_cast<uint16_t>(mColumns.size() - column);
}

Error RecordSorter::Sort(const DBRidList& records, SortedRows& sorted) {
    // Keeps the stored keys at fixed addresses, since the items point into it, and frees them
    // together on return. The sorted rows take only ids and levels from here.
    std::pmr::monotonic_buffer_resource keys;
    std::vector<Item> items;
    items.reserve(records.GetCount());
    RecordProgress progress(records.GetCount());
    size_t common = SIZE_MAX;
    Key key;
    for (const DBRecordId id : records) {
        // A cancel at this point leaves `sorted` as it was.
        if (!progress.Step()) return Error::kUserCanceled;
        MakeKey(id, key);
        const size_t endsSize = key.ends.size() * sizeof(uint32_t);
        auto* stored = static_cast<char*>(keys.allocate(key.bytes.size() + endsSize + 1, 1));
        std::ranges::copy(key.bytes, stored);
        if (endsSize > 0) std::memcpy(stored + key.bytes.size(), key.ends.data(), endsSize);
        items.push_back({0, stored, static_cast<uint32_t>(key.bytes.size()), id});
        // Shrinks to the start that all keys so far have in common. The first key is compared with
        // itself and gives its full length.
        common = MeasureCommonStart(items.front().GetKey().substr(0, common), key.bytes);
    }
    for (Item& item : items) item.head = GetHead(item.GetKey(), common);
    std::sort(items.begin(), items.end());

    sorted = {};
    sorted.ids.reserve(items.size());
    sorted.breaks.reserve(items.size());
    std::string_view previous;
    for (const Item& item : items) {
        sorted.Append(item.id, GetBreak(previous, item.GetKey(), item.key + item.size));
        previous = item.GetKey();
    }
    // Goes from the outermost column inwards: a group moves with all its rows, and the groups
    // inside it are ordered afterwards.
    for (size_t column = 0; column < mColumns.size(); ++column) {
        if (Error error = OrderGroups(column, sorted)) return error;
    }
    return {};
}

bool RecordSorter::HasSummaries() const {
    return std::ranges::any_of(mColumns, [](const Column& column) { return !column.entry.summaryField.IsEmpty(); });
}

/// Reorders the groups of a column by its summary field, within each group of the column before it.
Error RecordSorter::OrderGroups(size_t index, SortedRows& sorted) {
    const Column& column = mColumns[index];
    const DBFieldSpec& spec = column.entry.summaryField;
    const FieldPlan* summary = spec.IsEmpty() ? nullptr : RecordReader::Of(mCursor).Plan().Find(spec.GetFieldKey());
    if (!summary || summary->source != FieldPlan::Source::kSummary || !mCursor.IsSameBaseTable(spec.GetTableKey()))
        return {};

    struct Group {
        size_t parent, start, end;
        std::string key;
    };
    const auto level = static_cast<uint16_t>(mColumns.size() - index);
    std::vector<Group> groups;
    for (size_t row = 0; row < sorted.ids.size(); ++row) {
        // A break above this level means that an earlier column changed, so a new parent begins.
        // With two columns and the breaks 2, 1, 0, 2, the second column has the groups 0, 1 to 2,
        // and 3, whose parents are 0, 0 and 3.
        const bool startsParent = row == 0 || sorted.breaks[row] > level;
        if (startsParent || sorted.breaks[row] == level)
            groups.push_back({startsParent ? row : groups.back().parent, row, 0, {}});
        groups.back().end = row + 1;
    }
    for (Group& group : groups) {
        Summarizer summarizer(*summary, std::max<int16_t>(spec.GetRepetition(), 1));
        const Error error =
            summarizer.Add(mCursor, std::span(sorted.ids).subspan(group.start, group.end - group.start));
        // Only a cancel is passed on. After another error the group is placed by whatever result
        // the summarizer gives.
        if (error == Error::kUserCanceled) return error;
        summarizer.GetResult(mValue);
        AppendValue(column, mValue, group.key);
    }
    // Stable, so groups with equal summaries stay in the order they had. The group keys are not
    // inverted, hence the swapped comparison for a descending column.
    std::ranges::stable_sort(groups, [&](const Group& a, const Group& b) {
        if (a.parent != b.parent) return a.parent < b.parent;
        return column.entry.IsDescending() ? b.key < a.key : a.key < b.key;
    });
    SortedRows reordered;
    for (const Group& group : groups) {
        // Parents keep their positions, so the group that lands on a parent's first row takes over
        // the break that stood there, whichever group it is. The parent's other groups begin with
        // this level.
        const bool startsParent = reordered.ids.size() == group.parent;
        reordered.Append(sorted.ids[group.start], startsParent ? sorted.breaks[group.parent] : level);
        for (size_t row = group.start + 1; row < group.end; ++row)
            reordered.Append(sorted.ids[row], sorted.breaks[row]);
    }
    sorted = std::move(reordered);
    return {};
}

Error RecordSorter::Reposition(const DBRidList& misplaced, SortedRows& sorted) {
    // One moved row can change the summaries of two groups and so the place of whole groups, which
    // inserting single rows cannot follow. The ids are copied into a list first, so Sort may
    // overwrite `sorted`.
    if (HasSummaries() || misplaced.GetCount() > kMaxInsertions) return Sort(DBRidList(sorted.ids), sorted);
    // All misplaced rows must be out before one is put back, because the binary search needs the
    // remaining rows in order. Each id in `misplaced` is inserted, so it must hold only ids of
    // these rows.
    sorted.RemoveIf([&](DBRecordId id) { return misplaced.IsSet(id); });
    for (const DBRecordId id : misplaced) Insert(id, sorted);
    return {};
}

void RecordSorter::Insert(DBRecordId id, SortedRows& sorted) {
    Key key, other;
    MakeKey(id, key);
    // Must compare as Item does, by key and then by id. Keys are not kept after a sort, so each
    // step reads a record again, about 20 for a million rows.
    const size_t row = std::ranges::partition_point(sorted.ids,
                                                    [&](DBRecordId otherId) {
                                                        MakeKey(otherId, other);
                                                        return std::tie(other.bytes, otherId) < std::tie(key.bytes, id);
                                                    }) -
                       sorted.ids.begin();
    const auto getBreakTo = [&](size_t neighbour) {
        MakeKey(sorted.ids[neighbour], other);
        // The new key stands as `next` even for the row that will follow it. That works because
        // each column before the first difference ends at the same place in both keys.
        return GetBreak(other.bytes, key.bytes, key.ends.data());
    };
    const uint16_t before = row > 0 ? getBreakTo(row - 1) : static_cast<uint16_t>(mColumns.size());
    // The follower's level was measured against the row before the gap, so it is found anew,
    // before the insertion shifts the indexes.
    if (row < sorted.ids.size()) sorted.breaks[row] = getBreakTo(row);
    sorted.ids.insert(sorted.ids.begin() + row, id);
    sorted.breaks.insert(sorted.breaks.begin() + row, before);
}

}  // namespace Zelto
