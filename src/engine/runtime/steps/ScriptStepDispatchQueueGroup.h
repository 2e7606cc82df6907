#pragma once

#include "basekit/thread/DispatchQueueGroup.h"

namespace Zelto {

/// The threads on which script steps do their slow work, for the whole process.
class ScriptStepDispatchQueueGroup : public DispatchQueueGroup {
public:
    static ScriptStepDispatchQueueGroup& GetInstance() {
        static ScriptStepDispatchQueueGroup instance;
        return instance;
    }

private:
    ScriptStepDispatchQueueGroup() : DispatchQueueGroup("ScriptStepDispatchQueue") {}
};

}  // namespace Zelto
