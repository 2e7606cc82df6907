/*
 * Checks the values the database works out or enters by itself: calculations stored in the record,
 * calculations solved on each read, and values entered on creation, duplication, commit or lookup.
 * The tests add fields to the people table, write records and compare the text of cells, often
 * again after db.Reopen(), which shows what was stored. A formula that names itself or a field
 * made later is set in two steps: the field starts with a placeholder and SetFormula replaces it.
 * Deep chains are solved by DBCalcFormula::Solve, many of them on a thread of chosen stack size,
 * so that error codes tell a circle from nesting that is too deep.
 */
#include <pthread.h>

#include "RecordsTest.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBCalcSolver.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/records/edit/DBDependencyList.h"

namespace Zelto::Test {
namespace {

using Selector = DBField::CalculationSelector;

/// Runs `work` on a thread of its own with a stack of that size.
void OnStackOf(size_t size, const std::function<void()>& work) {
    // std::thread has no way to choose a stack size, so the thread is made with pthreads directly.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size);
    pthread_t thread;
    // The unary plus turns the lambda, which captures nothing, into the plain function pointer
    // that pthread_create takes. The work itself travels through the void pointer.
    const auto call = +[](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The thread gets a pointer to the caller's function object, not a copy, so this frame must
    // outlive the thread. A failed ASSERT_EQ leaves this helper but not the test that called it.
    ASSERT_EQ(pthread_create(&thread, &attributes, call, const_cast<std::function<void()>*>(&work)), 0);
    // The join makes the call synchronous: the test can read what the work wrote through its
    // captures as soon as OnStackOf returns.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

class AutomaticValuesTest : public RecordsTest {
protected:
    // `more` runs after the options are set and within the same field callback, so it can add the
    // data an option needs, such as a serial number or a lookup. Left out, it is an empty
    // std::function, which must not be called.
    DBFieldSpec AddWithOptions(const unistring& fieldName, Type type, uint32_t options,
                               const std::function<void(DBField&)>& more = {}) {
        return AddField(File(), people, fieldName, type, [&](DBField& field) {
            field.SetOptions(options);
            if (more) more(field);
        });
    }
    // Replaces the formula of a field that already exists, with people as the table it is set for.
    // This is what lets two fields refer to each other.
    void SetFormula(const DBFieldSpec& spec, const unistring& formula) {
        Change(spec, [&](DBField& field) { Must(field.SetCalculation(Selector::kFormula, people, Text(formula))); });
    }
};

TEST_F(AutomaticValuesTest, StoredCalculationsFollowTheirInputsAndTheirFormulas) {
    AddRecord(File(), {{amount, "2"}});
    const DBFieldSpec last = AddCalculatedField(File(), people, u"Last", Type::kText, u"1");
    const DBFieldSpec twice = AddCalculatedField(File(), people, u"Twice", Type::kNumber, u"Amount * 2");
    // Last is made before Twice, so it could not name Twice in its first formula. It now depends
    // on a field made after it and on a variable.
    SetFormula(last, u"Twice & $$mark");
    // Amount is 2, so Twice is 4 and Last is 4 followed by the mark, although the variable gets
    // its value after the formula that reads it.
    File().GetGlobalVars().SetVariableValue(u"$$mark", DBData::FromText(u"!"));
    EXPECT_EQ(GetText(On(1), last), "4!");

    // A row that is open while a formula changes is stored by the new one.
    DBRecordCursor cursor(All());
    ASSERT_FALSE(cursor.Create(transaction));
    // While Amount is empty, Twice is empty too, not 0.
    EXPECT_EQ(GetText(cursor, twice), "");
    ASSERT_FALSE(PutText(transaction, cursor, amount, "5"));
    EXPECT_EQ(GetText(cursor, last), "10!");
    SetFormula(twice, u"Amount * 3");
    // Record 2 was open when the factor became 3. Once committed, its Last is 5 * 3 = 15 with the
    // mark, and that of record 1 is 2 * 3 = 6.
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(GetColumn(db.Reopen(), last), (Texts{"6!", "15!"}));
    // Record 1 was added once and not edited since. The calculations made again for new formulas
    // must not raise its modification count.
    EXPECT_EQ(On(1).GetModCount(), Key(1));

    // Without the right to write, the outdated cells are not trusted.
    SetFormula(twice, u"Amount * 4");
    // The values are solved as they are read: 2 * 4 = 8 and 5 * 4 = 20. The mark is gone because
    // $$mark is not set in the reopened file, which also shows that the stored "6!" and "15!" were
    // not used.
    EXPECT_EQ(GetColumn(db.Reopen({}, {.readOnly = true}), last), (Texts{"8", "20"}));
}

TEST_F(AutomaticValuesTest, AChainOfCalculationsReadsEachCellAsItWasLastWritten) {
    // Past the fields whose cells are told apart in two bytes, and through cells that move when an earlier one grows.
    std::vector<DBFieldSpec> chain;
    // Field Ck is Amount + k, so one write to Amount must pass through 70 stored cells in the
    // order of their dependencies.
    for (int k = 1; k <= 70; ++k) {
        const unistring input = k == 1 ? u"Amount" : u"C" + unistring::NumToString(int64_t{k - 1});
        chain.push_back(AddCalculatedField(File(), people, u"C" + unistring::NumToString(int64_t{k}), Type::kNumber,
                                           input + u" + 1"));
    }
    const DBFieldSpec label = AddCalculatedField(File(), people, u"Label", Type::kText, u"Name & C70");
    DBRecordCursor cursor(All());
    ASSERT_FALSE(cursor.Create(transaction));
    using Entry = std::pair<std::string, std::string>;
    // The same open record is written three times. Name goes from 1 to 300 characters and back to
    // 1, and the number from one digit to three, so cells both grow and shrink between the rounds.
    for (const auto& [text, number] : {Entry("x", "1"), Entry(std::string(300, 'y'), "20"), Entry("z", "300")}) {
        ASSERT_FALSE(PutText(transaction, cursor, amount, number));
        ASSERT_FALSE(PutText(transaction, cursor, name, text));
        const int expected = std::stoi(number) + 70;
        EXPECT_EQ(GetText(cursor, chain.back()), std::to_string(expected));
        EXPECT_EQ(GetText(cursor, label), text + std::to_string(expected));
        // chain[34] is C35, half way along. It is Amount + 35, which is the expected end value
        // less 35.
        EXPECT_EQ(GetText(cursor, chain[34]), std::to_string(expected - 35));
    }
    ASSERT_FALSE(transaction.Commit());
    EXPECT_EQ(GetColumn(db.Reopen(), label), (Texts{"z370"}));
}

TEST_F(AutomaticValuesTest, CalculationsThatCannotBeStoredAreSolvedAsTheyAreRead) {
    const DBFieldSpec rate = AddWithOptions(u"Rate", Type::kNumber, DBField::kGlobal);
    const DBFieldSpec price = AddCalculatedField(File(), people, u"Price", Type::kNumber, u"Amount * Rate");
    const DBFieldSpec place =
        AddCalculatedField(File(), people, u"Place", Type::kText, u"Get ( RecordNumber ) & \"/\" & Get ( FoundCount )",
                           DBField::kUnstored);
    const DBFieldSpec loop = AddCalculatedField(File(), people, u"Loop", Type::kNumber, u"1");
    // Loop now refers to itself twice, which needs the field to exist before its formula is set.
    SetFormula(loop, u"Loop + Loop");
    AddRecord(File(), {{amount, "2"}, {rate, "10"}});
    AddRecord(File(), {{amount, "3"}, {rate, "7"}});
    // Rate is global, so the 7 entered with the second record replaces the 10 for both: 2 * 7 = 14
    // and 3 * 7 = 21. A price kept from the first entry would still be 20.
    EXPECT_EQ(GetColumn(File(), price), (Texts{"14", "21"}));
    // The record number and the found count belong to the set the record is read through, here
    // positions 1 and 2 in a set of 2, so no value stored in the record could hold them.
    EXPECT_EQ(GetColumn(File(), place), (Texts{"1/2", "2/2"}));
    // A circle has no value. Reading the cell as text gives a question mark in place of an error
    // code.
    EXPECT_EQ(GetText(On(1), loop), "?");
}

TEST_F(AutomaticValuesTest, ACalculationCountsAsNotEmptyAndAFieldOfNoRelatedRecordAsEmpty) {
    // Inputs of each kind, of the record's own and of related records, with nothing in them.
    const HBAbstractKey lines = AddTable(File(), u"Lines");
    const DBFieldSpec item = AddField(File(), lines, u"Item");
    const DBFieldSpec price = AddField(File(), lines, u"Price", Type::kNumber);
    // A global field needs no record: it is judged as one of the record's own.
    AddCalculatedField(File(), lines, u"Shared", Type::kNumber, u"Price * 2", DBField::kGlobal);
    Relate(File(), name, item);
    // Both tables get calculations of the same names, so a formula tells them apart by the prefix:
    // Stored is the record's own and Lines::Stored the related one.
    for (const HBAbstractKey& table : {people, lines}) {
        const unistring input = table == people ? u"Amount" : u"Price";
        AddCalculatedField(File(), table, u"Stored", Type::kNumber, input + u" * 2");
        AddCalculatedField(File(), table, u"Unstored", Type::kNumber, input + u" * 2", DBField::kUnstored);
    }
    struct Case {
        const char16_t* formula;
        const char* value;
    };
    // An expression whose inputs all count as empty gives an empty result. An own calculation
    // counts as not empty even when it holds nothing, so with Stored the sum is 0 and the result 1
    // - 0 = 1, while Amount gives an empty text. No record of Lines matches yet, so its fields
    // count as empty, except for the global Shared.
    const Case cases[] = {
        {u"1 - ( Amount + 0 )", ""},         {u"1 - ( Stored + 0 )", "1"},
        {u"1 - ( Unstored + 0 )", "1"},      {u"1 - ( Lines::Price + 0 )", ""},
        {u"1 - ( Lines::Stored + 0 )", ""},  {u"1 - ( Lines::Unstored + 0 )", ""},
        {u"Count ( Lines::Unstored )", ""},  {u"Count ( Lines::Stored ) & Lines::Unstored", ""},
        {u"1 - ( Lines::Shared + 0 )", "1"},
    };
    std::vector<std::pair<DBFieldSpec, DBFieldSpec>> fields;
    for (const Case& c : cases) {
        const unistring label = unistring::NumToString(int64_t(fields.size()));
        // Each formula is made twice, stored as S and unstored as U, because the two get their
        // values by different ways and must agree.
        fields.emplace_back(
            AddCalculatedField(File(), people, u"S" + label, Type::kNumber, c.formula),
            AddCalculatedField(File(), people, u"U" + label, Type::kNumber, c.formula, DBField::kUnstored));
    }
    AddRecord(File(), {{name, "Ann"}});
    const auto check = [&](DBFileUser& file, const char* when) {
        // fields[k] holds the pair of fields made from cases[k]. There is one record in people, so
        // each column is a single text.
        for (size_t k = 0; k < fields.size(); ++k) {
            const std::string formula = unistring(cases[k].formula).ToUTF8();
            EXPECT_EQ(GetColumn(file, fields[k].first), Texts{cases[k].value}) << formula << ", stored, " << when;
            EXPECT_EQ(GetColumn(file, fields[k].second), Texts{cases[k].value}) << formula << ", " << when;
        }
    };
    check(File(), "as made");
    // Solved as they are read, where the stored cells cannot be trusted, and made again.
    check(db.Reopen({}, {.readOnly = true}), "read only");
    // The file must be writable again before the fields can be changed. New data types for the
    // inputs then have the calculations that read them made again, with the same results expected
    // because the inputs are still empty.
    db.Reopen();
    for (const DBFieldSpec& input : {amount, price})
        Change(input, [](DBField& field) { field.SetDataType(Type::kText); });
    check(File(), "made again");
    // A related record, even with nothing in it, may give an aggregate something.
    AddRecord(File(), {{item, "Ann"}});
    // fields[6] is the count of Lines::Unstored. A related record now exists, but its calculation
    // holds nothing, so the count goes from empty to 0.
    EXPECT_EQ(GetColumn(File(), fields[6].first), Texts{"0"});
    // fields[5] subtracts Lines::Unstored from 1. With a record to belong to, that calculation
    // counts as not empty, and the result is 1 - 0 = 1.
    EXPECT_EQ(GetColumn(File(), fields[5].second), Texts{"1"});
}

TEST_F(AutomaticValuesTest, AChainOfUnstoredCalculationsIsSolvedToItsEndAndACircleIsNamed) {
    // Each reads the one before: far deeper than any circle, which refers to itself before it is this deep.
    constexpr int kChain = 600;
    DBFieldSpec last = amount;
    // Field Uk is Amount + k, so with an Amount of 7 the last one, U600, is 607.
    for (int k = 1; k <= kChain; ++k) {
        const unistring input = k == 1 ? u"Amount" : u"U" + unistring::NumToString(int64_t{k - 1});
        last = AddCalculatedField(File(), people, u"U" + unistring::NumToString(int64_t{k}), Type::kNumber,
                                  input + u" + 1", DBField::kUnstored);
    }
    // First starts as the constant 1 so that Second can name it. The change of its formula below
    // closes the circle from First to Second and back.
    const DBFieldSpec first = AddCalculatedField(File(), people, u"First", Type::kNumber, u"1", DBField::kUnstored);
    AddCalculatedField(File(), people, u"Second", Type::kNumber, u"First + 1", DBField::kUnstored);
    SetFormula(first, u"Second + 1");
    // Deep reads the whole chain and then the circle in one formula, so both a great depth and a
    // circle are met in a single solve.
    AddCalculatedField(File(), people, u"Deep", Type::kNumber,
                       u"U" + unistring::NumToString(int64_t{kChain}) + u" + First", DBField::kUnstored);
    AddRecord(File(), {{amount, "7"}});

    DBData value;
    // Solve gives the error code itself, which GetText would show as a question mark. The result
    // is left in the shared `value` for the caller to check.
    const auto solve = [&](const unistring& formula) {
        DBCalcFormula reading(File());
        Must(reading.Set(formula, people));
        const DBRecordCursor cursor = On(1);
        return reading.Solve(value, &cursor);
    };
    // As deep on a thread of the small stack that hosts give some of theirs.
    OnStackOf(256 * 1024, [&] {
        EXPECT_EQ(solve(u"U" + unistring::NumToString(int64_t{kChain})), Error::kNone);
        EXPECT_EQ(value.GetAsUTF8(), std::to_string(7 + kChain));
        EXPECT_EQ(GetText(On(1), last), std::to_string(7 + kChain));
    });
    EXPECT_EQ(solve(u"Second"), Error::kCalcCircularReference);
    // A circle met at the end of a long chain is the circle.
    EXPECT_EQ(solve(u"Deep"), Error::kCalcCircularReference);
}

TEST_F(AutomaticValuesTest, AChainOfTenThousandUnstoredCalculationsIsSolvedAndALongerOneIsTooDeep) {
    // C1 reads the amount, and each further link the one before it.
    constexpr int kLongest = DBCalcSolver::kMaxNesting;
    // The length comes from the solver's own bound, so the test follows when kMaxNesting changes.
    const auto link = [](int k) { return u"C" + unistring::NumToString(int64_t{k}); };
    // Made in one schema change, which is quicker than a change for each.
    std::vector<DBFieldSpec> chain;
    DBSchema schema(File());
    // One link more than the bound is made: chain[kLongest - 1] is the last that can be solved and
    // chain[kLongest] the first that is too deep. The links are made in ascending order because
    // each formula names the field before it.
    for (int k = 1; k <= kLongest + 1; ++k) {
        DBField field(schema.GetFieldCatalog(people));
        Must(field.Create());
        Must(field.SetName(link(k)));
        field.SetDataType(Type::kNumber);
        field.SetFieldType(DBField::FieldType::kCalculated);
        field.SetOptions(DBField::kUnstored);
        Must(field.SetCalculation(Selector::kFormula, people, Text((k == 1 ? u"Amount" : link(k - 1)) + u" + 1")));
        Must(field.Commit());
        chain.emplace_back(people, field.GetKey());
    }
    // The commits inside the loop add fields to the schema change. This one completes the change,
    // and must come before records are added.
    Must(schema.Commit());
    AddRecord(File(), {{amount, "7"}});

    // However it is read, and whether the evaluations that read it are already nested or not.
    const auto read = [&](const unistring& formula, DBData& value) {
        DBCalcFormula reading(File());
        Must(reading.Set(formula, people));
        const DBRecordCursor cursor = On(1);
        return reading.Solve(value, &cursor);
    };
    // For ten thousand links, 256 KiB is about 26 bytes a link, less than a nested call takes, so
    // this cannot succeed by one native call for each link.
    OnStackOf(256 * 1024, [&] {
        // The # is replaced by the link to read. The second form reads it inside If and Let, so
        // the solve starts within other evaluations, and the bound must fall at the same link.
        for (const char16_t* around : {u"#", u"If ( 1 ; Let ( x = # ; x ) )"}) {
            for (const auto& [length, expected] :
                 {std::pair(kLongest, Error::kNone), std::pair(kLongest + 1, Error::kCalcNestedTooDeep)}) {
                unistring formula(around);
                formula.ReplaceAll(u"#", link(length));
                DBData value;
                EXPECT_EQ(read(formula, value), expected) << formula.ToUTF8();
                // kNone counts as false, so the value is checked just where the solve should
                // succeed.
                if (!expected) {
                    EXPECT_EQ(value.GetAsUTF8(), std::to_string(7 + kLongest));
                }
            }
        }
        // Read from the record, outside any evaluation.
        EXPECT_EQ(GetText(On(1), chain[kLongest - 1]), std::to_string(7 + kLongest));
        // Index kLongest is link kLongest + 1. Read as text, nesting that is too deep looks the
        // same as a circle.
        EXPECT_EQ(GetText(On(1), chain[kLongest]), "?");
    });
}

TEST_F(AutomaticValuesTest, ADeepChainThatSetsAVariableSeesItInTheOrderOfItsFormulas) {
    // V1 reads $$seen, which V5 sets before it reads V4: each link is solved where its formula reads it.
    constexpr int kChain = 24;
    for (int k = 1; k <= kChain; ++k) {
        // For k = 1 this is V0, a name that no formula uses.
        const unistring before = u"V" + unistring::NumToString(int64_t{k - 1});
        // Read from V24 down, V5 sets $$seen to 7 before it goes on to V4, so V1 finds the 7. If
        // the links were solved from V1 upwards, V1 would be read before the variable is set.
        const unistring formula = k == 1 ? u"$$seen" : k == 5 ? u"Let ( $$seen = Amount ; " + before + u" )" : before;
        AddCalculatedField(File(), people, u"V" + unistring::NumToString(int64_t{k}), Type::kNumber, formula,
                           DBField::kUnstored);
    }
    AddRecord(File(), {{amount, "7"}});

    DBData value;
    DBCalcFormula reading(File());
    Must(reading.Set(u"V" + unistring::NumToString(int64_t{kChain}), people));
    const DBRecordCursor cursor = On(1);
    EXPECT_EQ(reading.Solve(value, &cursor), Error::kNone);
    EXPECT_EQ(value.GetAsUTF8(), "7");
}

TEST_F(AutomaticValuesTest, AChainGivesTheValueOfItsFormulasWhateverItsLinksReadOfOtherRecords) {
    // V1 reads a related field that reads $$seen, V5 one that sets it before it reads V4; a related field may get there
    // through another one, or through a summary of its table.
    const HBAbstractKey other = AddTable(File(), u"Other");
    // Amount 3 in people finds the record whose Match is 3, so each link can read fields of Other
    // through this relation.
    const DBFieldSpec match = AddField(File(), other, u"Match", Type::kNumber);
    Relate(File(), amount, match);
    AddCalculatedField(File(), other, u"R", Type::kNumber, u"$$seen + 0", DBField::kUnstored);
    // S gives 1 and sets $$seen to 7 on the way. A result of 7 + 1 = 8 therefore proves that S was
    // solved before R.
    AddCalculatedField(File(), other, u"S", Type::kNumber, u"Let ( $$seen = 7 ; 1 )", DBField::kUnstored);
    AddCalculatedField(File(), other, u"Again", Type::kNumber, u"R", DBField::kUnstored);
    const DBFieldSpec setting = AddCalculatedField(File(), other, u"Setting", Type::kNumber, u"S", DBField::kUnstored);
    // The summary totals Setting, which reads S. With one related record the total is 1, the same
    // as S, so both cases expect 8.
    AddField(File(), other, u"Total", Type::kNumber, [&](DBField& field) {
        field.SetFieldType(DBField::FieldType::kSummary);
        field.SetSummaryDef({DBField::SummaryDef::Operation::kTotal, 0, {KUnknown, setting.GetFieldKey()}, {}});
    });
    AddRecord(File(), {{amount, "3"}});
    AddRecord(File(), {{match, "3"}});

    struct Case {
        const char16_t* reading;
        const char16_t* setting;
    };
    int made = 0;
    for (const auto& [reading, setter] : {Case{u"Other::R", u"Other::S"}, Case{u"Other::Again", u"Other::Total"}}) {
        // Each length is above 5, so the link that sets the variable is part of each chain. The
        // longer ones add links that just pass the value on.
        for (const int length : {6, 8, 12, 24}) {
            // `made` runs from 1 to 8 over both cases, which keeps the names of fields distinct
            // while the earlier chains stay in the table.
            const unistring prefix = u"C" + unistring::NumToString(int64_t{++made}) + u"_";
            const auto link = [&](int k) { return prefix + unistring::NumToString(int64_t{k}); };
            for (int k = 1; k <= length; ++k) {
                // In link 5 the setter stands left of the plus, so it comes before link 4 and all
                // that link 4 reads. Link 1 then gives 7, and link 5 makes it 1 + 7 = 8.
                const unistring formula = k == 1   ? unistring(reading)
                                          : k == 5 ? setter + (u" + " + link(4))
                                                   : link(k - 1);
                AddCalculatedField(File(), people, link(k), Type::kNumber, formula, DBField::kUnstored);
            }
            // Without this, the 7 from the round before would still be in $$seen and a solve in
            // the wrong order would also give 8.
            File().GetGlobalVars().Clear();
            DBData value;
            DBCalcFormula formula(File());
            Must(formula.Set(link(length), people));
            const DBRecordCursor cursor = On(1);
            EXPECT_EQ(formula.Solve(value, &cursor), Error::kNone);
            EXPECT_EQ(value.GetAsUTF8(), "8") << unistring(reading).ToUTF8() << " in a chain of " << length;
        }
    }
}

TEST_F(AutomaticValuesTest, FieldsThatEndEachOthersRecursionByAVariableGoAsDeepAsAnyNesting) {
#if defined(__SANITIZE_THREAD__)
    // The thread checks keep no stack of more than 65536 calls, which its deepest nesting passes.
    GTEST_SKIP() << "nests deeper than the thread checks can follow";
#endif
    // Each counts $$n up and reads the other until it reaches $$stop.
    const auto counting = [](const unistring& other) {
        // With $$stop at 10, ten evaluations raise $$n to 10, and the eleventh finds it there and
        // returns it. The result is thus $$stop, at a depth that grows with it.
        return u"If ( $$n < $$stop ; Let ( $$n = $$n + 1 ; " + other + u" ) ; $$n )";
    };
    const DBFieldSpec a = AddCalculatedField(File(), people, u"A", Type::kNumber, u"1", DBField::kUnstored);
    AddCalculatedField(File(), people, u"B", Type::kNumber, counting(u"A"), DBField::kUnstored);
    SetFormula(a, counting(u"B"));
    const DBFieldSpec same = AddCalculatedField(File(), people, u"Same", Type::kNumber, u"1", DBField::kUnstored);
    // Again and Same read each other and both set $$same to 1. After the first time the variable
    // no longer changes, so nothing can end the recursion.
    AddCalculatedField(File(), people, u"Again", Type::kNumber, u"Let ( $$same = 1 ; Same )", DBField::kUnstored);
    SetFormula(same, u"Let ( $$same = 1 ; Again )");
    AddRecord(File(), {{amount, "1"}});

    DBData value;
    const auto solve = [&](const unistring& formula, int stop) {
        // The clear must come first, since it would also remove $$stop. It takes away the $$n and
        // $$same left by the solve before.
        File().GetGlobalVars().Clear();
        File().GetGlobalVars().SetVariableValue(u"$$stop", DBData::FromNumber(FixPt(stop)));
        DBCalcFormula reading(File());
        Must(reading.Set(formula, people));
        const DBRecordCursor cursor = On(1);
        return reading.Solve(value, &cursor);
    };
    // 64 MiB leave room for the 4000 levels below, so here the bound on nesting matters and not
    // the size of the stack.
    OnStackOf(size_t{64} << 20, [&] {
        for (const int stop : {10, 31, 100, 1000, 4000}) {
            EXPECT_EQ(solve(u"A", stop), Error::kNone) << stop;
            EXPECT_EQ(value.GetAsUTF8(), std::to_string(stop));
        }
        // Past the bound of nesting, which no circle is.
        EXPECT_EQ(solve(u"A", 20000), Error::kCalcNestedTooDeep);
        // One that comes back to itself with the variables as they were is a circle, whatever it set on the way.
        EXPECT_EQ(solve(u"Same", 0), Error::kCalcCircularReference);
    });
    // On a small stack, as deep as it allows.
    OnStackOf(256 * 1024, [&] {
        EXPECT_EQ(solve(u"A", 20), Error::kNone);
        // The 1000 levels that succeed on 64 MiB fail here, so kCalcNestedTooDeep also stands for
        // a stack that is nearly used up, not just for a fixed count.
        EXPECT_EQ(solve(u"A", 1000), Error::kCalcNestedTooDeep);
    });
}

TEST_F(AutomaticValuesTest, AChainThroughRecordsPastTheStackIsTooDeep) {
    // Each record reads the one before it, which no circle does.
    const DBFieldSpec before = AddCalculatedField(File(), people, u"Before", Type::kNumber, u"Amount - 1");
    // Previous is a second occurrence of the people table. Before is Amount - 1, so the relation
    // leads from the record with Amount n to the one with n - 1.
    const HBAbstractKey previous = AddOccurrence(File(), u"Previous", kFirstTable);
    Relate(File(), before, {previous, amount.GetFieldKey()});
    const DBFieldSpec count = AddCalculatedField(File(), people, u"Count", Type::kNumber, u"1", DBField::kUnstored);
    // Count names itself through Previous, so it must exist first. Record 1 ends the recursion
    // with 1, and record n adds 1 to the count of record n - 1, which makes n.
    Change(count, [&](DBField& field) {
        Must(field.SetCalculation(Selector::kFormula, people, Text(u"If ( Amount = 1 ; 1 ; Previous::Count + 1 )")));
    });
    DBTransaction adding;
    DBRecordCursor cursor(All());
    // The Amount of each record is its place in the order of creation, so On(300) must count to
    // 300.
    for (int record = 1; record <= 2000; ++record) {
        Must(cursor.Create(adding));
        Must(PutText(adding, cursor, amount, std::to_string(record)));
    }
    Must(adding.Commit());

    DBData value;
    DBCalcFormula reading(File());
    Must(reading.Set(u"Count", people));
    const DBRecordCursor near = On(300), far = On(2000);
    // Past what circles were taken for, on a stack that holds it whatever the build.
    OnStackOf(size_t{64} << 20, [&] {
        EXPECT_EQ(reading.Solve(value, &near), Error::kNone);
        EXPECT_EQ(value.GetAsUTF8(), "300");
    });
    // 2000 levels in 256 KiB would leave about 131 bytes each. The solver must stop with an error
    // before the stack runs out, and must not call it a circle, since each level reads another
    // record.
    OnStackOf(256 * 1024, [&] { EXPECT_EQ(reading.Solve(value, &far), Error::kCalcNestedTooDeep); });
}

TEST_F(AutomaticValuesTest, EntersValuesOnCreationDuplicationAndCommit) {
    // The step of 2 counts the digits up and keeps the prefix and the width: A-08, A-10, A-12, and
    // A-14 as the next.
    const DBFieldSpec serial = AddWithOptions(u"Serial", Type::kText, DBField::kEnterSerial, [](DBField& field) {
        field.SetNextSerialValue(u"A-08");
        field.SetSerialIncrement(2);
    });
    // This number stays empty while the record is open and is given at commit, as the rows before
    // and after the first commit show.
    const DBFieldSpec late = AddWithOptions(u"Late", Type::kNumber, DBField::kAnySerial);
    const DBFieldSpec constant = AddWithOptions(u"Constant", Type::kText, DBField::kEnterConstant, [](DBField& field) {
        field.SetMemberData(KAutoValue, unistring(u"new"));
    });
    const DBFieldSpec editor = AddWithOptions(u"Editor", Type::kText, DBField::kEnterVariable, [](DBField& field) {
        field.SetEntryVariable(DBField::EntryVariable::kModificationName);
    });
    // Clean is worked out again on each write, as x becoming X and then y becoming Y shows. First
    // has no kOverwriteExisting, so it keeps the X it got from the first write although Clean
    // moves on to Y.
    const DBFieldSpec clean =
        AddWithOptions(u"Clean", Type::kText, DBField::kEnterCalculation | DBField::kOverwriteExisting);
    const DBFieldSpec first = AddWithOptions(u"First", Type::kText, DBField::kEnterCalculation);
    SetFormula(clean, u"Upper ( Self )");
    SetFormula(first, u"Clean & Late");
    Change(name, [](DBField& field) { field.SetOption(DBField::kEnterLastVisited); });
    const auto row = [&](const DBCursor& cursor) {
        return Texts{GetText(cursor, serial), GetText(cursor, late),  GetText(cursor, constant),
                     GetText(cursor, editor), GetText(cursor, clean), GetText(cursor, first),
                     GetText(cursor, name)};
    };

    DBRecordCursor cursor(All());
    File().SetUserNameOverride(u"Al");
    ASSERT_FALSE(cursor.Create(transaction));
    for (const auto& [field, text] : FieldValues{{clean, "x"}, {clean, "y"}, {constant, "old"}, {name, "Ann"}}) {
        ASSERT_FALSE(PutText(transaction, cursor, field, text));
    }
    EXPECT_EQ(row(cursor), (Texts{"A-08", "", "old", "Al", "Y", "X", "Ann"}));
    // The user changes between the writes and the commit. Editor goes from Al to Bo, so the name
    // is entered again as the record is committed.
    File().SetUserNameOverride(u"Bo");
    ASSERT_FALSE(transaction.Commit());
    // This duplicates record 1 with the same cursor as source and target. The copy keeps what was
    // entered but takes new serial numbers, A-10 and 2.
    ASSERT_FALSE(cursor.Create(transaction, &cursor));
    // The copy becomes the row visited last, so the next new record takes its name, Ann. This must
    // be set before that record is created.
    File().GetTableProxy(people).SetNextVisitedRow(cursor.GetRowKey());
    ASSERT_FALSE(cursor.Create(transaction));
    // With automatic entry off, the fourth record has seven empty fields and uses up no number,
    // which is why the next serial is A-14 and not A-16.
    cursor.SetAutoEntryEnabled(false);
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(transaction.Commit());

    db.Reopen();
    EXPECT_EQ(row(On(1)), (Texts{"A-08", "1", "old", "Bo", "Y", "X", "Ann"}));
    EXPECT_EQ(row(On(2)), (Texts{"A-10", "2", "old", "Bo", "Y", "X", "Ann"}));
    // No one wrote to Clean here, so it is empty, and First is filled when Late gets its 3 at
    // commit.
    EXPECT_EQ(row(On(3)), (Texts{"A-12", "3", "new", "Bo", "", "3", "Ann"}));
    EXPECT_EQ(row(On(4)), Texts(7));
    EXPECT_EQ(DBField(File(), serial).GetNextSerialValue(), u"A-14");
}

TEST_F(AutomaticValuesTest, BulkWorkStoresItsSerialNumbersAndCanStartAgain) {
    Change(amount, [](DBField& field) { field.SetOption(DBField::kEnterSerial); });
    DBTransaction bulk(true);
    DBRecordCursor cursor(All());
    // Each round sets the next number back to 1, takes 1 and 2, and must leave 3 in the field. A
    // transaction that went on with its own count after the first commit would give 3 and 4 in the
    // second round.
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(DBField(File(), amount).SetNextSerialValue(u"1"));
        for (int record = 0; record < 2; ++record) ASSERT_FALSE(cursor.Create(bulk));
        ASSERT_FALSE(bulk.Commit());
        EXPECT_EQ(DBField(File(), amount).GetNextSerialValue(), u"3");
    }
    EXPECT_EQ(GetColumn(File(), amount), (Texts{"1", "2", "1", "2"}));
}

TEST_F(AutomaticValuesTest, LooksUpWhenTheMatchFieldIsWritten) {
    using NoMatch = DBField::LookupDef::NoMatch;
    const HBAbstractKey rates = AddTable(File(), u"Rates");
    const DBFieldSpec from = AddField(File(), rates, u"From", Type::kNumber), rate = AddField(File(), rates, u"Rate");
    Relate(File(), amount, from);
    // The steps are added out of order, so the next lower or higher one has to be found by value
    // and not by the order of the records.
    for (const char* step : {"30", "10", "20", "0"}) AddRecord(File(), {{from, step}, {rate, std::string("r") + step}});
    std::vector<DBFieldSpec> copies;
    // One field is made for each way to treat a missing match, and row() lists them in this same
    // order.
    for (const NoMatch noMatch : {NoMatch::kDoNotCopy, NoMatch::kNextLower, NoMatch::kNextHigher, NoMatch::kConstant}) {
        copies.push_back(AddWithOptions(unistring(u"Copy").AppendNumber(copies.size()), Type::kText,
                                        DBField::kEnterLookup, [&](DBField& field) {
                                            field.SetLookupDef({noMatch, false, rate, people});
                                            field.SetMemberData(KLookupValue, unistring(u"none"));
                                        }));
    }
    const auto row = [&](const DBCursor& cursor) {
        Texts texts;
        for (const DBFieldSpec& copy : copies) texts.push_back(GetText(cursor, copy));
        return texts;
    };
    // The 20 matches a step and fills each copy with r20. The 15 matches none: the first copy
    // stays at r20, the next takes the lower r10, the third the higher r20, and the last its
    // constant.
    AddRecord(File(), {{amount, "20"}, {amount, "15"}});
    EXPECT_EQ(row(On(1)), (Texts{"r20", "r10", "r20", "none"}));

    EXPECT_TRUE(DBDependencyList::IsLookupTrigger(DBField(File(), amount)));
    EXPECT_FALSE(DBDependencyList::IsLookupTrigger(DBField(File(), name)));
    AddRecord(File(), {{from, "15"}, {rate, "r15"}});
    DBRecordCursor cursor = On(1);
    // The new rate for 15 is no write to Amount, so the lookups are run again by hand for that
    // field. The match is now exact and each way of treating a missing one gives r15.
    ASSERT_FALSE(DBDependencyList(cursor, amount.GetFieldKey()).Eval(transaction));
    EXPECT_EQ(row(cursor), Texts(4, "r15"));

    // Deferred, a lookup waits, and leaves what was written beside its match field.
    cursor.DeferDependencies(transaction, {copies[0].GetFieldKey()});
    ASSERT_FALSE(cursor.Create(transaction));
    ASSERT_FALSE(PutText(transaction, cursor, copies[0], "mine"));
    ASSERT_FALSE(PutText(transaction, cursor, amount, "0"));
    // Amount is written but nothing has been looked up for it yet, so the other three copies are
    // empty.
    EXPECT_EQ(row(cursor), (Texts{"mine", "", "", ""}));
    ASSERT_FALSE(transaction.Commit());
    // The commit runs the waiting lookups. Step 0 matches exactly, and the copy named to
    // DeferDependencies keeps the text written by hand.
    EXPECT_EQ(row(cursor), (Texts{"mine", "r0", "r0", "r0"}));
}

}  // namespace
}  // namespace Zelto::Test
