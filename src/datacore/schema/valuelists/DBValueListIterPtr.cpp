#include "datacore/schema/valuelists/DBValueListIterPtr.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <numeric>
#include <string>
#include <string_view>

#include "basekit/core/ScopedSetter.h"
#include "basekit/text/Collator.h"
#include "basekit/text/Text.h"
#include "basekit/text/TextIterator.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/find/RecordProgress.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/valuelists/DBValueList.h"

namespace Zelto {
namespace {

using Item = DBValueListIterPtr::Item;
using Items = std::vector<Item>;
/// Takes the items one by one, in their order, before they are converted.
using Sink = std::function<Error(Item&&)>;

/// One item for each line that is not empty. A list can have millions, so the walk hears a stop.
Error AddLines(std::u16string_view values, const Locale& locale, const Sink& add) {
    TextIterator lines(values);
    RecordProgress progress(Task::kUnknownEnd);
    for (std::u16string_view line; lines.GetNextValue(line);) {
        if (!progress.Step()) return Error::kUserCanceled;
        if (line.empty()) continue;
        if (Error error = add({DBData::FromText(line, locale), {}, {}})) return error;
    }
    return {};
}

Error ReadCustom(const DBValueList& list, const Sink& add) {
    Text text;
    if (Error error = list.GetCustomListData(text)) return error;
    return AddLines(text.view(), list.GetLocale(), add);
}

Error ReadCalculated(const DBValueList& list, const DBCursor* cursor, const HBAbstractKey& table, const Sink& add) {
    const DBCalcFormulaPtr formula = list.GetValuesFormula();
    if (!formula) return {};
    DBData result;
    if (Error error = DBCalcFormula(list.GetFileUser(), formula->GetTree(), table).Solve(result, cursor)) return error;
    return AddLines(result.GetAsView(), result.GetLocale(), add);
}

/// Gathers the distinct values of a list's fields, and sorts them. A field can give millions, so each is kept packed
/// until it is handed on: its keys in one buffer, the text of a value from a line of a text in another, and a table of
/// indexes finds those already met.
class FieldValues {
public:
    explicit FieldValues(const DBValueList& list)
        : mList(list),
          mFirst(list.GetPrimaryFieldSpec()),
          mSecond(list.HasSecondaryField() ? list.GetSecondaryFieldSpec() : DBFieldSpec()),
          mDefinition(DBField(list.GetFileUser(), mFirst).GetFieldDefinition()),
          mBySecond(!mSecond.IsEmpty() && list.HasOption(DBValueList::kSortBySecondField)),
          mDistinctBySecond(!mSecond.IsEmpty() && list.HasOption(DBValueList::kShowSecondField)),
          mCollator(GetLanguage()) {}

