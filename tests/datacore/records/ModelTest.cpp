/*
 * Edits one table at random through a single transaction and mirrors each edit in plain maps:
 * pending holds what the editing session must see, committed what a second session must see. Act
 * takes one step in the database and the maps together; Compare then checks finds, joins and a
 * sort against answers worked out from one of the maps. Edits and checks draw from the same seeded
 * generator, so one draw more or fewer changes all the steps that follow.
 */
#include <map>
#include <random>

#include "RecordsTest.h"
#include "datacore/records/sets/DBRelatedSet.h"

namespace Zelto::Test {
namespace {

using Ids = std::vector<DBRecordId>;

// An amount without a value stands for an empty field, and a row without words for an empty name.
struct Row {
    std::vector<std::string> words;
    std::optional<int> amount;

    std::string GetName() const {
        std::string text;
        for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
        return text;
    }
    bool HasWordStarting(const std::string& start) const {
        return std::ranges::any_of(words, [&](const std::string& word) { return word.starts_with(start); });
    }
};

using Model = std::map<DBRecordId, Row>;

/// Edits a table at random, and compares what two sessions find with plain maps of what each should see.
class ModelTest : public RecordsTest, public testing::WithParamInterface<unsigned> {
protected:
    ModelTest() {
        Relate(File(), amount, {same, amount.GetFieldKey()});
        Relate(File(), amount, {greater, amount.GetFieldKey()}, DBJoinPred::Type::kLess);
        Relate(File(), name, {others, name.GetFieldKey()}, DBJoinPred::Type::kNotEqual);
    }

    // The count must be at least 1, since the distribution needs a range that is not empty.
    // PickRecord therefore needs a model with records in it.
    int Pick(int count) { return std::uniform_int_distribution(0, count - 1)(random); }
    // Some words begin others, as "a" begins "ab" and "abc", so that a find by the start of a word
    // and a find for the exact name can give different answers.
    std::string PickWord() { return std::array{"a", "ab", "abc", "b", "ba", "c"}[Pick(6)]; }
    DBRecordId PickRecord(const Model& model) { return std::next(model.begin(), Pick(model.size()))->first; }

    void Write(DBRecordCursor& cursor) {
        // For a record that Act has just created, this makes its entry in the map, even if neither
        // field is written below.
        Row& row = pending[cursor.GetRecordId()];
        if (Pick(3) > 0) {
            row.words.resize(Pick(3));
            for (std::string& word : row.words) word = PickWord();
            Must(PutText(transaction, cursor, name, row.GetName()));
        }
        if (Pick(3) > 0) {
            // One draw in eight empties the field; the others give -3 to 8.
            row.amount = Pick(8) > 0 ? std::optional(Pick(12) - 3) : std::nullopt;
            Must(PutText(transaction, cursor, amount, row.amount ? std::to_string(*row.amount) : ""));
        }
    }

    void Act() {
        // Below 12 records each step creates one, so deletes, commits and aborts wait for a filled
        // table. From then on 0 to 2 create and write, 3 to 6 write, 7 and 8 delete, 9 and 10
        // commit, and 11 aborts. An abort before the first commit empties the model again.
        const int action = pending.size() < 12 ? 0 : Pick(12);
        DBRecordCursor cursor = On(pending.empty() ? 0 : PickRecord(pending));
        if (action < 3) Must(cursor.Create(transaction));
        if (action < 7) return Write(cursor);
        if (action < 9) {
            pending.erase(cursor.GetRecordId());
            Must(cursor.Delete(transaction));
        } else if (action < 11) {
            Must(transaction.Commit());
            committed = pending;
        } else {
            transaction.Abort();
            pending = committed;
        }
    }

    // A map runs through its keys in ascending order, so the ids come out in the order expected of
    // a set that has not been sorted.
    static Ids Select(const Model& model, const std::function<bool(const Row&)>& wanted) {
        Ids ids;
        for (const auto& [id, row] : model) {
            if (wanted(row)) ids.push_back(id);
        }
        return ids;
    }

