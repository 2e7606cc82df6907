/*
 * Runs the JSON functions of formulas, and the JsonDocument type directly, and checks that a
 * document gives the same result whether it is the very text that the last change wrote or a text
 * read afresh. Follow feeds the result of each change back in as $d for the next one, through a
 * scoped variable of a temporary database. The tests then compare a run on the written texts with
 * a run on the same texts behind a space, or both with a fixed list. The last test leaves formulas
 * out and lets several threads build documents at once.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <random>
#include <thread>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/calc/functions/JsonDocument.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

/// The JSON functions change a text that one of them wrote where it changes, and a text that they did not write as a
/// whole; both give the same text, and the same elements.
class JsonDocumentTest : public testing::Test {
protected:
    // An error from setting or solving the formula comes back as "error" with its number, and a
    // solved value that is not valid as "?". A valid empty value is the empty string, so expected
    // lists can tell the three apart.
    std::string Solve(const std::string& text) {
        DBCalcFormula formula(mDatabase.File());
        DBData result;
        Error error = formula.Set(unistring(text));
        if (!error) error = formula.Solve(result);
        if (error) return "error " + std::to_string(error.GetNumber());
        return result.IsValid() ? result.GetAsUTF8() : "?";
    }

    // The value stays in the database's scoped variables, where later calls of Solve find it.
    void SetVariable(const char16_t* name, const std::string& text) {
        mDatabase->GetScopedVars().SetVariableValue(name, DBData::FromText(unistring(text)));
    }

    /// The changes, each a formula of $d, the document that the change before gave, and what each gives, with what
    /// `look` gives of its document after it. Either each text is the last change's as it wrote it, or it has a space
    /// before it, so that it is read afresh.
    std::vector<std::string> Follow(std::string document, const std::vector<std::string>& changes,
                                    const std::string& look, bool asWritten) {
        std::vector<std::string> results;
        // Sets $d anew before each formula, for changes and looks alike. It holds document by
        // reference, so once a change has turned "[]" into "[1]", the look that follows reads
        // "[1]".
        const auto solve = [&](const std::string& formula) {
            SetVariable(u"$d", asWritten ? document : " " + document);
            return Solve(formula);
        };
        for (const std::string& change : changes) {
            const std::string changed = solve(change);
            results.push_back(changed);
            // A change that gives "?" or nothing leaves the document as it was, so the next change
            // works on the last good text and one refused step does not end the run.
            if (changed != "?" && !changed.empty()) document = changed;
            // With a look, the results come in pairs: change n at index 2n and its look at 2n + 1.
            // Without one, result n belongs to change n. The callers index by this.
            if (!look.empty()) results.push_back(solve(look));
        }
        return results;
    }

    static std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    }

    // Google Test builds a new fixture for each test, so variables set by one test do not reach
    // the next.
    Zelto::Test::TempDatabase mDatabase{Locale(Locale::Type::kEnglish)};
};

// Each text is the document for the step after it, so the order of the steps matters; after a "?"
// the text before it still holds. Members come out sorted by name, whatever the order in which
// they were set.
TEST_F(JsonDocumentTest, ChangesOfAWrittenDocumentGiveWhatTheWholeDocumentWouldGive) {
    struct Step {
        const char* formula;
        const char* text;
    };
    // Among the rules here: setting a[2] in an empty array fills the gap with nulls, a number or
    // an empty container gives way to what the path needs, and a container with content does not.
    // So "[0][+]" turns [{}] into [[3]], but "[0].k" on [["x"]] is refused.
    const Step steps[] = {
        {R"(JSONSetElement($d; "[+]"; 1; JSONNumber))", "[1]"},
        {R"(JSONSetElement($d; "[+]"; "a\"b"; JSONString))", R"([1,"a\"b"])"},
        {R"(JSONSetElement($d; "[1]"; "{\"z\":1,\"a\":[]}"; JSONObject))", R"([1,{"a":[],"z":1}])"},
        {R"(JSONSetElement($d; "[1].m"; "é"; JSONString))", R"([1,{"a":[],"m":"é","z":1}])"},
        {R"(JSONSetElement($d; "[1].a[2]"; true; JSONBoolean))", R"([1,{"a":[null,null,true],"m":"é","z":1}])"},
        {R"(JSONSetElement($d; "[1].b"; ""; JSONNull))", R"([1,{"a":[null,null,true],"b":null,"m":"é","z":1}])"},
        {R"(JSONSetElement($d; "[0].x"; 2; JSONNumber))", R"([{"x":2},{"a":[null,null,true],"b":null,"m":"é","z":1}])"},
        {R"(JSONSetElement($d; "[1].['q\"t']"; 0.5; JSONNumber))",
         R"([{"x":2},{"a":[null,null,true],"b":null,"m":"é","q\"t":0.5,"z":1}])"},
        {R"(JSONDeleteElement($d; "[1].a[0]"))", R"([{"x":2},{"a":[null,true],"b":null,"m":"é","q\"t":0.5,"z":1}])"},
        {R"(JSONDeleteElement($d; "[1].z"))", R"([{"x":2},{"a":[null,true],"b":null,"m":"é","q\"t":0.5}])"},
        {R"(JSONDeleteElement($d; "[1].a"))", R"([{"x":2},{"b":null,"m":"é","q\"t":0.5}])"},
        {R"(JSONDeleteElement($d; 0))", R"([{"b":null,"m":"é","q\"t":0.5}])"},
        {R"(JSONSetElement($d; "[0]"; "{}"; JSONObject))", R"([{}])"},
        {R"(JSONSetElement($d; "[0][+]"; 3; JSONNumber))", R"([[3]])"},
        {R"(JSONSetElement($d; "[0][0]"; "x"; JSONString))", R"([["x"]])"},
        {R"(JSONSetElement($d; "[0].k"; 3; JSONNumber))", "?"},
        {R"(JSONSetElement($d; "[1].k.n"; 3; JSONNumber))", R"([["x"],{"k":{"n":3}}])"},
        {R"(JSONSetElement($d; "[1].k[+]"; 3; JSONNumber))", "?"},
        {R"(JSONSetElement($d; "[1].k.n[+]"; 4; JSONNumber))", R"([["x"],{"k":{"n":[4]}}])"},
        {R"(JSONDeleteElement($d; "[1].k.n[0]"))", R"([["x"],{"k":{"n":[]}}])"},
    };
    // Follow takes the formulas alone and, with an empty look, gives one result for each, so the
    // expected texts can be compared as a whole vector.
    std::vector<std::string> changes, expected;
    for (const auto& [formula, text] : steps) {
        changes.emplace_back(formula);
        expected.emplace_back(text);
    }
    EXPECT_EQ(Follow("[]", changes, "", true), expected);
    EXPECT_EQ(Follow("[]", changes, "", false), expected);
}

TEST_F(JsonDocumentTest, SeededChangesGiveTheSameTextAndElementsWhetherTheDocumentWasWrittenOrRead) {
    // These go into a text constant of a formula as they stand, so a quote in a name already
    // carries the backslash that the formula needs.
    const char* const names[] = {"a", "b", "é", "1", "k2", "['x.y']", "['q\\\"t']", "['']"};
    const char* const values[] = {
        R"(7; JSONNumber)",
        R"(-0.25; JSONNumber)",
        R"("t\"x"; JSONString)",
        R"("é
"; JSONString)",
        R"(true; JSONBoolean)",
        R"(""; JSONNull)",
        R"("{}"; JSONObject)",
        R"("[]"; JSONArray)",
        R"("[1,{\"z\":[2]}]"; JSONRaw)",
        R"("{\"m\":1,\"a\":null}"; JSONObject)",
    };
    for (const unsigned seed : {1u, 2u, 3u}) {
        // The standard fixes the numbers that mt19937 gives for a seed, and pick takes a plain
        // remainder instead of a library distribution, whose results may differ. A failing seed
        // can therefore be run again.
        std::mt19937 random(seed);
        const auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
        std::vector<std::string> changes;
        for (int change = 0; change < 150; ++change) {
            std::string path;
            for (size_t depth = 1 + pick(3); depth > 0; --depth) {
                const size_t kind = pick(4);
                if (kind == 0) path += "[+]";
                if (kind == 1) path += "[" + std::to_string(pick(3)) + "]";
                // The name is drawn even when the part is an index or "[+]"; drawing it only when
                // needed would change the paths that each seed gives.
                const std::string name = names[pick(std::size(names))];
                // A dot goes only between a part and a plain name after it: "a" then "b" gives
                // "a.b", while "a" then "['x.y']" gives "a['x.y']".
                if (kind >= 2) path += (path.empty() || name.starts_with("[") ? "" : ".") + name;
            }
            const std::string quoted = "\"" + path + "\"";
            changes.push_back(pick(5) == 0
                                  ? "JSONDeleteElement($d; " + quoted + ")"
                                  : "JSONSetElement($d; " + quoted + "; " + values[pick(std::size(values))] + ")");
        }
        // Reads the document in four ways after each change, so that a kept document that differs
        // from its own text shows up even where the changed text is right.
        const std::string look = R"(JSONGetElement($d; "[0]") & "|" & JSONListKeys($d; "") & "|" & )"
                                 R"(JSONListValues($d; "a") & JSONGetElement($d; "[1].a"))";
        const std::string start = seed == 3 ? "[]" : "{}";
        const std::vector<std::string> written = Follow(start, changes, look, true);
        const std::vector<std::string> read = Follow(start, changes, look, false);
        ASSERT_EQ(written.size(), read.size());
        for (size_t result = 0; result < written.size(); ++result) {
            // Two results belong to each change, so result / 2 finds the formula to show: results
            // 6 and 7 both come from changes[3].
            ASSERT_EQ(written[result], read[result]) << seed << ": " << changes[result / 2];
        }
        // Most changes fit, and the document grows.
        size_t fitted = 0;
        // Steps by two to count the changes alone and pass over the looks. The bound of 75 is half
        // of the 150 changes.
        for (size_t change = 0; change < written.size(); change += 2) fitted += written[change] != "?";
        EXPECT_GT(fitted, 75u) << seed;
        const auto longest = std::ranges::max(written, {}, &std::string::size);
        EXPECT_GT(longest.size(), 200u) << seed << ": " << longest;
    }
}

TEST_F(JsonDocumentTest, OnlyTheTextAsItWasWrittenIsTakenFromWhatWasKept) {
    // The same length as the text that the change wrote, one character apart: another document, read afresh.
    SetVariable(u"$d", Solve(R"(JSONSetElement("[1,2]"; "[+]"; 3; JSONNumber))"));
    // Left($d; 5) is "[1,2,", so e is "[1,2,7]" beside the written "[1,2,3]". Element 2 of e must
    // still be 7 after the append, which changes the result and not e.
    EXPECT_EQ(Solve(R"(Let(e = Left($d; 5) & "7]"; JSONSetElement(e; "[+]"; 4; JSONNumber) & JSONGetElement(e; 2)))"),
              "[1,2,7,4]7");
    // The work on e must not have leaked into $d, which still ends in 3.
    EXPECT_EQ(Solve(R"(JSONSetElement($d; "[+]"; 4; JSONNumber))"), "[1,2,3,4]");
}

TEST_F(JsonDocumentTest, ANameThatHoldsANullCharacterNamesItsOwnMember) {
    // The path "\0" names that member alone, neither "" nor "\0\0".
    SetVariable(u"$p", std::string(1, '\0'));
    const std::vector<std::string> changes = {
        R"(JSONDeleteElement($d; $p))",
        R"(JSONSetElement($d; $p; 4; JSONNumber))",
        R"(JSONDeleteElement($d; $p))",
    };
    // Changes and looks alternate: the member is gone and reads as empty, then holds 4, then is
    // gone again, while "" keeps 3 and the name of two nulls keeps 2.
    const std::vector<std::string> expected = {
        R"({"":3,"\u0000\u0000":2})", "", R"({"":3,"\u0000":4,"\u0000\u0000":2})", "4",
        R"({"":3,"\u0000\u0000":2})", "",
    };
    for (const bool asWritten : {true, false}) {
        EXPECT_EQ(Follow(R"({"\u0000":1,"\u0000\u0000":2,"":3})", changes, R"(JSONGetElement($d; $p))", asWritten),
                  expected)
            << asWritten;
    }
}

TEST_F(JsonDocumentTest, EachThreadKeepsItsOwnDocument) {
    using Builtins::JsonDocument;
    constexpr int kThreads = 4;
    constexpr unsigned kElements = 300;
    // Sized before the threads start and never resized, so each thread can write its own slot
    // without a lock.
    std::vector<std::string> texts(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread number is captured by value, since the loop goes on changing its variable
        // while the threads run.
        threads.emplace_back([&texts, thread] {
            unistring text(u"[]");
            for (unsigned element = 0; element < kElements; ++element) {
                // Each round makes a new JsonDocument from the text that the round before
                // finished, while the other threads do the same with texts of equal length but
                // other numbers. Anything shared between threads would mix those numbers.
                JsonDocument document(text);
                document.Set({Builtins::kJsonAppend}, Json::Value(thread));
                text = document.Finish();
            }
            texts[thread] = text.ToUTF8();
        });
    }
    // The texts are read only after every thread has been joined; thread 2, for example, must have
    // left 300 twos.
    for (std::thread& thread : threads) thread.join();
    for (int thread = 0; thread < kThreads; ++thread) {
        std::string expected = "[";
        for (unsigned element = 0; element < kElements; ++element) {
            expected += (element ? "," : "") + std::to_string(thread);
        }
        EXPECT_EQ(texts[thread], expected + "]") << thread;
    }
}

}  // namespace
}  // namespace Zelto
