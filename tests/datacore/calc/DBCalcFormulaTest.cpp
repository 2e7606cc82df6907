/*
 * Follows a formula from typed text through its stored tokens to its result. DBCalcScan turns text
 * into tokens and back; DBCalcFormula keeps a formula on one node under KFormula and KPolish, from
 * which the tests rebuild the text or solve it. The fixture creates a temporary file with one
 * table, one occurrence and three fields but stores no records: NumberedRecord computes field
 * values from key and repetition. Custom functions are defined before a formula that calls them is
 * compiled, and a failed solution appears as the text "error" with its number.
 */
#include "datacore/calc/DBCalcFormula.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "basekit/stream/StringSwapStream.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/calc/DBCalcSolver.h"
#include "datacore/calc/DBUnTokenizeFunctor.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/functions/DBFunction.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

/// A record in which repetition r of the field with key k holds 10 * k + r, and every field repeats twice.
class NumberedRecord final : public DBCalcRecord {
public:
    const DBCursor* AsCursor() const override { return nullptr; }
    HBSerialKey<5> GetCalcTableKey() const override { return KUnknown; }
    bool LeadsToTable(const DBCalcRecord&, const HBSerialKey<5>&) const override { return false; }
    Error GetRecordValue(DBGetId, DBData&) const override { return Error::kDataMissing; }

    Error ReadCalcField(const HBSerialKey<5>&, const DBFieldSpec& field, uint16_t, DBData& value) const override {
        // This error is also what ends the loop in ForEachCalcValue, which has no limit of its
        // own.
        if (field.GetRepetition() > 2) return Error::kRepetitionInvalid;
        // Net Price has key 1, so its repetitions hold 11 and 12; Date has key 3, and its first
        // repetition holds 31.
        value.SetAsNumber(10 * field.GetFieldKey().GetSerialKeyValue() + field.GetRepetition());
        return {};
    }

    Error ForEachCalcValue(const HBSerialKey<5>& context, const DBFieldSpec& field,
                           const std::function<void(const DBData&)>& visit) const override {
        DBData value;
        for (int16_t i = 1; !ReadCalcField(context, field.WithRepetition(i), 0, value); ++i) visit(value);
        return {};
    }
};

class DBCalcFormulaTest : public testing::Test {
protected:
    void SetUp() override {
        DBTable table(File().GetTableCatalog());
        // An Error converts to true on failure, so an || chain under ASSERT_FALSE stops at the
        // first call that fails and skips the rest, Commit included.
        ASSERT_FALSE(table.Create() || table.SetName(u"Orders") || table.Commit());
        DBTableAlias occurrence(File().GetTableAliasCatalog());
        ASSERT_FALSE(occurrence.Create() || occurrence.SetBaseTableKey(table.GetKey()));
        // Names that need brackets are taken with a warning.
        occurrence.SetName(u"2 Orders | open");
        ASSERT_FALSE(occurrence.Commit());
        mTable = occurrence.GetKey();
        // One name contains the operator word "and", and Date is also a function, so the scanner
        // has to tell names from syntax. The order fixes the indexes into mFields that the tests
        // use.
        for (const char16_t* name : {u"Net Price", u"Terms and Conditions", u"Date"}) {
            DBField field(File().GetFieldCatalog(mTable));
            ASSERT_FALSE(field.Create());
            field.SetName(name);
            field.SetMaxRepetitions(mFields.empty() ? 2 : 1);
            ASSERT_FALSE(field.Commit());
            mFields.push_back(field.GetKey());
        }
    }

    DBFileUser& File() { return mDatabase.File(); }
    HBPosition Node() { return File().GetMainFilePos().At(KValue); }

    Error Store(const Text& text) {
        HBPosition node = Node();
        return DBCalcFormula::Set(node, KFormula, text, mTable, File().GetTableAliasCatalog(), File().GetLocale());
    }
    Error Store(const char16_t* text) { return Store(Text(text)); }

