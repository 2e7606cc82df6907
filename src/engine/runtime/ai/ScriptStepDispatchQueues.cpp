/*
 * Provides the process-wide queues for AI steps and the items that run on them. An item carries
 * what its work needs, so the step that queued it need not wait; its callback runs the body and
 * then deletes the item, also when the body returns early. Model requests and embeddings hand
 * their answer on through `callback`, whereas the field-setting item reports through a result and
 * a counter that its creator keeps alive. Windows are held by id and looked up when needed, since
 * they may be gone by the time an item runs.
 */
#include "engine/runtime/ai/ScriptStepDispatchQueues.h"

#include "datacore/llm/TFLLMKit.h"
#include "datacore/records/edit/DBTransaction.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/TFLayout.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// The group is built on the first call, which C++ makes safe across threads, and every later call
// returns the same object. The two serial groups below work the same way.
ScriptStepDispatchQueueGroup& ScriptStepDispatchQueueGroup::GetInstance() {
    static ScriptStepDispatchQueueGroup sGroup;
    return sGroup;
}

ScriptStepDispatchSerialQueueGroup& ScriptStepDispatchSerialQueueGroup::GetInstance() {
    static ScriptStepDispatchSerialQueueGroup sGroup;
    return sGroup;
}

ScriptStepBulkDispatchSerialQueueGroup& ScriptStepBulkDispatchSerialQueueGroup::GetInstance() {
    static ScriptStepBulkDispatchSerialQueueGroup sGroup;
    return sGroup;
}

// The strings, the field and the cursor are taken by value and moved in, so the item owns them and
// does not depend on the caller's variables. `file` stays a plain pointer and must remain valid
// until the item has run.
LLMScriptStepDispatchQueueObject::LLMScriptStepDispatchQueueObject(TFFileUser* file_, int windowId_,
                                                                   unistring variableName_, DBFieldSpec field_,
                                                                   DBRecordCursor cursor_, unistring key_,
                                                                   unistring endpoint_, bool verify_,
                                                                   TFLLM::LLMType type_)
    : file(file_),
      windowId(windowId_),
      variableName(std::move(variableName_)),
      field(std::move(field_)),
      cursor(std::move(cursor_)),
      key(std::move(key_)),
      endpoint(std::move(endpoint_)),
      verify(verify_),
      type(type_) {}

// The first nine arguments go to the base and the rest stay here. `templateName` is bound as a
// reference while the other strings are moved in.
LLMRequestDispatchQueueObject::LLMRequestDispatchQueueObject(
    TFFileUser* file_, int windowId_, unistring variableName_, DBFieldSpec field_, DBRecordCursor cursor_,
    unistring key_, unistring endpoint_, bool verify_, TFLLM::LLMType type_, unistring model_, unistring parameters_,
    unistring prompt_, unistring schema_, int reserved_, TFLLM::PromptActionType action_, TFLLM::PromptRangeType range_,
    TFLLM::PromptReturnType returnType_, bool stream_, bool performWebScript_, short stepId_,
    const unistring& templateName_)
    : LLMScriptStepDispatchQueueObject(file_, windowId_, std::move(variableName_), std::move(field_),
                                       std::move(cursor_), std::move(key_), std::move(endpoint_), verify_, type_),
      model(std::move(model_)),
      parameters(std::move(parameters_)),
      prompt(std::move(prompt_)),
      schema(std::move(schema_)),
      reserved(reserved_),
      action(action_),
      range(range_),
      returnType(returnType_),
      stream(stream_),
      performWebScript(performWebScript_),
      stepId(stepId_),
      templateName(templateName_) {}

// The item must have been created with `new`, and nobody may use it after it was queued.
void LLMRequestDispatchQueueObject::dispatchCallBack() {
    DoLLMRequestAsync();
    delete this;
}