    void CompareFinds(const DBFileUser& file, const Model& model) {
        const std::string word = PickWord();
        const int number = Pick(12) - 3;
        const std::string digits = std::to_string(number);
        // The relationship leads back to the same table, so a row with an amount is its own
        // partner too. The test of row.amount is needed because two empty optionals compare equal,
        // while empty match fields must relate nothing.
        const auto hasPartner = [&](const Row& row) {
            return !Select(model, [&](const Row& other) {
                        return row.amount && other.amount == row.amount && other.HasWordStarting(word);
                    }).empty();
        };
        // An empty optional is less than a number and equal to none, so rows without an amount
        // drop out of these comparisons. With number 4, Twice is searched for 8 and the rows whose
        // amount is 4 are expected.
        const std::pair<FieldValues, std::function<bool(const Row&)>> cases[] = {
            {{{name, word}}, [&](const Row& row) { return row.HasWordStarting(word); }},
            {{{name, "==" + word}}, [&](const Row& row) { return row.GetName() == word; }},
            {{{amount, ">" + digits}}, [&](const Row& row) { return row.amount > number; }},
            {{{twice, std::to_string(number * 2)}}, [&](const Row& row) { return row.amount == number; }},
            {{{amount, "="}, {name, "*"}}, [&](const Row& row) { return !row.amount && !row.words.empty(); }},
            {{{{same, name.GetFieldKey()}, word}}, hasPartner},
        };
        for (const auto& [criteria, wanted] : cases) {
            const auto set = DBResultSet::Create(file, people);
            // The same ids are expected with either value of the last argument, which is true for
            // about one case in four.
            set->Constrain(MakeRequests(file, people, {MakeRequest(criteria)}), Pick(4) == 0);
            ASSERT_EQ(set->GetOrderedIds(), Select(model, wanted)) << criteria[0].second;
        }
    }

    void CompareJoins(const DBFileUser& file, const Model& model) {
        const DBRecordCursor cursor(file, people, Key(PickRecord(model)));
        const Row& parent = model.at(cursor.GetRecordId());
        // Without the test of parent.amount, a parent with no amount would match the empty rows as
        // equal and the filled rows as greater.
        const std::pair<HBAbstractKey, std::function<bool(const Row&)>> cases[] = {
            {same, [&](const Row& row) { return parent.amount && row.amount == parent.amount; }},
            {greater, [&](const Row& row) { return parent.amount && row.amount > parent.amount; }},
            {others,
             [&](const Row& row) { return !parent.words.empty() && !row.words.empty() && row.words != parent.words; }},
        };
        for (const auto& [table, wanted] : cases) {
            ASSERT_EQ(DBRelatedSet::Create(cursor, table)->GetOrderedIds(), Select(model, wanted)) << table;
        }
    }

    void CompareSort(const DBFileUser& file, const Model& model) {
        Ids expected = Select(model, [](const Row&) { return true; });
        const auto set = DBResultSet::Create(file, people);
        ASSERT_FALSE(set->SetRecords(DBRidList(expected)));
        ASSERT_FALSE(set->Sort({SortEntry(amount, SortOrder::kDescending), SortEntry(name)}));
        // Swapping a and b for the amounts alone makes them descend while the names ascend. Rows
        // without an amount come last, and full ties keep the order of their ids because the sort
        // is stable.
        std::ranges::stable_sort(expected, [&](DBRecordId a, DBRecordId b) {
            return std::pair(model.at(b).amount, model.at(a).GetName()) <
                   std::pair(model.at(a).amount, model.at(b).GetName());
        });
        ASSERT_EQ(set->GetOrderedIds(), expected);
    }

    void Compare(const DBFileUser& file, const Model& model) {
        if (model.empty()) return;
        CompareFinds(file, model);
        CompareJoins(file, model);
        CompareSort(file, model);
    }

    const DBFieldSpec twice = AddCalculatedField(File(), people, u"Twice", Type::kNumber, u"Amount * 2");
    const HBAbstractKey same = AddOccurrence(File(), u"Same", kFirstTable);
    const HBAbstractKey greater = AddOccurrence(File(), u"Greater", kFirstTable);
    const HBAbstractKey others = AddOccurrence(File(), u"Others", kFirstTable);
    std::mt19937 random{GetParam()};
    Model committed, pending;
};

TEST_P(ModelTest, FindsSortsAndJoinsAgreeWithAPlainModel) {
    transaction.SetSyncDeferred(true);
    const DBFileUser& observer = db.OpenInNewSession();
    // A failed ASSERT leaves only the helper that holds it, so the loop itself has to look for
    // failures.
    for (int step = 0; step < 400 && !HasFailure(); ++step) {
        SCOPED_TRACE(step);
        Act();
        if (step % 2 == 0) Compare(File(), pending);
        // These steps are even as well, so both views are checked at the same point, and a pending
        // edit that showed in the observer would be noticed.
        if (step % 10 == 0) Compare(observer, committed);
    }
    // Edits that the last steps left uncommitted must be gone after reopening.
    Compare(db.Reopen(), committed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ModelTest, testing::Values(1u, 2u, 3u));

}  // namespace
}  // namespace Zelto::Test
