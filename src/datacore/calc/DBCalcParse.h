#pragma once

#include <cstddef>
#include <cstdint>

#include "basekit/text/unistring.h"
#include "datacore/calc/DBCalc.h"
#include "datacore/calc/DBCalcOptions.h"
#include "datacore/calc/DBCalcScan.h"

namespace Zelto {

/// Checks and compiles the text of a formula. Not thread-safe.
class DBCalcParse : public DBCalcScan {
public:
    using DBCalcScan::DBCalcScan;

    /// Succeeds when `text` is a formula all of whose names exist. An empty text and one that is only a comment are
    /// formulas, with the empty value. `tree` receives the compiled form and `tokens` the stored one.
    Error DoParse(std::u16string_view text, const HBSerialKey<5>& context, const DBBindingEnv& bindings = {},
                  DBCalcPtr* tree = nullptr, SwapOStream* tokens = nullptr);

    /// Whether a failure of DoParse says that the formula is beyond what any formula may hold, nested too deep or
    /// binding too many names, so that no file could keep it as written, rather than that it does not read in this one.
    static bool ExceedsLimits(const Error& error) { return error == Error::kCalcNestedTooDeep; }

    /// Whether a failure of DoParse says that the formula names what the file lacks: a field, a table, a relationship
    /// or a function.
    static bool NamesMissing(const Error& error);

    /// The part of the text at which the last `DoParse` failed.
    size_t GetErrorPosition() const { return mErrorPosition; }
    size_t GetErrorLength() const { return mErrorLength; }
    /// Where the last `DoParse` of `text` failed on a name that names nothing in the file (`NamesMissing`), that name
    /// as the text writes it: a field by the name that the text gives it, qualified or not, and a missing table by the
    /// part before its qualifier ("Gone" of "Gone::Total"). Empty for any other failure, and for none.
    unistring GetUnresolvedName(std::u16string_view text) const;

private:
    Error::Code mErrorCode = Error::kNone;
    size_t mErrorPosition = 0;
    size_t mErrorLength = 0;
};

}  // namespace Zelto