    Text StoredText() {
        Text text;
        HBSerialKey<5> context;
        EXPECT_FALSE(
            DBCalcFormula::Get(Node(), KFormula, text, context, File().GetTableAliasCatalog(), File().GetLocale()));
        EXPECT_EQ(context, mTable);
        return text;
    }

    DBCalcFormulaPtr Stored() { return DBCalcFormula::GetAlways(File(), Node(), KFormula); }

    unistring Solve(const DBCalcFormula& formula) {
        DBData result;
        const Error error = formula.Solve(result, &mRecord);
        return error ? u"error " + unistring::NumToString(error.GetNumber()) : result.GetAsUnistring();
    }

    unistring Solve(std::u16string_view text) {
        DBCalcFormula formula(File());
        EXPECT_FALSE(formula.Set(text, mTable)) << unistring(text);
        return Solve(formula);
    }

    unistring RoundTrip(const DBCalcScan& scanner, std::u16string_view text) {
        StringSwapStream tokens;
        Text rebuilt;
        EXPECT_FALSE(scanner.Tokenize(tokens, text, mTable) || scanner.UnTokenize(tokens, rebuilt)) << unistring(text);
        return rebuilt.GetString();
    }

    // Name, parameters and body are set together, so a body may call its own function, as
    // Factorial does.
    HBAbstractKey Define(const char16_t* name, const char16_t* parameters, const char16_t* body) {
        DBFunction function(File().GetFunctionCatalog());
        EXPECT_FALSE(function.Create() || function.Set(name, parameters, Text(body)) || function.Commit());
        return function.GetKey();
    }

    Zelto::Test::TempDatabase mDatabase{Locale(Locale::Type::kEnglish)};
    HBAbstractKey mTable;
    std::vector<HBAbstractKey> mFields;
    NumberedRecord mRecord;
};

TEST_F(DBCalcFormulaTest, TokensKeepSpacingAndLiteralsAndSpellNamesCanonically) {
    // Each pair holds the typed text and the text rebuilt from its tokens, or null where the two
    // are equal. Numbers take a standard spelling, 1.50 as 1.5 and .5e3 as 5E+02, while spaces,
    // tabs, line ends and comments stay as typed.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"if(NET PRICE>1.50 AND\tNOT false ;\r\n.5e3;get( currentdate ))  // why",
         u"If(Net Price>1.5 and\tnot False ;\r\n5E+02;Get( CurrentDate ))  // why"},
        {u"2 orders | OPEN::terms and conditions[2] & date & date(1;2;3) & self",
         u"${2 Orders | open}::${Terms and Conditions}[2] & Date & Date(1;2;3) & Self"},
        {u"\"a\\\"¶\r\n\\x\" /* b /* c */ */ & ¶ & $v[ 1 ] ≠ Let(n=1;n)", nullptr},
        {u"SELECT COUNT(*), t.x FROM t WHERE id = 007 AND a: {b}", nullptr},
        {u"/* open /* \" */", nullptr},
        {u"/*a */ b*/", nullptr},
        {u"", nullptr},
    };
    const DBCalcScan scanner(File().GetLocale(), File());
    for (const auto& [text, changed] : cases) {
        const unistring once = RoundTrip(scanner, text);
        EXPECT_EQ(once, changed ? changed : text);
        // A rebuilt text must be a fixed point: rebuilding it once more changes nothing.
        EXPECT_EQ(RoundTrip(scanner, once), once);
    }
    EXPECT_EQ(RoundTrip(DBCalcScan(Locale(Locale::Type::kGerman), File()), u"round(1.5;,25)"), u"Round(1,5;0,25)");
}

