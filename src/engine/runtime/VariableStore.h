#pragma once

namespace Zelto::VariableStore {

/// Where a step takes a value from or puts its result: the field or the variable that it names, or neither when it
/// names none or its reference cannot be resolved.
enum class TargetType { kField = 1, kVariable = 2, kNone = 3 };

}  // namespace Zelto::VariableStore
