// Formulas: as text that is checked, compiled, stored and read back; or, when the first byte is odd, as the stored
// value of a formula (its tokens, then after the separator its compiled tree) read from a file; or, when it is 2 more
// than a multiple of 4, as JSON changes: a document, then lines of a path, a tab, a value, a tab and the number of a
// type, or of a path alone for a deletion, which are made both to the text that the change before wrote and to that
// text read afresh, and must give the same text.

#include <memory>

#include "FuzzSupport.h"
#include "basekit/stream/StringSwapStream.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/store/Keys.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

/// A file with one table, whose occurrence has a name that needs brackets, and fields of the same kind.
struct Solution {
    Solution() {
        DBTable table(File().GetTableCatalog());
        if (table.Create() || table.SetName(u"Orders") || table.Commit()) std::abort();
        DBTableAlias occurrence(File().GetTableAliasCatalog());
        if (occurrence.Create() || occurrence.SetBaseTableKey(table.GetKey())) std::abort();
        occurrence.SetName(u"2 Orders | open");
        if (occurrence.Commit()) std::abort();
        context = occurrence.GetKey();
        for (const char16_t* name : {u"Net Price", u"Terms and Conditions", u"Date"}) {
            DBField field(File().GetFieldCatalog(context));
            if (field.Create()) std::abort();
            field.SetName(name);
            field.SetMaxRepetitions(2);
            if (field.Commit()) std::abort();
        }
    }

    DBFileUser& File() const { return database.File(); }

    Test::TempDatabase database{Locale(Locale::Type::kEnglish)};
    HBAbstractKey context;
};

/// The text that the formula gives of the document, with its path, value and type, or "?".
std::string Change(DBFileUser& file, const DBCalcFormula& formula, const std::string& document) {
    file.GetScopedVars().SetVariableValue(u"$d", DBData::FromText(unistring::FromUTF8(document)));
    DBData result;
    if (formula.Solve(result) || !result.IsValid()) return "?";
    return result.GetAsUTF8();
}

void FollowJsonChanges(DBFileUser& file, std::string_view input) {
    static const auto formulas = [&file] {
        auto made = std::make_unique<std::pair<DBCalcFormula, DBCalcFormula>>(file, file);
        if (made->first.Set(u"JSONSetElement ( $d ; $p ; $v ; $t )") ||
            made->second.Set(u"JSONDeleteElement ( $d ; $p )"))
            std::abort();
        return made;
    }();
    constexpr size_t kMostChanges = 64;
    std::vector<std::string_view> lines;
    for (size_t at = 0; at <= input.size() && lines.size() < kMostChanges;) {
        const size_t end = std::min(input.find('\n', at), input.size());
        lines.push_back(input.substr(at, end - at));
        at = end + 1;
    }
    std::string written(lines.front());
    DBVarMap& variables = file.GetScopedVars();
    for (size_t line = 1; line < lines.size(); ++line) {
        const std::string_view change = lines[line];
        const size_t tab = change.find('\t');
        const size_t typeTab = tab == change.npos ? change.npos : change.find('\t', tab + 1);
        variables.SetVariableValue(u"$p", DBData::FromText(unistring::FromUTF8(change.substr(0, tab))));
        if (tab != change.npos) {
            const std::string_view value = change.substr(tab + 1, typeTab - tab - 1);
            variables.SetVariableValue(u"$v", DBData::FromText(unistring::FromUTF8(value)));
            const std::string_view type = typeTab == change.npos ? "" : change.substr(typeTab + 1);
            variables.SetVariableValue(u"$t", DBData::FromText(unistring::FromUTF8(type)));
        }
        const DBCalcFormula& formula = tab == change.npos ? formulas->second : formulas->first;
        const std::string made = Change(file, formula, written);
        if (made != Change(file, formula, " " + written)) std::abort();
        if (made != "?" && !made.empty()) written = made;
    }
}

}  // namespace
}  // namespace Zelto

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Zelto;
    static const auto solution = std::make_unique<Solution>();
    DBFileUser& file = solution->File();
    HBPosition node = file.GetMainFilePos().At(KValue);
    Fuzz::Input input(data, size);
    Text text;
    HBSerialKey<5> context;

    const uint8_t variant = input.TakeByte();
    if (variant % 4 == 2) {
        FollowJsonChanges(file, input.Rest());
        return 0;
    }
    if (variant & 1) {
        const std::vector<std::string_view> parts = input.Parts("--tree--", 2);
        node.Put(KFormula, BlobProxy(parts[0]));
        node.Delete(KPolish);
        if (parts.size() > 1) node.Put(KPolish, BlobProxy(parts[1]));
        DBCalcFormula::Get(node, KFormula, text, context, file.GetTableAliasCatalog(), file.GetLocale());
        DBCalcFormula::LoadCalc(node, KFormula);
        DBCalcFormula::Get(file, node, KFormula);
        return 0;
    }

    const unistring formula = unistring::FromUTF8(std::string(input.Rest()));
    const DBCalcScan scanner(file.GetLocale(), file);
    StringSwapStream tokens;
    Text rebuilt;
    if (!scanner.Tokenize(tokens, formula, solution->context)) scanner.UnTokenize(tokens, rebuilt);
    DBCalcFormula::IsValid(formula, solution->context, file.GetTableAliasCatalog(), file.GetLocale());
    if (!DBCalcFormula::Set(node, KFormula, Text(formula), solution->context, file.GetTableAliasCatalog(),
                            file.GetLocale())) {
        DBCalcFormula::Get(node, KFormula, text, context, file.GetTableAliasCatalog(), file.GetLocale());
        DBCalcFormula::Get(file, node, KFormula);
    }
    return 0;
}