TEST_F(DBCalcFormulaTest, TheFunctorSeesEachTokenUnderItsCode) {
    struct Recorder : DBUnTokenizeFunctor {
        void operator()(DBOpcode token, const unistring&, const DBCalc*) override { codes.push_back(int(token)); }
        // Fields arrive through this overload, and the minus sign marks them in the list: Date is
        // recorded as -22.
        void operator()(DBOpcode token, const unistring&, const DBFieldSpec&) override { codes.push_back(-int(token)); }
        std::vector<int> codes;
    } recorder;
    Define(u"F", u"", u"1");
    StringSwapStream tokens;
    const DBCalcScan scanner(File().GetLocale(), File());
    ASSERT_FALSE(scanner.Tokenize(tokens, u"Let(a=1;a<=$b&\"c\"<>Date)>=F/**/ +Get(CurrentDate)//", mTable));
    ASSERT_FALSE(scanner.UnTokenizeToFunctor(tokens, recorder));
    // The codes follow the text in order: Let is 83, its bracket 4, the variable a 26, the equals
    // sign 67. CurrentDate arrives as 1002 here, although the stored tokens hold opcode 156 and a
    // byte 2, as the next test shows.
    EXPECT_EQ(recorder.codes, (std::vector{83,  4, 26, 67, 16, 3,  26, 66,  11, 41,   19, 69,
                                           -22, 5, 71, 27, 13, 12, 36, 155, 4,  1002, 5,  14}));
}

TEST_F(DBCalcFormulaTest, OthersCanWalkTheStoredTokens) {
    const auto one = [](int16_t, const DBExpressionEnv&, const DBDataVect&, DBData& result) {
        result.SetAsNumber(1);
        return Error();
    };
    // One has to be registered before Tokenize for its name to become opcode 29.
    ASSERT_FALSE(DBCalcScan::RegisterExternalFunction("Walk", 7, u"One", {}, {}, 0, 1, 0, one, false));
    const HBAbstractKey custom = Define(u"F", u"", u"1");
    StringSwapStream tokens;
    const DBCalcScan scanner(File().GetLocale(), File());
    ASSERT_FALSE(scanner.Tokenize(
        tokens, u"Let(a=2.50;a)&$b&\"c\"/*d*/&Net Price[2]&2 Orders | open::Date&F&One(1)&Get(CurrentDate)//e",
        mTable));
    // The registration is static and would outlast this test. The walk below needs the tokens
    // alone.
    DBCalcScan::UnRegisterExternalFunction("Walk", 7);

    // Each token as a reader outside this library sees it: the opcode, then what the opcode says follows.
    std::vector<std::string> seen;
    SwapIStream& in = tokens;
    DBOpcode opcode;
    while (DBCalcScan::GetNextOpcode(in, opcode)) {
        const auto code = static_cast<int>(opcode);
        // For some opcodes the item starts with the opcode itself, which is therefore put back
        // before ReadAsPolish; for others the item comes after it.
        const auto item = [&](bool pushBack) {
            if (pushBack) in.Unget();
            return DBCalcSolver::ReadAsPolish(in);
        };
        std::string entry = std::to_string(code);
        switch (code) {
            case 11: entry += ":" + dynamic_cast<const DBSymbolArg&>(*item(true)).GetName().ToUTF8(); break;
            case 16:
            case 17: {
                unistring number;
                dynamic_cast<const DBConstantArg&>(*item(true)).GetNumber().GetText(number, Locale());
                entry += ":" + number.ToUTF8();
                // These two bytes must be consumed, or the loop would take them for the next
                // opcode.
                in.Read<uint16_t>();  // its number format
                break;
            }
            case 19:
            case 12:
            case 13:
            case 14:
                entry += ":" + dynamic_cast<const DBDataArg&>(*item(code == 19)).GetData().GetAsUnistring().ToUTF8();
                break;
            case 26: entry += ":" + dynamic_cast<const DBScopedVar&>(*item(true)).GetName().ToUTF8(); break;
            case 27: EXPECT_EQ(dynamic_cast<const DBKeyArg&>(*item(false)).GetKey(), custom); break;
            case 29:
                in.Skip(2);
                EXPECT_EQ(dynamic_cast<const DBPluginFunction&>(*item(false)).GetPluginOpcode().functionId, 7);
                break;
            // 22 is a field named alone, 23 one named with its occurrence. The repetition read
            // here stays 1 even for Net Price[2], because the brackets and their number are stored
            // as tokens of their own: 6, 16:2 and 7.
            case 22:
            case 23: {
                in.Skip(1);
                DBFieldSpec field;
                field.Read(in);
                entry += ":" + std::to_string(field.GetFieldKey() == mFields[code == 22 ? 0 : 2]) + "/" +
                         std::to_string(field.GetRepetition());
                break;
            }
            case 156: entry += ":" + std::to_string(in.Read<uint8_t>()); break;
        }
        // A read past the end shows here, at the token that caused it.
        ASSERT_TRUE(in.IsGood()) << entry;
        seen.push_back(entry);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "83",   "4",    "26:a", "67",     "16:2.5", "3",    "26:a", "5",  "41",     "11:$b", "41",
                        "19:c", "13:d", "41",   "22:1/1", "6",      "16:2", "7",    "41", "23:1/1", "41",    "27",
                        "41",   "29",   "4",    "16:1",   "5",      "41",   "155",  "4",  "156:2",  "5",     "14:e"}));
}

