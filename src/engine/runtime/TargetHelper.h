#pragma once

#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/DBError.h"

namespace Zelto {

class DBData;
class ScriptRuntimeBase;
class TFWindowModel;

/// Delivers the result of the running step to the field or variable that it names, or else to the field being edited.
class TargetHelper {
public:
    enum class Kind { kNone = 0, kField = 1, kVariable = 2, kActiveObject = 3 };

    TargetHelper(ScriptRuntimeBase& runtime, TFWindowModel& window);

    /// kNone when the reference could not be resolved; Set then does nothing.
    Kind GetKind() const { return mKind; }
    const DBFieldSpec& GetFieldSpec() const { return mField; }
    DBError Set(DBData& value);

private:
    Kind Resolve();

    ScriptRuntimeBase& mRuntime;
    TFWindowModel& mWindow;
    DBFieldSpec mField;
    const bool mReplace;
    const Kind mKind;
};

}  // namespace Zelto
