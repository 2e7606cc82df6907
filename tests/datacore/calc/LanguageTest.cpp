/*
 * Solves formulas and compares the value, shown as text, or the error number with what is
 * expected, from operators and numbers through texts, dates and JSON to syntax errors and
 * registered functions. Many tests hand a table to Expect, which solves its rows in order; others
 * drive DBCalcFormula or DBCalcParse directly to see positions, types or repeated solves.
 * Variables live in the fixture's database, so a row can see what an earlier row of the same test
 * set, and some rows depend on that. Registered functions are held outside the fixture, so the
 * tests that add them also remove them.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/calc/DBVarMap.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

class LanguageTest : public testing::Test {
protected:
    using Case = std::pair<const char*, const char*>;

    /// The value as text with "|" for each return, or the error's number.
    std::string Solve(std::string_view text) {
        // The formula is new for each call, but the variables that it sets stay in mDatabase for
        // the next one.
        DBCalcFormula formula(mDatabase.File());
        DBData result;
        Error error = formula.Set(unistring(text));
        if (!error) error = formula.Solve(result);
        if (error) return "error " + std::to_string(error.GetNumber());
        // A value that is not valid shows as "?", the same as a text that is a question mark;
        // tests that must tell them apart use IsValid.
        unistring shown = result.GetAsUnistring();
        shown.ReplaceAll(u'\r', u'|');
        return shown.ToUTF8();
    }

    void Expect(std::initializer_list<Case> cases) {
        // A row that differs does not stop the rest, and the message names its formula.
        for (const auto& [formula, value] : cases) EXPECT_EQ(Solve(formula), value) << formula;
    }

    Zelto::Test::TempDatabase mDatabase{Locale(Locale::Type::kEnglish)};
};

TEST_F(LanguageTest, Operators) {
    // The rows fix precedence and grouping. "-2 ^ 2" is -4, as the power binds before the sign,
    // and "2 ^ 3 ^ 2" is 2 ^ 9. "1 or 0 and 0" is 1, because "and" goes first; from left to right
    // it would be 0. Two texts compare as text, so "10" < "9" holds, but against the number 9 the
    // text "10" counts as 10.
    Expect({
        {"0.1 + 0.2 = 0.3", "1"},
        {"1 + 2 * 3 - 4 / 8", "6.5"},
        {"10 - 3 - 2", "5"},
        {"-2 ^ 2 & 2 ^ -1", "-40.5"},
        {"2 ^ 3 ^ 2", "512"},
        {"1 / 3", "0.3333333333333333"},
        {R"("a" & 1 + 2 & ¶ & "b")", "a3|b"},
        {R"("$1,200" * 2 + "none")", "2400"},
        {R"("abc" = "ABC")", "1"},
        {R"(("10" < "9") & ("10" < 9))", "10"},
        {R"("" = 0)", "0"},
        {"1 ≠ 2 and 2 ≥ 2 and 1 <> 1", "0"},
        {"not 1 = 2", "1"},
        {"1 or 0 and 0", "1"},
        {"1 xor 1 xor 1", "1"},
        {"1 / 0 + 1", "?"},
        {"10 ^ 900", "?"},
        {"IsValid(1 / 0) & IsValid(1)", "01"},
        {"/* a /* b */ */ 1 // c", "1"},
        {"", ""},
    });
}

// Whole numbers within 64 bits take a shorter way through sums and comparisons than others do; both must agree.
TEST_F(LanguageTest, SumsAndComparisonsAreExactAtEveryEdge) {
    // 9223372036854775807 is the largest signed 64-bit number, so the first rows step just past
    // both ends and back. 4611686018427387904 is 2 ^ 62: x + x no longer fits, yet x + x - 1 does
    // again. An empty text counts as 0 in a sum but not in a comparison, where "" > -1 is 0. A
    // text with a unit adds as its number, so "12 kg" + 1 is 13, while "7 kg" > 10 still holds.
    Expect({
        {"List(9223372036854775807 + 1; -9223372036854775807 - 2; -9223372036854775807 - 1)",
         "9223372036854775808|-9223372036854775809|-9223372036854775808"},
        {"Let([min = -9223372036854775807 - 1; max = 9223372036854775807]; List(-1 - min; max - min; max + min))",
         "9223372036854775807|18446744073709551615|-1"},
        {"Let(x = 4611686018427387904; List(x + x > x; x + x - 1; x + x - x - x))", "1|9223372036854775807|0"},
        {"Let(x = 10 ^ 20; List(x + 1 > x; x + 1 - x; 1 - x > -x))", "1|1|1"},
        {"List(-5 + 3; 3 - 5; -3 > -5; -5 < -3; 0 - 0 = -0)", "-2|-2|1|1|1"},
        {"List(0.5 + 0.5; 1.25 - 0.25; 2.5 > 2; 2 > 2.5; 1 = 1.0; 1 / 3 + 1; 2 / 3 > 0.6666666666666667)",
         "1|1|1|0|1|1.3333333333333333|0"},
        {"List(10 ^ 799 + 1 - 10 ^ 799; 0.1 ^ 400 * 10 ^ 400 + 1)", "1|2"},
        {"IsValid(10 ^ 799 * 9 + 10 ^ 799)", "0"},
        {R"(List("12 kg" + 1; "abc" + 1; "1,5" - 5; "7" > 10; "7 kg" > 10; "7" - "2"))", "13|1|10|0|1|5"},
        {R"(List("" + 1; 1 + ""; "" - 1; "" > -1; "" < 1; $none + 1; $none < 1))", "1|1|-1|0|1|1|1"},
        {"IsValid(1 / 0 + 1) or IsValid(1 / 0 > 1) or IsValid(1 - 1 / 0) or IsValid((1 / 0) = (1 / 0))", "0"},
        {"List((1 < 2) + (2 < 1) + True; Date(1; 1; 2024) + 1 > Date(1; 1; 2024); Time(1; 0; 0) + 1)", "2|1|1:00:01"},
    });
}

