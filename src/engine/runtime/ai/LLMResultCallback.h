#pragma once

#include "datacore/llm/TFLLMTypes.h"

namespace Zelto {

/// How the language-model kit delivers a result to the AI steps: into the variable while a script runs, else into the
/// field of the window's current record, replacing what either held. After a chat step's answer (214, 219, 220) in a
/// field, the window is redrawn and its selection cleared, and with `performWebScript` the step's JavaScript function
/// is called, whose 3001 is then the answer. 112 when the window is gone. For the thread of the kit call, which must
/// have the window to itself.
DBError gSyncLLMCallback(DBFileUser* file, int windowId, const unistring& text, const unistring& variableName,
                         const DBFieldSpec& field, DBRecordCursor& cursor, bool performWebScript, short stepId,
                         bool flagA, bool flagB);

static_assert(std::is_same_v<decltype(&gSyncLLMCallback), TFLLM::LLMResultCallback>);

}  // namespace Zelto