    Error Read(const DBCursor* current, const Sink& add) {
        if (Error error = DBField(mList.GetFileUser(), mFirst).GetAccessError()) return error;
        if (!mSecond.IsEmpty()) {
            if (Error error = DBField(mList.GetFileUser(), mSecond).GetAccessError()) return error;
        }
        // A find request has no related records, and may look for any value.
        const bool isRelated = mList.HasOption(DBValueList::kRelatedOnly) && !(current && current->IsRequestCursor());
        if (Error error = isRelated ? ReadRelated(current) : ReadAll()) return error;
        // The last record's text may be long, and is read no more.
        mValue.Clear();
        mSecondValue.Clear();
        std::vector<uint32_t>().swap(mSlots);

        // Values of equal keys keep the order in which they were met.
        std::vector<uint32_t> order(mEntries.size());
        std::iota(order.begin(), order.end(), uint32_t{0});
        const auto less = [&](uint32_t a, uint32_t b) {
            const int compared = SortKey(mEntries[a]).compare(SortKey(mEntries[b]));
            return compared != 0 ? compared < 0 : a < b;
        };
        if (!SortHearingStops(order, less)) return Error::kUserCanceled;
        for (const uint32_t index : order) {
            if (!mProgress.Step()) return Error::kUserCanceled;
            if (Error error = add(TakeItem(mEntries[index]))) return error;
        }
        return {};
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Entry {
        uint64_t key;      ///< Where the key that makes it distinct starts in `mKeys`.
        uint64_t sortKey;  ///< Where the key that sorts it starts there, often the same.
        uint64_t value;    ///< Where its text starts in `mTexts`, or its index in `mOthers`.
        Locale locale;     ///< That of its text.
        uint32_t keyLength;
        uint32_t sortKeyLength;
        uint32_t valueLength;  ///< `kNone` for a value that is no line of a text.
        uint32_t second;       ///< Its index in `mSeconds`, or `kNone`.
    };

    /// Sorts in pieces and merges them a piece at a time, so that a stop is heard during the sort of millions. No two
    /// indexes are equal under `less`, so the order is the one that any sort gives.
    template <class Less>
    bool SortHearingStops(std::vector<uint32_t>& order, const Less& less) {
        constexpr size_t kPiece = size_t{1} << 16;
        const size_t size = order.size();
        for (size_t start = 0; start < size; start += kPiece) {
            if (!mProgress.Report()) return false;
            std::sort(order.begin() + start, order.begin() + std::min(start + kPiece, size), less);
        }
        std::vector<uint32_t> merged(size > kPiece ? size : 0);
        for (size_t width = kPiece; width < size; width *= 2) {
            for (size_t start = 0; start < size; start += 2 * width) {
                const size_t middle = std::min(start + width, size);
                const size_t end = std::min(start + 2 * width, size);
                size_t first = start, second = middle, out = start;
                while (first < middle && second < end) {
                    if (out % kPiece == 0 && !mProgress.Report()) return false;
                    merged[out++] = less(order[second], order[first]) ? order[second++] : order[first++];
                }
                out = std::copy(order.begin() + first, order.begin() + middle, merged.begin() + out) - merged.begin();
                std::copy(order.begin() + second, order.begin() + end, merged.begin() + out);
            }
            order.swap(merged);
        }
        return true;
    }

    LocaleType GetLanguage() const {
        const DBSortSpec sort = mList.GetSortSpec();
        if (!sort.empty() && sort[0].language != LocaleType::kNone) return sort[0].language;
        return DBField(mList.GetFileUser(), mBySecond ? mSecond : mFirst).GetIndexLanguage();
    }

    /// Appends a key that is equal for values that count as the same. Numbers, dates and times come before texts.
    void AppendKey(const DBData& value) {
        const bool byNumber = value.GetDataType() == DBDataType::kNumber || IsDateOrTimeType(value.GetDataType());
        const bool asNumber = byNumber && !value.IsEmpty() && value.IsValid();
        mKeys += asNumber ? 'n' : 't';
        asNumber ? value.GetAsNumber().AppendSortKey(mKeys) : mCollator.AppendSortKey(mKeys, value.GetAsView());
    }

    /// That of the second value, or of the value: `other`, or else a line of a text.
    void AppendKey(bool ofSecond, const DBData* other, std::u16string_view line) {
        if (ofSecond) return AppendKey(mSecondValue);
        if (other) return AppendKey(*other);
        mKeys += 't';
        mCollator.AppendSortKey(mKeys, line);
    }

    std::string_view Key(uint64_t start, uint32_t length) const {
        return std::string_view(mKeys).substr(start, length);
    }
    std::string_view SortKey(const Entry& entry) const { return Key(entry.sortKey, entry.sortKeyLength); }

    /// The slot of the table that holds the entry of that key, or the empty one where it would go.
    uint32_t& Slot(std::string_view key) {
        const size_t mask = mSlots.size() - 1;
        for (size_t at = std::hash<std::string_view>{}(key)&mask;; at = (at + 1) & mask) {
            uint32_t& slot = mSlots[at];
            if (slot == 0) return slot;
            const Entry& entry = mEntries[slot - 1];
            if (Key(entry.key, entry.keyLength) == key) return slot;
        }
    }

    /// Keeps the table at most half full. Its growth to millions of slots hears a stop: false.
    bool Grow() {
        constexpr size_t kFirstSlots = 64;
        constexpr uint32_t kEntriesPerReport = 1 << 16;
        if (mEntries.size() * 2 < mSlots.size()) return true;
        mSlots.assign(std::max(kFirstSlots, mSlots.size() * 2), 0);
        for (uint32_t index = 0; index < mEntries.size(); ++index) {
            if (index % kEntriesPerReport == kEntriesPerReport - 1 && !mProgress.Report()) return false;
            const Entry& entry = mEntries[index];
            Slot(Key(entry.key, entry.keyLength)) = index + 1;
        }
        return true;
    }

    /// Keeps a value that was not met before: `other`, or else a line of a text in `locale`. False for a stop.
    bool Add(const DBData* other, std::u16string_view line, const Locale& locale) {
        if (mDistinctBySecond && mSecondValue.IsEmpty()) return true;
        if (!Grow()) return false;
        const size_t keyStart = mKeys.size();
        AppendKey(mDistinctBySecond, other, line);
        const auto keyLength = static_cast<uint32_t>(mKeys.size() - keyStart);
        uint32_t& slot = Slot(Key(keyStart, keyLength));
        if (slot != 0) {
            mKeys.resize(keyStart);
            return true;
        }
        Entry entry{keyStart, keyStart, 0, locale, keyLength, keyLength, kNone, kNone};
        if (mBySecond != mDistinctBySecond) {
            entry.sortKey = mKeys.size();
            AppendKey(mBySecond, other, line);
            entry.sortKeyLength = static_cast<uint32_t>(mKeys.size() - entry.sortKey);
        }
        if (other) {
            entry.value = mOthers.size();
            mOthers.push_back(*other);
        } else {
            entry.value = mTexts.size();
            entry.valueLength = static_cast<uint32_t>(line.size());
            mTexts += line;
        }
        if (!mSecond.IsEmpty()) {
            // The values of one record share its second value.
            if (!mSecondKept) mSeconds.push_back(mSecondValue);
            mSecondKept = true;
            entry.second = static_cast<uint32_t>(mSeconds.size() - 1);
        }
        mEntries.push_back(entry);
        slot = static_cast<uint32_t>(mEntries.size());
        return true;
    }

    Item TakeItem(const Entry& entry) {
        Item item;
        if (entry.valueLength == kNone) {
            item.value = std::move(mOthers[entry.value]);
        } else {
            item.value =
                DBData::FromText(std::u16string_view(mTexts).substr(entry.value, entry.valueLength), entry.locale);
        }
        if (entry.second != kNone) item.secondValue = mSeconds[entry.second];
        return item;
    }

    Error ReadAll() {
        DBRecordCursor records(mList.GetFileUser(), mFirst.GetTableKey());
        if (mDefinition.IsGlobal() && mSecond.IsEmpty()) return ReadRecord(records);
        return ReadRecords(records);
    }

    Error ReadRelated(const DBCursor* current) {
        if (!current || !current->HasTable() || &current->GetFileUser() != &mList.GetFileUser()) return {};
        const HBAbstractKey start = mList.GetStartTable();
        DBRecordCursor firstRelated;
        if (start.IsRealSerialKey() && start != current->GetTableKey()) {
            firstRelated.SetRelatedSet(DBRelatedSet::Create(*current, start));
            if (firstRelated.GetNext()) {
                current = &firstRelated;
            } else if (current->IsSameBaseTable(start)) {
                firstRelated = DBRecordCursor(mList.GetFileUser(), start, current->GetRowKey());
                current = &firstRelated;
            } else {
                return {};
            }
        }
        if (current->IsSameTableAlias(mFirst)) return current->IsValidRowKey() ? ReadRecord(*current) : Error();
        DBRecordCursor records(DBRelatedSet::Create(*current, mFirst.GetTableKey()));
        return ReadRecords(records);
    }

    Error ReadRecords(DBRecordCursor& records) {
        if (Error error = records.GetRowSet()->GetStatus()) return error;
        for (records.BeginIteration(); records.GetNext();) {
            if (!mProgress.Step()) return Error::kUserCanceled;
            if (Error error = ReadRecord(records)) return error;
        }
        return {};
    }

    Error ReadRecord(const DBCursor& record) {
        for (int16_t repetition = 1; repetition <= mDefinition.repetitions; ++repetition) {
            const Error error = record.GetData(mValue, mFirst.WithRepetition(repetition));
            if (IsReadDenied(error) || error == Error::kRecordMissing) return {};
            if (error) return error;
            if (mValue.IsEmpty()) continue;
            // A second value that cannot be read is empty.
            if (!mSecond.IsEmpty()) {
                record.GetData(mSecondValue, mSecond.WithRepetition(1));
                mSecondKept = false;
            }
            if (mValue.GetDataType() != DBDataType::kText) {
                if (!Add(&mValue, {}, mValue.GetLocale())) return Error::kUserCanceled;
                continue;
            }
            // One record's text can hold millions of values.
            TextIterator lines(mValue.GetAsView());
            for (std::u16string_view line; lines.GetNextValue(line);) {
                if (!mProgress.Step()) return Error::kUserCanceled;
                if (!line.empty() && !Add(nullptr, line, mValue.GetLocale())) return Error::kUserCanceled;
            }
        }
        return {};
    }

    const DBValueList& mList;
    const DBFieldSpec mFirst;
    const DBFieldSpec mSecond;
    const DBFieldDefinition mDefinition;
    const bool mBySecond;
    const bool mDistinctBySecond;
    const Collator mCollator;
    DBData mValue;
    DBData mSecondValue;
    /// Whether `mSecondValue` is the last of `mSeconds`.
    bool mSecondKept = false;
    std::string mKeys;
    std::u16string mTexts;
    std::vector<DBData> mOthers;
    std::vector<DBData> mSeconds;
    /// A deque, which grows without a copy of what it holds.
    std::deque<Entry> mEntries;
    /// One more than the index of an entry, by the hash of its key; 0 where there is none.
    std::vector<uint32_t> mSlots;
    /// Steps for each record, each value of a text and each item handed on.
    RecordProgress mProgress{Task::kUnknownEnd};
};

Error ReadItems(const DBValueList& list, const DBCursor* cursor, const HBAbstractKey& table, const Sink& add) {
    // A calculation may ask for the items of its own list.
    constexpr int kMaxDepth = 16;
    thread_local int depth = 0;
    if (depth == kMaxDepth) return Error::kCalcCircularReference;
    const ScopedSetter<int> nested(depth, depth + 1);

    if (list.GetAccessLevel() < DBAccessLevel::kReadOnly) return Error::kNoPrivilege;
    if (list.IsCustomList()) return ReadCustom(list, add);
    if (!list.IsCalculationBased()) return FieldValues(list).Read(cursor, add);
    const bool isOwnFile = cursor && cursor->HasTable() && &cursor->GetFileUser() == &list.GetFileUser();
    return isOwnFile ? ReadCalculated(list, cursor, table, add) : ReadCalculated(list, nullptr, KUnknown, add);
}

/// Gives each item the type and the display that it has in a list shown for a field of that type.
struct Conversion {
    DBDataType type;
    const Locale& locale;
    bool secondFieldOnly;