void LLMRequestDispatchQueueObject::DoLLMRequestAsync() {
    if (!file) return;
    unistring discarded;
    const DBError error = TFLLM::TFLLMKit::PerformLLM(
        *file, type, model, key, endpoint, verify, prompt, parameters, schema, windowId, variableName, field, cursor,
        templateName, reserved, action, range, returnType, stream, performWebScript, stepId, &discarded, callback);
    // The error goes no further than this, and the window's transaction is left as it is.
    if (error) return;
    // The window is looked up only now because the model call can take long and the window may
    // have been closed meanwhile.
    TFWindowModel* window = file->GetWindowByID(static_cast<uint32_t>(windowId));
    if (!window) return;
    ActiveObjectBase& active = window->GetActive();
    // A commit here would also store what is pending for the portal row that is entered, so the
    // change waits for that row's own commit.
    if (active.IsPortalRowSelected()) return;
    DBTransaction& transaction = window->GetTransaction(false);
    // An answer that went to a variable, for instance, may leave the transaction without changes,
    // and then there is nothing to commit or to enter a record for.
    if (!transaction.HasChanges()) return;
    // With nothing active on a layout whose records may change, the record is entered and its change left open, as an
    // edit would leave it.
    if (active.GetKind() == ActiveObjectBase::Kind::kNone &&
        window->GetLayout().GetLayoutDataAccess() == DBAccessLevel::kReadWrite) {
        int64_t row = 0;
        active.EnterRow(window->GetLayout().GetTableAliasKey(), row, true);
        return;
    }
    // If the commit fails, the changes are discarded rather than left pending in the window's
    // transaction.
    if (transaction.Commit(nullptr, true, false)) transaction.Abort();
}

// `inputs` is bound as a reference, unlike the model and the parameters, which the item owns.
LLMEmbeddingDispatchQueueObject::LLMEmbeddingDispatchQueueObject(
    TFFileUser* file_, int windowId_, unistring variableName_, DBFieldSpec field_, DBRecordCursor cursor_,
    unistring key_, unistring endpoint_, bool verify_, TFLLM::LLMType type_, unistring model_,
    const std::vector<unistring>& inputs_, unistring parameters_, short stepId_)
    : LLMScriptStepDispatchQueueObject(file_, windowId_, std::move(variableName_), std::move(field_),
                                       std::move(cursor_), std::move(key_), std::move(endpoint_), verify_, type_),
      model(std::move(model_)),
      inputs(inputs_),
      parameters(std::move(parameters_)),
      stepId(stepId_) {}

void LLMEmbeddingDispatchQueueObject::dispatchCallBack() {
    DoLLMEmbeddingAsync();
    delete this;
}

// Unlike the model request, this does nothing after the call: no window is looked up and no
// transaction is committed here.
void LLMEmbeddingDispatchQueueObject::DoLLMEmbeddingAsync() {
    if (!file) return;
    (void)TFLLM::TFLLMKit::PerformLLMEmbedding(*file, windowId, type, key, endpoint, verify, variableName, field,
                                               cursor, model, inputs, parameters, stepId, callback, false, true, false);
}

// `pending` and `result` point to memory of the creator, and each may be null. Where they are
// given, they must stay valid until the counter has gone down.
SetFieldDispatchSerialQueueObject::SetFieldDispatchSerialQueueObject(TFFileUser* file_, int windowId_,
                                                                     DBFieldSpec field_, DBRecordCursor cursor_,
                                                                     DBData data_, std::atomic<int32_t>* pending_,
                                                                     int32_t* result_)
    : file(file_),
      windowId(windowId_),
      field(std::move(field_)),
      cursor(std::move(cursor_)),
      data(std::move(data_)),
      pending(pending_),
      result(result_) {}

void SetFieldDispatchSerialQueueObject::dispatchCallBack() {
    DoSetFieldAsync();
    delete this;
}

void SetFieldDispatchSerialQueueObject::DoSetFieldAsync() {
    if (file) {
        TFWindowModel* window = file->GetWindowByID(static_cast<uint32_t>(windowId));
        // The value goes into the window's open transaction and is not committed here. A window
        // that no longer exists gives `kWindowMissing` instead of a write.
        const Error error = window ? cursor.PutData(window->GetTransaction(false), data, field, nullptr, false)
                                   : Error(Error::kWindowMissing);
        // Without a file this is not reached and `result` keeps the value its creator gave it.
        if (result) *result = error.GetNumber();
    }
    // This has to come last: a thread that sees the counter fall may read `result` at once and
    // then release both. It also runs when the write failed or the window was gone, or a thread
    // waiting for zero would never go on.
    if (pending) pending->fetch_sub(1);
}

}  // namespace Zelto
