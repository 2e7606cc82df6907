#include "engine/script/menus/MenuCalculations.h"

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBCursor.h"
#include "strings/scripts.h"

namespace Zelto::MenuCalculations {

Error GetText(const DBFileUser& file, const HBPosition& node, const HBAbstractKey& key, const Locale& locale,
              Text& formula) {
    HBAbstractKey context;
    const Error error = DBCalcFormula::Get(node, key, formula, context, file.GetTableAliasCatalog(), locale);
    return error == Error::kDataMissing ? Error() : error;
}

Error SetText(const DBFileUser& file, HBPosition node, const HBAbstractKey& key, const Locale& locale,
              const Text& formula) {
    return DBCalcFormula::Set(node, key, formula, KUnknown, file.GetTableAliasCatalog(), locale, DBCalcOption::kMenu);
}

Error Solve(const DBFileUser& file, const HBPosition& node, const HBAbstractKey& key, const DBCursor* cursor,
            DBData& result) {
    return DBCalcFormula::GetAlways(file, node, key)->Solve(result, cursor);
}

Text GetPlatformFormula(Platforms platforms) {
    using namespace StringId;
    if (platforms.mac) return Text(Localized(platforms.windows ? kInstallOnAllPlatforms : kInstallOnMac));
    return Text(Localized(platforms.windows ? kInstallOnWindows : kInstallOnNoPlatform));
}

Error GetInstallText(const DBFileUser& file, const HBPosition& node, const Locale& locale, Platforms fallback,
                     Text& formula) {
    if (node.Exists(KFilter) || (!fallback.mac && !fallback.windows))
        return GetText(file, node, KFilter, locale, formula);
    return formula.Set(GetPlatformFormula(fallback));
}

Error SolveInstall(const DBFileUser& file, const HBPosition& node, const DBCursor* cursor, bool installedByDefault,
                   DBData& result) {
    if (cursor && &cursor->GetFileUser() == &file && node.Exists(KFilter))
        return Solve(file, node, KFilter, cursor, result);
    result.Clear();
    if (installedByDefault) result.SetAsBoolean(true);
    return {};
}

}  // namespace Zelto::MenuCalculations
