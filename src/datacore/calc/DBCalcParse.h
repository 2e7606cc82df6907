#pragma once

#include <cstddef>
#include <cstdint>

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

    /// The part of the text at which the last `DoParse` failed.
    size_t GetErrorPosition() const { return mErrorPosition; }
    size_t GetErrorLength() const { return mErrorLength; }

private:
    size_t mErrorPosition = 0;
    size_t mErrorLength = 0;
};

}  // namespace Zelto
