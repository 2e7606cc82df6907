#pragma once

#include <cstdint>

// The functions with which formulas ask about the design of open files: LayoutNames, FieldType, RelationInfo and so on.
// What cannot be found gives an empty result.

namespace Zelto {

class unistring;

/// They are callable from the first install until every install has been undone. Thread-safe.
void InstallDesignFunction();
void UninstallDesignFunction();

/// The English name, counting from 0; empty past the last.
unistring GetDesignFunctionName(uint32_t index);

}  // namespace Zelto