TEST_F(DBCalcFormulaTest, RemapsRenameWhatTheFileMayNotHave) {
    struct Remap : DBTableFieldNameRemap {
        void RemapTableName(unistring& name) const override { name.ReplaceAll(u"Old", u"2 Orders | open"); }
        // The table key is ignored, so Cost is renamed after Other as well, although
        // RemapTableName leaves Other alone.
        void RemapFieldName(const HBSerialKey<5>&, unistring& name) const override {
            name.ReplaceAll(u"Cost", u"Net Price");
        }
    } names;
    DBFunctionNameRemap functions;
    functions.Add(u"Tax", {u"Tax 2", HBAbstractKey(9), 1});
    DBCalcScan scanner(File().GetLocale(), File());
    scanner.SetNameRemap(&names);
    scanner.SetFunctionRemap(&functions);
    EXPECT_EQ(RoundTrip(scanner, u"Tax(Old::Cost + Cost) + Other::Cost + unknown"),
              u"Tax 2(${2 Orders | open}::Net Price + Net Price) + Other::Net Price + unknown");
}

TEST_F(DBCalcFormulaTest, RenamingChangesTheStoredTextAndNotTheResult) {
    const HBAbstractKey twice = Define(u"Twice", u"n", u"n * 2");
    // Twice(11) is 22 and Sum adds 11 and 12 to 23, which makes 45 before & appends 12. Net
    // Price[3] lies past the last repetition and adds nothing, so the result is 4512.
    ASSERT_FALSE(Store(u"Twice ( Net Price )  + Sum(Net Price) & Net Price[2] & Net Price[3]"));
    EXPECT_EQ(Solve(*Stored()), u"4512");
    {
        // The inner scope ends the life of field and function before the file they refer to is
        // reopened.
        DBField field(File(), mTable, mFields[0]);
        DBFunction function(File(), twice);
        ASSERT_FALSE(field.Open() || field.SetName(u"Cost") || field.Commit());
        ASSERT_FALSE(function.Open() || function.SetName(u"Double") || function.Commit());
    }
    mDatabase.Reopen();
    EXPECT_EQ(StoredText().GetString(), u"Double ( Cost )  + Sum(Cost) & Cost[2] & Cost[3]");
    EXPECT_EQ(Solve(*Stored()), u"4512");
    EXPECT_TRUE(DBCalcFormula::UsesField(Node(), KFormula, std::vector{mTable}, mFields[0]));
    EXPECT_FALSE(DBCalcFormula::UsesField(Node(), KFormula, std::vector{mTable}, mFields[1]));

    ASSERT_FALSE(DBFunction(File(), twice).Delete());
    EXPECT_TRUE(StoredText().GetString().starts_with(u"<Function Missing> ("));
    EXPECT_EQ(Solve(*Stored()), u"error 1208");
}