// A number constant in a sum or a comparison is taken as it stands; it must count as the same number held in a value.
TEST_F(LanguageTest, ANumberConstantCountsAsTheSameNumberInAValue) {
    // Describes a result by more than its text, since two ways of working out a formula could show
    // the same digits and still differ in type, number state or precision.
    const auto describe = [&](const std::string& text) {
        DBCalcFormula formula(mDatabase.File());
        DBData result;
        Error error = formula.Set(unistring(text));
        if (!error) error = formula.Solve(result);
        const FixPt number = result.GetAsNumber();
        return std::to_string(error.GetNumber()) + " " + result.GetAsUnistring().ToUTF8() + " type " +
               std::to_string(static_cast<int>(result.GetDataType())) + " state " +
               std::to_string(static_cast<int>(number.GetState())) + " precision " +
               std::to_string(number.GetPrecision());
    };
    // The left sides cover whole numbers near the 64-bit ends, fractions, larger numbers, texts,
    // empty values, a failure, dates, times and a truth value, since each may take another way
    // through an operator.
    const char* const kLefts[] = {"-5",
                                  "9223372036854775806",
                                  "-9223372036854775807 - 1",
                                  "2.5",
                                  "10 ^ 20",
                                  R"("12 kg")",
                                  R"("")",
                                  "1 / 0",
                                  "Date(1; 1; 2024)",
                                  "Time(1; 0; 0)",
                                  "Timestamp(Date(1; 1; 2024); Time(1; 0; 0))",
                                  "1 < 2",
                                  "$none",
                                  R"(GetAsDate(""))"};
    const char* const kOperators[] = {"+", "-", "*", "/", "^", "<", "<=", "=", "≠", ">", ">="};
    const char* const kConstants[] = {"0", "1", "1.5", "9223372036854775807", "100000000000000000000", "3E-2"};
    for (const char* left : kLefts) {
        for (const char* op : kOperators) {
            for (const char* constant : kConstants) {
                // The parentheses keep a left side such as "10 ^ 20" or "1 < 2" whole, whatever
                // operator follows it.
                const std::string terms = std::string("(") + left + ") " + op + " ";
                // Compares, for example, "(2.5) - 1.5 - 1.5" with "Let(c = 1.5; (2.5) - c - c)".
                // Using the constant twice also tests it against the result of the first step or,
                // for "^", which groups from the right, on both sides of one operator. This makes
                // 14 * 11 * 6 = 924 pairs.
                EXPECT_EQ(describe(terms + constant + " " + op + " " + constant),
                          describe(std::string("Let(c = ") + constant + "; " + terms + "c " + op + " c)"))
                    << terms << constant;
            }
        }
    }
}

// What is worked out from a failure is a failure, and no test that fails chooses a branch; what an operator or a test
// passes over without working it out does not count.
TEST_F(LanguageTest, AFailureStaysAFailure) {
    // These put the failure in an operand, a condition, a chosen branch or a conversion. "1 / 0 or
    // 1" is here too: a failed left side is not rescued by a right side that would have decided
    // the result.
    for (const char* failed : {R"("a" & 1 / 0)",       R"(1 / 0 & "a")",
                               R"(1 / 0 = "?")",       R"("?" <> 1 / 0)",
                               "1 / 0 >= 1",           "1 / 0 and 1",
                               "1 and 1 / 0",          "0 or 1 / 0",
                               "1 / 0 or 1",           "0 xor 1 / 0",
                               "not (1 / 0)",          "not not (1 / 0)",
                               "ToText(1 / 0)",        "ToBoolean(1 / 0)",
                               "ToNumber(1 / 0)",      "ToDate(1 / 0)",
                               R"(Exact(1 / 0; "?"))", "If(1 / 0; 1; 2)",
                               "If(1; 1 / 0; 2)",      "Case(0; 1; 1 / 0; 2; 3)",
                               "Case(0; 1; 1 / 0)",    R"(Length(1 / 0 & "abc"))"}) {
        EXPECT_EQ(Solve(std::string("IsValid(") + failed + ")"), "0") << failed;
    }
    // These put the failure in a list, an aggregate, a repetition number or a JSON type, or beside
    // an empty date or timestamp, which must not turn the result into an empty value.
    for (const char* failed :
         {"List(1 / 0)", "List(1; 1 / 0; 2)", "Count(1 / 0)", R"(Count(""; 1 / 0))", "Max(1; 1 / 0; 2)",
          "Sum(1; 1 / 0)", "Let($v = 1; $v[1 / 0])", "Let($v[1 / 0] = 2; 1)", R"(JSONSetElement("{}"; "a"; 1; 1 / 0))",
          R"(ToDate("") + 1 / 0)", R"(1 / 0 - ToTimeStamp(""))"}) {
        EXPECT_EQ(Solve(std::string("IsValid(") + failed + ")"), "0") << failed;
    }
    // A repetition that is a failure names no variable to set.
    EXPECT_EQ(mDatabase->GetScopedVars().GetCount(), 1u);
    // Here the failing part is not needed: the left side decides "0 and 1 / 0", and a name bound
    // to a failure but not read does no harm. IsEmpty answers 0 for a failure, so a failure is
    // neither empty nor valid, and a text "?" is an ordinary text.
    Expect({
        {"0 and 1 / 0", "0"},
        {"1 or 1 / 0", "1"},
        {"If(0; 1 / 0; 2)", "2"},
        {R"(Case(0; 1 / 0; 1; "b"; 1 / 0))", "b"},
        {"IsEmpty(1 / 0) & IsValid(1 / 0)", "00"},
        {"Let(x = 1 / 0; 1)", "1"},
        {R"("?" = "?")", "1"},
    });
}

