/*
 * Defines custom functions in a temporary database and calls them from formulas. A function is
 * created, given its name, parameters and body, and committed before a formula can use it. The
 * tests cover recursion, a call to a function that is defined later, and the names that are
 * refused.
 */
#include <gtest/gtest.h>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/functions/DBFunction.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

using namespace Zelto::Test;

// The result of Solve is not looked at: a formula that cannot be computed shows up as the text
// "?".
unistring Evaluate(const DBFileUser& file, const unistring& text) {
    DBCalcFormula formula(file);
    Must(formula.Set(text));
    DBData result;
    formula.Solve(result);
    return result.GetAsUnistring();
}

TEST(FunctionTest, ReadsBackAndCallsItself) {
    TempDatabase db;
    const unistring body = u"If ( n = 0 ; start ; n * Fact ( n - 1 ; start ) )";
    {
        DBFunction function(db->GetFunctionCatalog());
        Must(function.Create());
        // The blanks around the parameters are dropped, and the prototype below is written in its
        // own regular spacing.
        Must(function.Set(u"Fact", u" n ;start", Text(body)));
        Must(function.Commit());
        // The same object now makes a folder, which lives in the catalog but has no signature.
        // Hence the count of 1 below.
        Must(function.Create());
        Must(function.SetFolderName(u"Maths & more"));
        Must(function.Commit());
    }
    const DBFunction function(db.Reopen(), HBAbstractKey(1));
    Text text;
    Must(function.GetBodyAsText(text));
    EXPECT_EQ(unistring(text.view()), body);
    EXPECT_EQ(function.GetPrototype(), u"Fact ( n ; start )");
    EXPECT_EQ(db->GetFunctionCatalog().GetSignatures().size(), 1u);
    // 5 * 4 * 3 * 2 * 1 gives 120, multiplied by the start value 1 that is returned when n reaches
    // 0.
    EXPECT_EQ(Evaluate(db.File(), u"Fact ( 5 ; 1 )"), u"120");
}

TEST(FunctionTest, ABodyMayComeBeforeWhatItCalls) {
    TempDatabase db;
    DBFunction function(db->GetFunctionCatalog());
    Must(function.Create());
    // Set reports the unknown name Inner but keeps the body, so the function can be committed and
    // evaluates to "?" for now.
    EXPECT_NE(function.Set(u"Outer", u"", Text(u"Inner ( 2 ) + 1")), Error::kNone);
    Must(function.Commit());
    EXPECT_EQ(Evaluate(db.File(), u"Outer"), u"?");

    Must(function.Create());
    DBFunctionNameRemap remap;
    // While the body is read, Old stands for the function being defined, under its new name Inner
    // with one parameter. Its call to itself depends on this entry.
    remap.Add(u"Old", {u"Inner", function.GetKey(), 1});
    Must(function.Set(u"Old", u"x", Text(u"If ( x > 9 ; x ; Old ( x * 2 ) )"), &remap));
    Must(function.Commit());
    // Outer was not set again. Inner doubles 2 to 4, 8 and 16, returns 16 as the first value above
    // 9, and Outer adds 1.
    EXPECT_EQ(Evaluate(db.File(), u"Outer"), u"17");
}

TEST(FunctionTest, RefusesNamesThatFormulasCannotUse) {
    TempDatabase db;
    DBFunction function(db->GetFunctionCatalog());
    Must(function.Create());
    for (const char16_t* name : {u"If", u"2x", u"a+b", u"$x", u"and"}) {
        EXPECT_EQ(function.SetName(name), Error::kFunctionNameInvalid) << unistring(name);
    }
    // A reserved word is refused as a whole name, not as the beginning of a longer one.
    EXPECT_EQ(function.SetName(u"If 1"), Error::kNone);
    DBBindingEnv parameters;
    // An empty place between two separators is no parameter, and names that differ only in case
    // count as the same.
    EXPECT_EQ(DBFunction::ParseParamList(u"a;;b", parameters), Error::kFunctionNameInvalid);
    EXPECT_EQ(DBFunction::ParseParamList(u"a;A", parameters), Error::kNameExists);
}

}  // namespace
}  // namespace Zelto