TEST_F(DBCalcFormulaTest, StoresStylesCommentsAndConstants) {
    Text styled(u"1 + 2");
    CharacterStyle large;
    large.SetSize(24);
    styled.SetStyle(large, Text::StyleOption::kApply, 2, 3);
    ASSERT_FALSE(Store(styled));
    EXPECT_EQ(Store(u"1 + Missing"), Error::kFieldMissing);
    EXPECT_TRUE(StoredText() == styled);
    EXPECT_TRUE(Node().Exists(KPolish));

    HBPosition node = Node();
    // What is left under KPolish is enough to solve the formula after its text is gone.
    ASSERT_FALSE(DBCalcFormula::DeleteTextualPortion(node, KFormula));
    EXPECT_TRUE(StoredText().empty());
    EXPECT_EQ(Solve(*Stored()), u"3");

    ASSERT_FALSE(Store(u"/*1 + */ \"*/"));
    EXPECT_TRUE(Stored()->IsOnlyComment());
    ASSERT_FALSE(DBCalcFormula::Set(node, KFormula, DBFieldSpec(mTable, mFields[0], 2), mTable));
    EXPECT_EQ(StoredText().GetString(), u"Net Price[2]");

    // The text ends in a backslash, which unescaped would swallow the closing quote, and it also
    // holds a quote, line ends and a comment opener.
    const unistring awkward = u"\\\"¶\r\n\u2028 /* \\";
    unistring constant;
    ASSERT_FALSE(Store(Text(DBCalcFormula::QuoteText(awkward))));
    EXPECT_TRUE(Stored()->IsTextConstant(&constant));
    EXPECT_EQ(constant, awkward);

    // The terms of a formula that write a number alike share its node, and each keeps its own spelling.
    const std::u16string_view terms[] = {u"3E-2", u"0.03", u"3e-2", u"1.", u"1", u"3E-2", u"1.50", u"1.5"};
    unistring each;
    for (const std::u16string_view term : terms) {
        ASSERT_FALSE(Store(Text(term)));
        each += (each.empty() ? u"" : u" + ") + StoredText().GetString();
    }
    // Four terms are worth 0.03, two are worth 1 and two 1.5, together 5.12. Two rounds give
    // 10.24, and the text must still show each term in its own spelling.
    unistring sum;
    for (int round = 0; round < 2; ++round) {
        for (const std::u16string_view term : terms) sum += (sum.empty() ? u"" : u" + ") + unistring(term);
    }
    ASSERT_FALSE(Store(Text(sum)));
    EXPECT_EQ(StoredText().GetString(), each + u" + " + each);
    EXPECT_EQ(Solve(*Stored()), u"10.24");

    ASSERT_FALSE(Store(u""));
    EXPECT_FALSE(DBCalcFormula::Get(File(), node, KFormula) || node.Exists(KPolish));
}

TEST_F(DBCalcFormulaTest, SelfAndTheRepetitionComeFromTheCaller) {
    ASSERT_FALSE(Store(u"Self & Net Price & Date"));
    const DBFieldSpec second(mTable, mFields[0], 2);
    DBData value;
    // The last argument names the field being computed: Self and Net Price both take its
    // repetition 2 and give 12. Date has a single repetition and still gives 31.
    ASSERT_FALSE(Stored()->Solve(value, &mRecord, nullptr, nullptr, &second));
    EXPECT_EQ(value.GetAsUnistring(), u"121231");
    value = DBData::FromText(u"own");
    // The same object is Self and the result, so Self has to be read before the result overwrites
    // it. With no record, the fields add nothing.
    ASSERT_FALSE(Stored()->Solve(value, nullptr, nullptr, &value));
    EXPECT_EQ(value.GetAsUnistring(), u"own");
}

// A field stands for all its repetitions in an aggregate; a repetition that fails names none of them.
TEST_F(DBCalcFormulaTest, RepetitionsOfAField) {
    // The bare field gives 11 and 12, and Net Price[2] gives another 12. Repetitions 0 and "x" are
    // both empty, and joining them adds no line.
    EXPECT_EQ(Solve(u"List(Net Price; Net Price[2]; Net Price[0] & Net Price[\"x\"])"), u"11\r12\r12");
    EXPECT_EQ(Solve(u"IsValid(Net Price[1 / 0]) & IsValid(Count(Net Price; 1 / 0))"), u"00");
}