    void Apply(Item& item) const {
        // A number or a date is written for the locale even where it is wanted as text.
        item.value.Translate(item.value.GetDataType() == DBDataType::kText ? type : item.value.GetDataType(), locale);
        item.value.ConvertData(type);
        item.secondValue.Translate(item.secondValue.GetDataType(), locale);
        if (!secondFieldOnly) item.display = item.value.GetAsView();
        if (!secondFieldOnly && !item.secondValue.IsEmpty()) item.display += u' ';
        item.display += item.secondValue.GetAsView();
    }
};

DBDataType GetListType(DBDataType type) {
    return type == DBDataType::kNumber || IsDateOrTimeType(type) ? type : DBDataType::kText;
}

/// The list that has the items, which may be that of another file, once the account may read the one asked for.
Error ResolveSource(const DBValueList& list, DBValueList& source) {
    if (Error error = list.ResolveExternalValueList(source)) return error;
    return list.GetAccessLevel() < DBAccessLevel::kReadOnly ? Error::kNoPrivilege : Error();
}

template <class Predicate>
int64_t IndexOf(const Items* items, Predicate matches) {
    if (!items) return DBValueListIterPtr::kNotFound;
    const auto found = std::ranges::find_if(*items, matches);
    return found == items->end() ? DBValueListIterPtr::kNotFound : found - items->begin();
}

}  // namespace

Error DBValueListIterPtr::Setup(const DBValueList& list, const DBCursor* cursor, const HBAbstractKey& table,
                                DBDataType type, const Locale& locale) {
    Reset();
    DBValueList source = list;
    mError = ResolveSource(list, source);
    if (mError) return mError;
    const DBDataType listType = GetListType(type);
    const bool hasSecondField = source.HasSecondaryField();
    const Conversion conversion{listType, locale, hasSecondField && source.HasOption(DBValueList::kShowSecondField)};
    Items items;
    mError = ReadItems(source, cursor, table, [&](Item&& item) {
        conversion.Apply(item);
        items.push_back(std::move(item));
        return Error();
    });
    if (mError) return mError;

    mType = listType;
    mHasSecondField = hasSecondField;
    mSecondFieldOnly = conversion.secondFieldOnly;
    mItems = std::make_shared<const Items>(std::move(items));
    return {};
}

Error DBValueListIterPtr::ForEachItem(const DBValueList& list, const DBCursor* cursor, const HBAbstractKey& table,
                                      DBDataType type, const Locale& locale,
                                      const std::function<Error(const Item&)>& visit) {
    DBValueList source = list;
    if (Error error = ResolveSource(list, source)) return error;
    const Conversion conversion{GetListType(type), locale,
                                source.HasSecondaryField() && source.HasOption(DBValueList::kShowSecondField)};
    return ReadItems(source, cursor, table, [&](Item&& item) {
        conversion.Apply(item);
        return visit(item);
    });
}

int64_t DBValueListIterPtr::GetIndexOfValue(const DBData& value) const {
    DBData wanted = value;
    wanted.ConvertData(mType);
    return IndexOf(mItems.get(), [&](const Item& item) { return item.value.Compare(wanted) == 0; });
}

int64_t DBValueListIterPtr::GetIndexOfDisplayValue(std::u16string_view display) const {
    return IndexOf(mItems.get(), [&](const Item& item) { return item.display.CaseInsensitiveEqual(display); });
}

}  // namespace Zelto
