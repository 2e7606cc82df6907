#pragma once

#include "basekit/core/Error.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/unistring.h"
#include "datacore/records/find/FindTerm.h"

namespace Zelto {

class DBFileUser;

/// The language of find criteria, which docs/finding.md describes.
class DBFindCriterion {
public:
    using View = std::u16string_view;

    /// Appends the terms that a field with these keys must all meet; none for a blank criterion. kFindValueInvalid when
    /// an operand is no value of the field's type.
    static Error Parse(View criterion, const DBMetaTree& keys, const Locale& locale, std::vector<FindTerm>& terms);
    /// The term for a field whose whole value is this one.
    static FindTerm MatchValue(const DBData& value, const DBMetaTree& keys);

    /// Rewrites the numbers, dates and times of a criterion for another locale. Operators, variables and whatever is no
    /// such value stay as they are.
    static unistring Translate(View criterion, DBDataType type, const Locale& from, const Locale& to);
    /// Whether Translate could change a criterion: for numbers, dates and times between locales that differ.
    static bool Translates(DBDataType type, const Locale& from, const Locale& to);
    /// Replaces "$name", "$$name" and "$name[2]" by their values, in the file's locale.
    static unistring ExpandVariables(View criterion, const DBFileUser& file);
};

}  // namespace Zelto
