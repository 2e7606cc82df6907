#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "basekit/thread/DispatchQueueGroup.h"
#include "datacore/calc/DBData.h"
#include "datacore/llm/RandomForest.h"
#include "datacore/llm/TFLLMTypes.h"

namespace Zelto {

class TFFileUser;

/// The threads on which AI steps do their slow work, side by side, for the whole process.
class ScriptStepDispatchQueueGroup : public DispatchQueueGroup {
public:
    static ScriptStepDispatchQueueGroup& GetInstance();
    /// Hands the item over and returns at once; the item deletes itself when it has run.
    void DoScriptStepAsync(DispatchQueueObject* item) { DispatchTaskAsync(item); }

private:
    ScriptStepDispatchQueueGroup() : DispatchQueueGroup("ScriptStepDispatchQueue", DispQueuePriority::kDefault) {}
};

/// Runs AI work one item at a time, in the order it was queued. Queued only by an application.
class ScriptStepDispatchSerialQueueGroup : public DispatchSerialQueueGroup {
public:
    static ScriptStepDispatchSerialQueueGroup& GetInstance();
    void DoScriptStepAsync(DispatchQueueObject* item) { DispatchTaskAsync(item); }

private:
    ScriptStepDispatchSerialQueueGroup()
        : DispatchSerialQueueGroup("ScriptStepDispatchSerialQueue", DispQueuePriority::kDefault) {}
};

/// A second serial queue of its own, for bulk work, though it bears the same name.
class ScriptStepBulkDispatchSerialQueueGroup : public DispatchSerialQueueGroup {
public:
    static ScriptStepBulkDispatchSerialQueueGroup& GetInstance();
    void DoScriptStepAsync(DispatchQueueObject* item) { DispatchTaskAsync(item); }

private:
    ScriptStepBulkDispatchSerialQueueGroup()
        : DispatchSerialQueueGroup("ScriptStepDispatchSerialQueue", DispQueuePriority::kDefault) {}
};

/// The base of queued AI work: the file and window it answers into, its target and the account. A null file makes
/// the body do nothing. The creator sets `callback` before it queues the item.
class LLMScriptStepDispatchQueueObject : public DispatchQueueObject {
public:
    LLMScriptStepDispatchQueueObject(TFFileUser* file, int windowId, unistring variableName, DBFieldSpec field,
                                     DBRecordCursor cursor, unistring key, unistring endpoint, bool verify,
                                     TFLLM::LLMType type);
    ~LLMScriptStepDispatchQueueObject() override = default;
    void dispatchCallBack() override { delete this; }

    TFFileUser* file;
    int windowId;
    unistring variableName;
    DBFieldSpec field;
    DBRecordCursor cursor;
    unistring key;
    unistring endpoint;
    bool verify;
    TFLLM::LLMType type;
    TFLLM::LLMResultCallback callback = nullptr;
};

/// A model request whose answer reaches its target through the callback; then the window's pending change is
/// committed, unless a portal row is entered there or the record is left open for the layout's access.
class LLMRequestDispatchQueueObject : public LLMScriptStepDispatchQueueObject {
public:
    /// `templateName` must outlive the item.
    LLMRequestDispatchQueueObject(TFFileUser* file, int windowId, unistring variableName, DBFieldSpec field,
                                  DBRecordCursor cursor, unistring key, unistring endpoint, bool verify,
                                  TFLLM::LLMType type, unistring model, unistring parameters, unistring prompt,
                                  unistring schema, int reserved, TFLLM::PromptActionType action,
                                  TFLLM::PromptRangeType range, TFLLM::PromptReturnType returnType, bool stream,
                                  bool performWebScript, short stepId, const unistring& templateName);
    void dispatchCallBack() override;
    void DoLLMRequestAsync();

    unistring model;
    unistring parameters;
    unistring prompt;
    unistring schema;
    int reserved;
    TFLLM::PromptActionType action;
    TFLLM::PromptRangeType range;
    TFLLM::PromptReturnType returnType;
    bool stream;
    bool performWebScript;
    short stepId;
    const unistring& templateName;
};

/// An embedding request whose result reaches its target through the callback; its error is dropped.
class LLMEmbeddingDispatchQueueObject : public LLMScriptStepDispatchQueueObject {
public:
    /// `inputs` must outlive the item.
    LLMEmbeddingDispatchQueueObject(TFFileUser* file, int windowId, unistring variableName, DBFieldSpec field,
                                    DBRecordCursor cursor, unistring key, unistring endpoint, bool verify,
                                    TFLLM::LLMType type, unistring model, const std::vector<unistring>& inputs,
                                    unistring parameters, short stepId);
    void dispatchCallBack() override;
    void DoLLMEmbeddingAsync();

    unistring model;
    const std::vector<unistring>& inputs;
    unistring parameters;
    short stepId;
};

/// A fine-tuning job of a model on an uploaded training file, whose answer reaches its target through the callback; its
/// error is dropped.
class FineTuneLLMDispatchQueueObject : public LLMScriptStepDispatchQueueObject {
public:
    FineTuneLLMDispatchQueueObject(TFFileUser* file, int windowId, unistring variableName, DBFieldSpec field,
                                   DBRecordCursor cursor, unistring key, unistring endpoint, bool verify,
                                   TFLLM::LLMType type, unistring model, unistring parameters, unistring trainingFileId,
                                   unistring suffix);
    void dispatchCallBack() override;
    void DoFineTuneLLMAsync();

    unistring model;
    unistring parameters;
    unistring trainingFileId;
    unistring suffix;  ///< Names the tuned model where it is not empty.
};

/// Fits one tree of a forest on its sample. The tree is shared with the forest, which reads it once the queue has run
/// the item.
class LLMTrainDispatchQueueObject : public LLMScriptStepDispatchQueueObject {
public:
    LLMTrainDispatchQueueObject(TFFileUser* file, int windowId, unistring key, unistring endpoint, bool verify,
                                TFLLM::LLMType type, unistring variableName, DBFieldSpec field, DBRecordCursor cursor,
                                std::shared_ptr<DecisionTree> tree, TrainingRows rows, std::vector<double> labels);
    void dispatchCallBack() override;
    void DoLLMTrainAsync();

    std::shared_ptr<DecisionTree> tree;
    TrainingRows rows;
    std::vector<double> labels;
};

/// Writes a value into a field of a record through a window's transaction, stores the write's error in `result` and
/// then counts `pending` down, also without a file.
class SetFieldDispatchSerialQueueObject : public DispatchQueueObject {
public:
    SetFieldDispatchSerialQueueObject(TFFileUser* file, int windowId, DBFieldSpec field, DBRecordCursor cursor,
                                      DBData data, std::atomic<int32_t>* pending, int32_t* result);
    void dispatchCallBack() override;
    void DoSetFieldAsync();

    TFFileUser* file;
    int windowId;
    DBFieldSpec field;
    DBRecordCursor cursor;
    DBData data;
    std::atomic<int32_t>* pending;
    int32_t* result;
};

}  // namespace Zelto
