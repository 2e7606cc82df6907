// Formulas: as text that is checked, compiled, stored and read back; or, when the first byte is odd, as the stored
// value of a formula (its tokens, then after the separator its compiled tree) read from a file.

#include <memory>

#include "FuzzSupport.h"
#include "basekit/stream/StringSwapStream.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBCalcParse.h"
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

    if (input.TakeByte() & 1) {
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
