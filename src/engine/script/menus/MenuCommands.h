#pragma once

#include <cstdint>
#include <memory>

#include "engine/script/menus/MenuCommandId.h"

namespace Zelto {

class HBAbstractKey;
class ScriptStep;

/// The symbolic name of a command id, or "<<Unknown>>".
const char* MenuCmdIDtoName(int32_t id);

/// The English menu label of a command id: empty when it has none, "<<Unknown>>" for an unknown id.
const char* MenuCmdIDtoString(int32_t id);

/// The step that does the same as the command, or null when there is none. A given key becomes its inline reference.
std::unique_ptr<ScriptStep> CreateScriptStepForCommandID(int32_t id, const HBAbstractKey* key);

}  // namespace Zelto
