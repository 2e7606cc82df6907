#pragma once

// The calculations of menus and of their items, which are stored and solved in the same way.

#include "basekit/core/Error.h"
#include "basekit/text/Text.h"

namespace Zelto {

class DBCursor;
class DBData;
class DBFileUser;
class HBAbstractKey;
class HBPosition;
class Locale;

namespace MenuCalculations {

/// Where a menu or an item without an install calculation is shown.
struct Platforms {
    bool mac;
    bool windows;
};

/// Nothing stored is the empty text.
Error GetText(const DBFileUser& file, const HBPosition& node, const HBAbstractKey& key, const Locale& locale,
              Text& formula);
Error SetText(const DBFileUser& file, HBPosition node, const HBAbstractKey& key, const Locale& locale,
              const Text& formula);
/// Nothing stored is the empty value.
Error Solve(const DBFileUser& file, const HBPosition& node, const HBAbstractKey& key, const DBCursor* cursor,
            DBData& result);

/// The formula that is true on those platforms.
Text GetPlatformFormula(Platforms platforms);
/// The stored install calculation, else the formula of `fallback` unless that has no platform.
Error GetInstallText(const DBFileUser& file, const HBPosition& node, const Locale& locale, Platforms fallback,
                     Text& formula);
/// Solves the stored install calculation for a cursor of the same file; otherwise the result is 1 or empty.
Error SolveInstall(const DBFileUser& file, const HBPosition& node, const DBCursor* cursor, bool installedByDefault,
                   DBData& result);

}  // namespace MenuCalculations
}  // namespace Zelto
