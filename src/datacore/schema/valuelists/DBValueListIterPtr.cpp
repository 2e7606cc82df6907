#include "datacore/schema/valuelists/DBValueListIterPtr.h"

#include <algorithm>
#include <unordered_set>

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

/// Gathers the distinct values of a list's fields, and sorts them.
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

        std::ranges::stable_sort(mEntries, {}, &Entry::sortKey);
        for (Entry& entry : mEntries) {
            if (!mProgress.Step()) return Error::kUserCanceled;
            if (Error error = add(std::move(*entry.item))) return error;
        }
        return {};
    }

private:
    struct Entry {
        std::string sortKey;
        std::unique_ptr<Item> item;
    };

    LocaleType GetLanguage() const {
        const DBSortSpec sort = mList.GetSortSpec();
        if (!sort.empty() && sort[0].language != LocaleType::kNone) return sort[0].language;
        return DBField(mList.GetFileUser(), mBySecond ? mSecond : mFirst).GetIndexLanguage();
    }

    /// Equal for values that count as the same. Numbers, dates and times come before texts.
    std::string GetKey(const DBData& value) const {
        const bool byNumber = value.GetDataType() == DBDataType::kNumber || IsDateOrTimeType(value.GetDataType());
        std::string key(1, byNumber && !value.IsEmpty() && value.IsValid() ? 'n' : 't');
        key[0] == 'n' ? value.GetAsNumber().AppendSortKey(key) : mCollator.AppendSortKey(key, value.GetAsView());
        return key;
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
            if (error == Error::kRecordAccessDenied || error == Error::kRecordMissing) return {};
            if (error) return error;
            if (mValue.IsEmpty()) continue;
            // A second value that cannot be read is empty.
            if (!mSecond.IsEmpty()) record.GetData(mSecondValue, mSecond.WithRepetition(1));
            if (mValue.GetDataType() != DBDataType::kText) {
                Add(mValue);
                continue;
            }
            // One record's text can hold millions of values.
            TextIterator lines(mValue.GetAsView());
            for (std::u16string_view line; lines.GetNextValue(line);) {
                if (!mProgress.Step()) return Error::kUserCanceled;
                if (!line.empty()) Add(DBData::FromText(line, mValue.GetLocale()));
            }
        }
        return {};
    }

    void Add(const DBData& value) {
        if (mDistinctBySecond && mSecondValue.IsEmpty()) return;
        if (!mSeen.insert(GetKey(mDistinctBySecond ? mSecondValue : value)).second) return;
        mEntries.push_back(
            {GetKey(mBySecond ? mSecondValue : value), std::make_unique<Item>(Item{value, mSecondValue, {}})});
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
    std::unordered_set<std::string> mSeen;
    std::vector<Entry> mEntries;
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