TEST_F(LanguageTest, ConditionsEvaluateOnlyWhatTheyNeed) {
    // Each part that must be passed over would set $a if it were worked out. The last row reads
    // $a, so it has to stay last: it fails if any row before it ran such a part.
    Expect({
        {"0 and Let($a = 1; 1)", "0"},
        {"1 or Let($a = 1; 1)", "1"},
        {"If(0; Let($a = 1; 1))", ""},
        {R"(Case(0; 1; "yes"; 2; Let($a = 1; 1); 3))", "2"},
        {"Case(0; 1; 0; 2; 3)", "3"},
        {"IsEmpty($a)", "1"},
    });
}

TEST_F(LanguageTest, LocalNamesAndVariables) {
    // A binding sees the names before it but not itself, hence the error for "Let(x = x; 1)". In
    // the first row a is 2, net price 2 * 3 = 6, and A then rebinds a to 3, which gives "36". In
    // the row that gives "22131", b is 20 + 2 = 22, and a is 1 again on either side of the inner
    // Let, where it is 3. The last row finds the $v[2] that the row before it set.
    Expect({
        {"Let([a = 2; net price = a * 3; A = a + 1]; a & NET PRICE)", "36"},
        {"Let(x = 1; Let(x = Let(y = 5; x + y); x) + x)", "7"},
        {"Let(x = 1; x) + x", "error 102"},
        {"Let(x = x; 1)", "error 102"},
        // A name bound again, in another case, stands for its latest binding until that one's scope ends.
        {"Let([a = 1; b = Let([A = 2; c = a * 10]; c + a)]; b & a & Let(a = 3; a) & a)", "22131"},
        {"Let([a = 1; b = Let(y = a; y)]; y)", "error 102"},
        {"Let([$v = 1; $v[1 + 1] = 2; $$v = 3]; $V & $v[2] & $$v & $v[3])", "123"},
        {R"(Let($v = ""; $v[2]))", "2"},
    });
    EXPECT_EQ(mDatabase->GetScopedVars().GetCount(), 1u);
    // The plain name $$v and $$v[1] are the same variable, and it lives in the global map, apart
    // from the scoped ones.
    EXPECT_EQ(mDatabase->GetGlobalVars().GetVariableValue(u"$$v[1]")->GetAsUnistring(), u"3");
}

// A formula keeps where it found its variables from one solve to the next; what it reads must follow every change.
TEST_F(LanguageTest, AFormulaSolvedAgainReadsItsVariablesAsTheyAreNow) {
    DBCalcFormula formula(mDatabase.File());
    // The text reads $a and $$b before its Let adds 1 to $a, so each solve shows the old $a, then
    // $$b, then the new $a, and leaves the new one for the next solve.
    ASSERT_TRUE(formula.Set(u"$a & \"/\" & $$b & \"/\" & Let($a = $a + 1; $a)").IsOK());
    DBVarMap& locals = mDatabase->GetScopedVars();
    DBVarMap& globals = mDatabase->GetGlobalVars();
    const auto solve = [&] {
        DBData result;
        // ASSERT_TRUE would not compile here, because it returns without a value and this lambda
        // returns a string.
        EXPECT_TRUE(formula.Solve(result).IsOK());
        return result.GetAsUnistring().ToUTF8();
    };
    EXPECT_EQ(solve(), "//1");
    EXPECT_EQ(solve(), "1//2");
    globals.SetVariableValue(u"$$b", DBData::FromText(u"g"));
    // Adds 500 entries to the map that holds $a, between two solves of the same formula, which
    // must still find $a with its 2.
    for (int i = 0; i < 500; ++i) locals.SetVariableValue(DBVarMap::Key(u"$more", i), DBData::FromNumber(i));
    EXPECT_EQ(solve(), "2/g/3");
    // Both variables are now gone, so the formula has to read them as empty and start counting
    // from 1 again instead of using the places that it had found.
    locals.DeleteVariable(u"$a");
    globals.Clear();
    EXPECT_EQ(solve(), "//1");
    // Names ignore case, so setting $A gives the formula's $a its 10.
    locals.SetVariableValue(u"$A", DBData::FromNumber(10));
    EXPECT_EQ(solve(), "10//11");
    // A copy, and a formula given a new text, find their variables anew.
    DBCalcFormula copy = formula;
    // The scoped variables are emptied after the copy is made, so the copy must start from an
    // empty $a. Its solve leaves $a at 1.
    locals.Clear();
    DBData result;
    ASSERT_TRUE(copy.Solve(result).IsOK());
    EXPECT_EQ(result.GetAsUnistring(), u"//1");
    ASSERT_TRUE(formula.Set(u"$b + $a").IsOK());
    locals.SetVariableValue(u"$b", DBData::FromNumber(5));
    // 5 for $b and the 1 that the copy left in $a.
    EXPECT_EQ(solve(), "6");
}

