#pragma once

#include <cstdint>

#include "engine/script/text/parameters/ParameterResetBehavior.h"

namespace Zelto {

/// The parameter is in use while a flag of the step is set, and a reset gives the flag `resetValue`.
class FlagToggleResetBehavior : public ParameterResetBehavior {
public:
    FlagToggleResetBehavior(uint32_t flag, bool resetValue, ScriptStep& step, DBCatalogItemList& list)
        : ParameterResetBehavior(step, list), mFlag(flag), mResetValue(resetValue) {}

    bool IsSpecified() const override;
    void ResetToDefault() override;

private:
    /// The flag of an import's path also stands for its profile, so the path needs a look of its own.
    bool IsImportSource() const;

    uint32_t mFlag;
    bool mResetValue;
};

}  // namespace Zelto
