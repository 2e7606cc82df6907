#pragma once

// The step of a button or a group, as part of the object's stored message.

#include "datacore/store/Keys.h"
#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"

namespace Zelto {

class ScriptStep;

/// Makes the step keep its data below the key of its object, if that has one.
void BindScriptStep(ScriptStep& step, const HBAbstractKey& objectKey);
/// A disabled step is stored as an enabled one.
void WriteScriptStep(const ScriptStep& step, TFLayoutPB::ScriptStep& stored);
void ReadScriptStep(const TFLayoutPB::ScriptStep& stored, ScriptStep& step);

}  // namespace Zelto