TEST_F(LanguageTest, TextsWordsAndValues) {
    // Positions and lengths count characters, so e with its accent is one and the emoji another. A
    // negative occurrence searches backwards: from 9, the second "b" of "a-B-b" is at 3. Matches
    // do not overlap, so "aAaAa" holds "aa" twice. Position ignores case but Replace does not, and
    // Replace does not search what it has put in. A return at the end starts no further value, so
    // "a¶¶c¶" has three. A backslash before a letter that needs none stays, as in C:\temp.
    Expect({
        {"Length(\"e\u0301😀x\") & Middle(\"e\u0301😀x\"; 2; 1)", "3😀"},
        {R"(Left("abc"; 9) & Right("abc"; 2) & Left("abc"; -1) & Middle("abc"; 1e30; 1e30))", "abcbc"},
        {R"(Position("a-B-b"; "b") & Position("a-B-b"; "b"; 1; 2) & Position("a-B-b"; "b"; 9; -2))", "353"},
        {R"(Position("a"; "") & Position("a"; "a"; 1; -2) & Occurrences("aAaAa"; "aa"))", "002"},
        {R"(Replace("a.b.A"; "a"; "aa") & Replace("x"; ""; "y"))", "aa.b.Ax"},
        {R"(Upper("straße") & TitleCase(Trim("  o'neil VAN-dam ")) & Exact("a"; "A"))", "STRASSEO'neil Van-Dam0"},
        {R"(WordCount("One, two. Three") & MiddleWords("One, two. Three!"; 2; 5))", "3two. Three"},
        {R"(ValueCount("a¶¶c¶") & ValueAt("a¶¶c"; 3) & ValueAt("a"; 0) & ValuePosition("ab¶B"; "b"))", "3c2"},
        {R"(RightValues("a¶b¶c"; 2) & LeftValues("a¶b"; 1))", "b|ca"},
        {R"("\"\\\¶ C:\temp")", R"("\¶ C:\temp)"},
    });
}

// "\u00e9" is é composed, and "e\u0301" the same letter decomposed: searches find either as the other, and an "e" in
// neither.
TEST_F(LanguageTest, TextsAreSearchedACharacterAtATime) {
    Expect({
        {"Replace(\"cafe\u0301\"; \"e\"; \"\") & Replace(\"caf\u00e9\"; \"e\"; \"\")", "cafe\u0301caf\u00e9"},
        {"Position(\"cafe\u0301 e\"; \"e\") & Occurrences(\"e\u0301eE\"; \"e\") & Position(\"e\u0301x\"; \"x\")",
         "622"},
        {"Position(\"caf\u00e9\"; \"e\u0301\") & Position(\"cafe\u0301\"; \"\u00e9\") & Occurrences(\"cafe\u0301 "
         "caf\u00e9\"; \"\u00c9\")",
         "442"},
        {"Position(\"e\u0301e\u0301e\"; \"e\"; 9; -1) & Position(\"ae\u0301e\u0301\"; \"\u00e9\"; 3; 1)", "33"},
        {"Replace(\"caf\u00e9 cafe\u0301!\"; \"e\u0301\"; \"x\") & Replace(\"cafe\u0301\"; \"\u00e9\"; \"e\")",
         "cafx cafx!cafe"},
        {"Exact(\"\u00e9\"; \"e\u0301\") & Exact(\"e\"; \"e\u0301\") & ValuePosition(\"a\u00b6e\u0301\"; \"\u00c9\")",
         "102"},
        {"Length(\"e\u0301\") & Left(\"e\u0301x\"; 1) & LeftWords(\"e\u0301t\u00e9 x\"; 1)", "1e\u0301e\u0301t\u00e9"},
        {"Trim(\"  \u0301x \") & Trim(\" e\u0301 \")", " \u0301xe\u0301"},
        {"JSONMakeArray(\"cafe\u0301xey\"; \"e\"; JSONString) & JSONMakeArray(\"caf\u00e9!\"; \"e\u0301\"; JSONString)",
         "[\"cafe\u0301x\",\"y\"][\"caf\",\"!\"]"},
    });
}

// 𐐨 (U+10428) is the small form of 𐐀 (U+10400), and 𞤢 (U+1E922) that of 𞤀 (U+1E900): each is two code units
// and one character.
TEST_F(LanguageTest, CasesAreThoseOfWholeCharacters) {
    // Title case skips what is not a letter, so 😀 stays and the letter after it becomes the
    // capital. It is not always the upper case: ǆ becomes ǅ, and ß becomes Ss. Replace keeps to
    // the case given, so it leaves 𐐀 alone when told to replace 𐐨.
    Expect({
        {R"(TitleCase("𐐨𐐨 𐐀𐐀 😀𞤢𞤢x"))", "𐐀𐐨 𐐀𐐨 😀𞤀𞤢x"},
        {R"(TitleCase("ǆemal ǈ ßa"))", "ǅemal ǈ Ssa"},
        {R"(Position("a𐐀"; "𐐨") & Occurrences("𐐀𐐨𞤀"; "𐐀"))", "22"},
        {R"(Position("𐐨 𐐀"; "𐐨"; 9; -1) & ValuePosition("x¶𞤀"; "𞤢"))", "32"},
        {R"(Replace("𐐀"; "𐐨"; "x") & Upper("𐐨") & Lower("𞤀"))", "𐐀𐐀𞤢"},
        {R"(WordCount("𐐨𐐨 𞤀𞤢") & LeftWords("😀𐐨𐐨 𞤀𞤢"; 1) & Length("𐐨𞤀"))", "2𐐨𐐨2"},
    });
}

// The capitals of ǰ, ΐ, ΰ, ẖ and ẗ have no composed form: each is its letter with the accents after it.
TEST_F(LanguageTest, ASearchThatIgnoresCaseMatchesALetterWithACapitalOfNoComposedForm) {
    for (const char* letter : {"ǰ", "ΐ", "ΰ", "ẖ", "ẗ"}) {
        const std::string l = std::string("\"") + letter + "\"";
        // The digits of "112224" in order: the letter is found at 1 in its capital and the capital
        // at 1 in the letter, both occur in "x" with the two after it, each is value 2 of its
        // list, and "x" is at 4 after "ab" and the capital, which counts as one character with its
        // accents.
        const std::string formula = "Position(Upper(" + l + "); " + l + ") & Position(" + l + "; Upper(" + l +
                                    ")) & Occurrences(\"x\" & " + l + " & Upper(" + l + "); " + l +
                                    ") & ValuePosition(\"a¶\" & Upper(" + l + "); " + l +
                                    ") & ValuePosition(\"a¶\" & " + l + "; Upper(" + l +
                                    ")) & Position(\"ab\" & Upper(" + l + ") & \"x\"; \"x\")";
        EXPECT_EQ(Solve(formula), "112224") << letter;
    }
}

TEST_F(LanguageTest, NumbersDatesAndTimes) {
    // Halves round away from zero, so -2.5 gives -3, and Mod takes the sign of its divisor, so
    // Mod(-7; 3) is 2. Dates carry over: day 0 of March 2024 is February 29, and 366 days later is
    // 3/1/2025. A difference of two times is a length, which may be negative and has no AM or PM.
    // Average leaves empty values out of its count, so 1, 2 and "" give 1.5, and List leaves them
    // out of its lines.
    Expect({
        {"List(Round(2.345; 2); Round(-2.5); Round(1250; -2); Truncate(-2.99; 1))", "2.35|-3|1300|-2.9"},
        {"List(Mod(-7; 3); Abs(-2); Sqrt(2.25); Round(1; 1e30))", "2|2|1.5|1"},
        // A quotient keeps 16 places (16 digits below one) or the dividend's places, a root 16 or half the
        // radicand's, each rounded at the last that it keeps.
        {"List(2/3; 1.00000000000000000001/3; 0.00001/3; Average(1; 2; 2.00000000000000000001))",
         "0.6666666666666667|0.33333333333333333334|0.000003333333333333333|1.66666666666666666667"},
        {"List(Sqrt(2); Sqrt(2.0000000000000000000000000000000000000001); Sqrt(0.0000000002); 2 ^ 0.5)",
         "1.414213562373095|1.4142135623730950488|0.00001414213562373095|1.414213562373095"},
        // A time's length is shown as the time is.
        {R"(List(Abs(Time(-1; 0; 0)); Abs(Time(1; 0; 0)); Abs(ToTime("11:30 PM") - Time(24; 0; 0)); Abs(ToTime("1 PM"))))",
         "1:00:00|1:00:00|0:30:00|1:00:00 PM"},
        {"IsValid(Mod(1; 0)) or IsValid(Sqrt(-1))", "0"},
        {"Date(3; 0; 2024) + 366", "3/1/2025"},
        {"Date(3; 1; 2024) - Date(3; 1; 2023)", "366"},
        {"Date(12; 31; 2024) + Time(36; 0; 0.5)", "1/1/2025 12:00:00.5 PM"},
        {R"(ToTimeStamp("2024-01-03 01:00") - TimeStamp(Date(1; 1; 2024); "2:30 AM"))", "46:30:00"},
        {R"(List(ToTime("11:30 PM") - 60; Time(1; 0; 0) - Time(2; 30; 0)))", "11:29:00 PM|-1:30:00"},
        {R"(Let(d = "2/29/2024"; List(Year(d); Month(d); Day(d); DayOfWeek(d))))", "2024|2|29|5"},
        {"Let(t = Time(0; 0; 3723.25); List(Hour(t); Minute(t); Seconds(t)))", "1|2|3.25"},
        {R"(Date(1; 2; 2020) < "10/1/2020")", "1"},
        {R"(IsValid(Date(1; 1; 10000)) or IsValid(Year("soon")) or IsValid(Date(1; 1; 1) - 1))", "0"},
        {R"(List(ToDate("") + 1; Year(""); ToNumber("x")))", ""},
        {R"(List(Sum(1; ""; "2"); Count(0; ""; "a"); Average(1; 2; ""); Min(10; 9); Max("a"; "B"); Sum("")))",
         "3|2|1.5|9|B"},
        {"Sum(Time(20; 0; 0); Time(6; 0; 0))", "26:00:00"},
    });
}

TEST_F(LanguageTest, Json) {
    // A raw string, so the \n in it reaches the JSON reader as an escape and not as a line break.
    mDatabase->GetScopedVars().SetVariableValue(
        u"$j",
        DBData::FromText(uR"({"a": [1, {"b": "é\n"}, true], "x.y": 0.123456789012345678901234567890, "n": null})"));
    // A null and a path that leads nowhere both read as empty, so the fourth row shows only the 6.
    // A number loses its closing zero when it is read out as a value, but a change elsewhere in
    // the document keeps its digits as they were, zero included. Setting into an empty text starts
    // a new object, and the keys of an array are its indexes from 0.
    Expect({
        {R"(JSONGetElement($j; "a[0]") + JSONGetElement($j; "a[2]"))", "2"},
        {R"(JSONGetElement($j; "a[1]"))", R"({"b":"é\n"})"},
        {R"(JSONGetElement($j; "['x.y']"))", "0.12345678901234567890123456789"},
        {R"(JSONGetElement($j; "n") & JSONGetElement($j; "a[9].c") & JSONGetElement("[5,6]"; 1))", "6"},
        {R"(JSONListKeys($j) & JSONListKeys($j; "a") & JSONListValues("[1.5,\"b\"]"))", "a|n|x.y0|1|21.5|b"},
        {R"(JSONDeleteElement(JSONDeleteElement($j; "a[1]"); "n"))",
         R"({"a":[1,true],"x.y":0.123456789012345678901234567890})"},
        {R"(JSONSetElement(""; "a[2].b"; 1e25))", R"({"a":[null,null,{"b":10000000000000000000000000}]})"},
        {"JSONSetElement ( \"{}\" ;\n[ \"k\" ; JSONMakeArray ( \"a\n  b\" ; \" \" ; JSONString ) ; JSONArray ] ;\n"
         "[ \"f\" ; false ; JSONBoolean ] ; [ \"k[+]\" ; \"[1]\" ; JSONRaw ] )",
         R"({"f":false,"k":["a","b",[1]]})"},
        {R"(IsValid(JSONGetElement("{"; "a")) or IsValid(JSONSetElement("[]"; "[4000000000]"; 1)) or
            IsValid(JSONSetElement("[1]"; "a"; 1)))",
         "0"},
    });
    // Nesting of 100,000 levels must end as a value that is not valid instead of using up the
    // stack.
    EXPECT_EQ(Solve("JSONGetElement(\"" + std::string(100'000, '[') + "\"; 0)"), "?");
}

// A double holds neither 1e309 nor an integer of 400 digits; each keeps its digits, and so do its neighbours.
TEST_F(LanguageTest, JsonReadsEveryNumberThatItWritesAndThatJsonAllows) {
    // A 1 with 400 zeros after it, which is 10 ^ 400 and has 401 digits.
    const std::string big = "1" + std::string(400, '0');
    // A string that looks like a large number must stay a string, so "1e999" reads back as those
    // characters. In the sum, 0.5e-3 is 0.0005 and 2E+3 is 2000, which together give 2000.0005.
    Expect({
        {R"(JSONGetElement("{\"a\":1e309,\"b\":2}"; "b") & JSONGetElement("[-1E+309, 3]"; 1))", "23"},
        {R"(JSONGetElement("{\"a\":1e309}"; "a") = 10 ^ 309 and JSONGetElement("[-1e309]"; 0) = -(10 ^ 309))", "1"},
        {R"(Length(JSONGetElement(JSONSetElement("{}"; "a"; 10 ^ 400; JSONNumber); "a")))", "401"},
        {R"(JSONGetElement(JSONSetElement("{}"; "a"; 10 ^ 400; JSONNumber); "a") = 10 ^ 400)", "1"},
        {R"(JSONSetElement("{\"a\":1e309}"; "b"; 1; JSONNumber))", R"({"a":1e309,"b":1})"},
        {R"(JSONListKeys("{\"s\":\"1e999\",\"t\":[2e-999]}") & JSONGetElement("[\"1e999\",2e-999]"; 0))", "s|t1e999"},
        {R"(JSONGetElement("[0.5e-3,2E+3,-0]"; 0) + JSONGetElement("[0.5e-3,2E+3,-0]"; 1))", "2000.0005"},
        // Numbers that JSON does not allow make no document, whatever their size.
        {R"(IsValid(JSONGetElement("[01]"; 0)) or IsValid(JSONGetElement("[1.]"; 0)) or
            IsValid(JSONGetElement("[-]"; 0)) or IsValid(JSONGetElement("[01e999]"; 0)) or
            IsValid(JSONGetElement("[.5]"; 0)) or IsValid(JSONGetElement("[1e999x]"; 0)))",
         "0"},
    });
    EXPECT_EQ(Solve("JSONGetElement(\"[" + big + ", 7]\"; 0) = 10 ^ 400"), "1");
    // The exponent takes three zeros away: 10 ^ 400 * 10 ^ -3 is a 1 with 397 zeros.
    EXPECT_EQ(Solve("JSONGetElement(\"{\\\"a\\\":[" + big + "e-3]}\"; \"a[0]\")"), "1" + std::string(397, '0'));
}

/// A JSON number of random form: a sign, up to 400 integer digits, a fraction and an exponent, within what a number
/// of a formula holds (800 digits before the point and 400 after).
std::string RandomJsonNumber(std::mt19937& random) {
    // Gives 0 up to bound - 1, so bound must be above zero.
    const auto below = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
    const auto digits = [&](int count, bool leading) {
        // With leading set, the first digit is 1 to 9, because JSON allows no zero before other
        // digits.
        std::string text;
        for (int index = 0; index < count; ++index)
            text += static_cast<char>('0' + (leading && index == 0 ? 1 + below(9) : below(10)));
        return text;
    };
    std::string number = below(3) == 0 ? "-" : "";
    // One number in four may be long. At most 400 digits and an exponent of at most 349 make 749
    // digits before the point, within the 800 that a formula's number holds.
    const int whole = below(4) == 0 ? 1 + below(400) : 1 + below(20);
    number += below(6) == 0 ? "0" : digits(whole, true);
    // At most 30 places, which with an exponent of -349 makes 379 after the point, within the 400
    // allowed. Raising any of these bounds has to keep both sums inside their limits.
    if (below(2) == 0) number += "." + digits(1 + below(30), false);
    if (below(2) == 0) {
        const int exponent = below(5) == 0 ? below(350) : below(20);
        number += std::string(below(2) == 0 ? "e" : "E") + (below(2) == 0 ? "-" : (below(2) == 0 ? "+" : "")) +
                  std::to_string(exponent);
    }
    return number;
}

// Each number of a document reads as the same number written in a formula, its neighbours and the strings that look
// like numbers as they are, and a number that a change writes reads back.
TEST_F(LanguageTest, JsonNumbersOfEveryFormReadAsTheirDigits) {
    for (unsigned seed = 0; seed < 40; ++seed) {
        std::mt19937 random(seed);
        std::vector<std::string> numbers;
        std::string document = "[";
        for (int index = 0; index < 6; ++index) {
            numbers.push_back(RandomJsonNumber(random));
            document += (index ? ", " : "") + numbers.back();
        }
        // The string holds an escaped quote with number-like text on both sides, so a reader that
        // lost track of where the string ends would take "01" for a number. It follows the six
        // numbers, at index 6.
        document += R"json(, "1e999 \" 01"])json";
        std::string quoted;
        // Escapes quotes and backslashes so that the document can stand as a text constant in the
        // formula. The braces matter: with parentheses, std::string would take the backslash as a
        // count and give 92 copies of c.
        for (const char c : document) quoted += c == '"' || c == '\\' ? std::string{'\\', c} : std::string(1, c);
        std::string formula = "Let($d = \"" + quoted + "\"; ";
        for (size_t index = 0; index < numbers.size(); ++index) {
            const std::string& number = numbers[index];
            // Each number is tested as read from the document and as appended to it. Indexes 0 to
            // 5 are the numbers and 6 the string, so the appended one is at numbers.size() + 1,
            // which is 7.
            formula += "(JSONGetElement($d; " + std::to_string(index) + ") = " + number + ") & " +
                       "(JSONGetElement(JSONSetElement($d; \"[+]\"; " + number + "; JSONNumber); " +
                       std::to_string(numbers.size() + 1) + ") = " + number + ") & ";
        }
        formula += "JSONGetElement($d; " + std::to_string(numbers.size()) + "))";
        // Two comparisons for each of six numbers give twelve ones, and then the string as it was.
        EXPECT_EQ(Solve(formula), std::string(2 * numbers.size(), '1') + "1e999 \" 01") << document;
    }
}

TEST_F(LanguageTest, SyntaxErrorsHaveACodeAndAPosition) {
    // Positions count from 0 and point at what is wrong: 4 is the "*" in "1 + * 2", and a wrong
    // number of parameters is told at the function's name. Where something is lacking at the end,
    // the position is the length of the text, as 3 for "1 +". An open text or comment is told
    // where it begins.
    const struct {
        const char16_t* text;
        Error::Code code;
        size_t position;
    } cases[] = {
        {u"1 +", Error::kCalcUnexpectedEnd, 3},
        {u"1 + * 2", Error::kCalcOperandExpected, 4},
        {u"1 2", Error::kCalcOperatorExpected, 2},
        {u"(1", Error::kCalcUnbalancedParenthesis, 2},
        {u"1)", Error::kCalcUnbalancedParenthesis, 1},
        {u"1 & \"a", Error::kCalcUnterminatedText, 4},
        {u"1 /* a", Error::kCalcUnterminatedComment, 2},
        {u"1 + Left(1)", Error::kCalcTooFewParameters, 4},
        {u"Abs(1; 2)", Error::kCalcTooManyParameters, 0},
        {u"1 + Nope(1)", Error::kCalcFunctionNotFound, 4},
        {u"1 + No Such", Error::kFieldMissing, 4},
        {u"1 and No::Such", Error::kTableMissing, 6},
        {u"Get(Nope)", Error::kCalcInvalidGetParameter, 4},
        {u"Sum([1])", Error::kCalcListNotAllowed, 4},
        {u"Let(1 = 2; 3)", Error::kInvalidName, 4},
    };
    // One parser takes all the texts in turn, so the code and position of one parse must not
    // linger into the next.
    DBCalcParse parser(mDatabase->GetLocale(), mDatabase.File());
    for (const auto& [text, code, position] : cases) {
        EXPECT_EQ(parser.DoParse(text, KUnknown), code) << unistring(text);
        EXPECT_EQ(parser.GetErrorPosition(), position) << unistring(text);
    }
}

// What a formula names that the file lacks is told as the formula writes it; other failures name nothing.
TEST_F(LanguageTest, AFailureOnAMissingNameGivesTheNameAsWritten) {
    // For "No::Such" the name is the table's alone, since that is what was not found. A name may
    // hold a space, and the spaces around it are not part of it.
    const struct {
        const char16_t* text;
        const char16_t* name;
    } cases[] = {
        {u"1 + Nope ( 1 )", u"Nope"}, {u"1 + No Such", u"No Such"}, {u"1 and No::Such * 2", u"No"}, {u"(1", u""},
        {u"Abs ( -1 )", u""},
    };
    DBCalcParse parser(mDatabase->GetLocale(), mDatabase.File());
    for (const auto& [text, name] : cases) {
        (void)parser.DoParse(text, KUnknown);
        // The parser is given the text of the parse just made, from which the name can be taken
        // with its own spelling. The last text parses and follows one that fails, so it must give
        // no name.
        EXPECT_EQ(parser.GetUnresolvedName(text), unistring(name)) << unistring(text);
    }
}

TEST_F(LanguageTest, DeepNestingIsRefusedAndLongRunsAreNot) {
    const auto repeat = [](std::string_view piece) {
        std::string text;
        // 20,000 copies and a closing "1". For "(" and "Abs(" the parentheses are never closed,
        // yet the depth is what must be reported.
        for (int i = 0; i < 20'000; ++i) text += piece;
        return text + "1";
    };
    for (const char* piece : {"(", "-", "not ", "2^", "Abs(", "1+1-"})
        EXPECT_EQ(Solve(repeat(piece)), "error 1220") << piece;
    // 20,000 ones and the last one: a plain sum of this length is worked out in full.
    EXPECT_EQ(Solve(repeat("1+")), "20001");
    // a has 700 zeros, so b has 1 + 700 * 701 = 490,701 characters, 490,000 of them zeros. Putting
    // b in place of each zero of b would make a text of some 240 billion characters, so the
    // formula must end in an error instead.
    EXPECT_EQ(Solve(R"(Let([a = 10 ^ 700; b = Replace(a; 0; a)]; Replace(b; 0; b)))"), "error 2");
}

TEST_F(LanguageTest, RegisteredFunctionsAreCalledByEitherName) {
    // Multiplies by the id it is called with, which shows that the right id arrives: both names
    // belong to id 2, so twice(4) + Zweimal(1) is 8 + 2.
    const auto twice = [](int16_t id, const DBExpressionEnv&, const DBDataVect& arguments, DBData& result) {
        result.SetAsNumber(arguments[0].GetAsNumber() * id);
        return Error();
    };
    const auto add = [&](int16_t id, const char16_t* name, bool localized) {
        return DBCalcScan::RegisterExternalFunction("Test", id, name, {}, {}, 1, 1, 0, twice, localized);
    };
    // An Error counts as true when something failed, so ASSERT_FALSE means that the function was
    // registered.
    ASSERT_FALSE(add(2, u"Twice", false));
    ASSERT_FALSE(add(2, u"Zweimal", true));
    // The name is taken already, as names are compared without regard to case, even though the id
    // is a new one.
    EXPECT_EQ(add(3, u"twice", false), Error::kCalcNameInUse);
    Expect({{"twice(4) + Zweimal(1)", "10"}, {"Twice()", "error 1201"}});

    DBCalcFormula formula(mDatabase.File());
    ASSERT_FALSE(formula.Set(u"Twice(1)"));
    // Removes the function while a formula that was set with it still exists. That formula must
    // find this out when it is solved.
    DBCalcScan::UnRegisterExternalFunction("Test", 2);
    DBData result = DBData::FromText(u"stale");
    EXPECT_EQ(formula.Solve(result), Error::kCalcFunctionNotFound);
    // The old content must not survive a failed solve, or a caller could take "stale" for the
    // value.
    EXPECT_EQ(result.GetAsUnistring(), u"?");
    // Removing id 2 takes away its localized name as well as the other one.
    Expect({{"Zweimal(1)", "error 1208"}});
}

TEST_F(LanguageTest, ARegisteredFunctionIsNotAskedAboutAFailure) {
    int calls = 0;
    // Counts its calls and gives back its last argument, so a call with a failed argument would
    // show in both the count and the result.
    const auto echo = [&calls](int16_t, const DBExpressionEnv&, const DBDataVect& arguments, DBData& result) {
        ++calls;
        return result.SetAsText(arguments.back().GetAsView(), result.GetLocale());
    };
    ASSERT_FALSE(DBCalcScan::RegisterExternalFunction("Test", 4, u"Echo", {}, {}, 1, 2, 0, echo));
    // The second call fails only in its first argument, although Echo would return the other one.
    // Only Echo("a"; "b") reaches the function, so the count ends at 1.
    Expect({{R"(IsValid(Echo(1 / 0)) & IsValid(Echo(1 / 0; "a")) & Echo("a"; "b"))", "00b"}});
    // The lambda refers to the local variable calls, so it must not stay registered once this test
    // has returned.
    DBCalcScan::UnRegisterExternalFunction("Test", 4);
    EXPECT_EQ(calls, 1);
}

TEST_F(LanguageTest, GetAsksTheFileUser) {
    EXPECT_EQ(Solve("Get(FileName)"), mDatabase->GetDisplayName().ToUTF8());
    // Names after Get ignore case and may have spaces around them. Get(UUID) gives a new value
    // each time, so two of them in one formula differ.
    Expect({{"Year(get ( currentdate )) > 2000", "1"}, {"Get(UUID) = Get(UUID)", "0"}, {"Get(WindowName)", ""}});
}

// Needs no database, so it stands outside the fixture. A name added to one of the three tables
// makes this fail until docs/formulas.md mentions it, spelled as in the table.
TEST(LanguageReferenceTest, NamesEveryFunctionAndParameter) {
    const unistring reference(Zelto::Test::ReadFile(Zelto::Test::SourcePath("docs/formulas.md")));
    for (const DBCalcNameTable* table : {&gFunctionNames, &gZeroArgFunctionNames, &gGetParameterNames}) {
        for (const auto& entry : table->GetEntries())
            EXPECT_TRUE(reference.contains(entry.name)) << unistring(entry.name);
    }
}

}  // namespace
}  // namespace Zelto