TEST_F(DBCalcFormulaTest, CustomFunctionsRecurseWithinLimits) {
    // The outer call needs its own m after the inner call has set another, since m + 1 restores n.
    // The formula below also wraps the call in a Let with n = 1, which must survive it: 25! + 1.
    Define(u"Factorial", u"n", u"Let(m = n - 1; If(n < 2; 1; Factorial(m) * (m + 1)))");
    Define(u"Depth", u"n", u"If(n; Depth(n - 1) + 1; 0)");
    // IsValid turns an ordinary failure into 0, as 1 / 0 shows above, but this limit has to end
    // the whole calculation.
    Define(u"Forever", u"", u"IsValid(Forever) + IsValid(Forever)");
    Define(u"Grow", u"text", u"Grow(text & text)");
    Define(u"Fork", u"n", u"n and (Fork(n - 1) or Fork(n - 1))");
    EXPECT_EQ(Solve(u"Let(n = 1; Factorial(25) + n)"), u"15511210043330985984000001");
    EXPECT_EQ(Solve(u"Forever"), u"error 1220");
    EXPECT_EQ(Solve(u"Grow(\"x\")"), u"error 2");
    // Some 2,000,000 calls that nest no deeper than 21: the limit names the calls.
    EXPECT_EQ(Solve(u"Fork(200)"), u"error 1221");
    // A new thread can have a smaller stack than the main one, and 1000 nested calls must fit
    // there. The join keeps the fixture alive until the thread is done with it.
    std::thread([this] { EXPECT_EQ(Solve(u"Depth(1000)"), u"1000"); }).join();
}

TEST_F(DBCalcFormulaTest, DependenciesIncludeThoseOfCustomFunctions) {
    // Due calls itself, so the search for fields must not follow it forever. Net Price is listed
    // once despite its two uses.
    Define(u"Due", u"n", u"If(n; Due(n - 1); 2 Orders | open::Date)");
    ASSERT_FALSE(Store(u"Net Price + Due(Net Price)"));
    EXPECT_EQ(Stored()->GetAllFields(), (std::vector<DBFieldSpec>{{mTable, mFields[0]}, {mTable, mFields[2]}}));
}

TEST_F(DBCalcFormulaTest, DamagedFormulasFailOrAreRecovered) {
    ASSERT_FALSE(
        Store(u"Let([a = 1.5; $b[1] = \"x\"]; JSONSetElement(\"\"; [a; Date[1]]) & Get(FileName) & -Self) // c"));
    HBPosition node = Node();
    const std::string intact = *node.GetShared(KFormula);
    EXPECT_FALSE(DBCalcFormula::Recover(node, KFormula));

    std::mt19937 random(5);
    int removed = 0;
    for (int round = 0; round < 2000; ++round) {
        HBTempPosition scratch;
        std::string bytes = intact;
        // The right side is evaluated first, so the new byte is drawn before its place. The fixed
        // seed makes the damage repeatable.
        bytes[random() % bytes.size()] = static_cast<char>(random());
        scratch.Put(KFormula, BlobProxy(bytes));
        Text text;
        HBSerialKey<5> context;
        DBCalcFormula::Get(scratch, KFormula, text, context, File().GetTableAliasCatalog(), File().GetLocale());
        // Error 1218 marks a formula whose tokens cannot be read, and Recover must return true
        // exactly then. Solving comes first because Recover may remove the formula from scratch.
        const bool unreadable = Solve(*DBCalcFormula::Get(File(), scratch, KFormula)) == u"error 1218";
        EXPECT_EQ(DBCalcFormula::Recover(scratch, KFormula), unreadable);
        removed += !scratch.Exists(KFormula);
    }
    // Without this count, 2000 changes that did no harm would pass as well.
    EXPECT_GT(removed, 100);
}

}  // namespace
}  // namespace Zelto
