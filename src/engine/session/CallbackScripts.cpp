#include "engine/session/CallbackScripts.h"

#include "datacore/calc/DBCalcFormula.h"

namespace Zelto {

PSOSCallBackScript::PSOSCallBackScript() = default;
PSOSCallBackScript::PSOSCallBackScript(const PSOSCallBackScript&) = default;
PSOSCallBackScript& PSOSCallBackScript::operator=(const PSOSCallBackScript&) = default;
PSOSCallBackScript::~PSOSCallBackScript() = default;

}  // namespace Zelto
