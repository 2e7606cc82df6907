/*
 * Builds the editor's text for a step by letting a ParameterListFactory list the step's parameters
 * and joining their labels and values. GetStepString takes a factory from a shared pool, or makes
 * one when the pool is empty, generates and reads the parameters, clears them and puts the factory
 * back. A factory in use is out of the queue, so threads share the pool but not a factory. The
 * pool itself is a wrapper around moodycamel's concurrent queue that can own its items.
 */
#include "engine/script/text/lists/ScriptStepParameterStringBuilder.h"

#include <concurrentqueue/blockingconcurrentqueue.h>

#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/text/lists/LockFreeQueue.h"
#include "engine/script/text/lists/ParameterListFactory.h"
#include "engine/script/text/parameters/DialogParameter.h"
#include "strings/step_labels.h"

namespace Zelto {

// The pool

template <class T>
struct LockFreeQueue<T>::Queue {
    explicit Queue(size_t capacity) : items(capacity) {}
    moodycamel::BlockingConcurrentQueue<T*> items;
};

template <class T>
LockFreeQueue<T>::LockFreeQueue(size_t capacity, bool ownsItems) : mQueue(new Queue(capacity)), mOwnsItems(ownsItems) {}

template <class T>
LockFreeQueue<T>::~LockFreeQueue() {
    // Not through the virtual drain: a subclass is gone by now.
    while (T* item = LockFreeQueue::AtomicDequeue()) {
        if (mOwnsItems) delete item;
    }
    delete mQueue;
}

template <class T>
bool LockFreeQueue<T>::AtomicEnqueue(T* item) {
    return mQueue->items.enqueue(item);
}

template <class T>
T* LockFreeQueue<T>::AtomicDequeue() {
    T* item = nullptr;
    // Does not wait: null means that no item was found, and the drain loops end on it.
    return mQueue->items.try_dequeue(item) ? item : nullptr;
}

template <class T>
void LockFreeQueue<T>::AtomicDeleteAll() {
    try {
        while (T* item = AtomicDequeue()) {
            if (mOwnsItems) delete item;
        }
    } catch (...) {
        // Draining is best effort: what could not be taken out stays in the pool.
    }
}

template <class T>
long LockFreeQueue<T>::GetCount() const {
    // The size is an estimate while other threads add or take items, so it must not decide whether
    // a dequeue will succeed.
    const auto count = static_cast<long>(mQueue->items.size_approx());
    return count > 0 ? count : 0;
}

template <class T>
void LockFreeQueue<T>::AtomicBulkEnqueue(T* first, int count) {
    for (int i = 0; i < count; ++i) AtomicEnqueue(first + i);
}

// The member definitions are in this source file, so a pool of another item type needs its own
// instantiation here.
template class LockFreeQueue<ParameterListFactory>;

namespace {

/// The factories of the editor line, which is built for every step shown, and on any thread.
LockFreeQueue<ParameterListFactory>& FactoryPool() {
    // Made on first use, which C++ guards against concurrent callers. 192 is the room reserved at
    // the start, not a limit: enqueue can allocate more.
    static LockFreeQueue<ParameterListFactory> pool(192, true);
    return pool;
}

// Hidden wins over kAlways, and kAlways wins over an empty value. Other parameters need a value
// that is neither empty nor the blank placeholder.
bool IsShown(ScriptStepParameter& parameter, const unistring& value) {
    if (parameter.IsHidden()) return false;
    if (parameter.GetImportance() == ScriptStepParameter::ParameterImportance::kAlways) return true;
    return !value.empty() && !Unicode::CaseInsensitiveEqual(value, ScriptStepParameter::kBlankValue);
}

/// A dialog whose flag says that the step lacks its value is left out of every form of the line.
bool IsSkipped(ScriptStepParameter& parameter, const ScriptStep& step) {
    const auto* dialog = dynamic_cast<const DialogParameter*>(&parameter);
    return dialog && dialog->GetFlag() != 0 && !step.Has(dialog->GetFlag());
}

}  // namespace

// The line

unistring ScriptStepParameterStringBuilder::GetStepString(const ScriptStep* step, const DBCatalogItemList* list,
                                                          int mode, bool valuesOnly) {
    unistring line;
    if (!step) return line;
    if (valuesOnly && step->Id() == StepId::kComment && !step->HasDataKey()) return line;

    // Building may store the defaults that the step lacks.
    auto* editable = const_cast<ScriptStep*>(step);
    auto* items = const_cast<DBCatalogItemList*>(list);
    ParameterListFactory* factory = FactoryPool().AtomicDequeue();
    if (factory) {
        // A pooled factory last served another step, so it has to be pointed at this one before it
        // generates anything.
        factory->Reset(editable, items, mode);
    } else {
        factory = new ParameterListFactory(editable, items, mode);
    }
    factory->GenerateParameters();

    const auto& parameters = factory->GetParameters();
    if (parameters.empty()) {
        delete factory;
        return step->GetName();
    }
    if (!valuesOnly) {
        line = step->GetName();
        line += u" [";
    }
    bool shownBefore = false;
    for (const auto& parameter : parameters) {
        unistring piece = parameter->GetLabel();
        piece.CleanupString(unistring::Cleanup::kMnemonics);
        if (!piece.empty()) piece += u": ";
        const unistring value = parameter->GetDisplayValue();
        piece += value;
        // With valuesOnly the IsShown test is bypassed, but IsSkipped still applies.
        if (IsSkipped(*parameter, *step) || !(valuesOnly || IsShown(*parameter, value))) continue;
        // The separator precedes every shown piece but the first, so a skipped parameter leaves no
        // stray one. "Go [" grows to "Go [ A: 1", then "Go [ A: 1 ; 2", and is closed with " ]".
        if (shownBefore) line += u" ;";
        line += u' ';
        line += piece;
        if (!parameter->IsCompatible()) {
            line += u' ';
            line += Localized(StringId::kStepIncompatible);
        }
        shownBefore = true;
    }
    // Has to follow the loop, since `parameters` refers to the factory's own list. Once enqueued,
    // the factory may belong to another thread and must not be touched; if enqueueing fails, it is
    // still ours to delete.
    factory->ClearParameters();
    if (!FactoryPool().AtomicEnqueue(factory)) delete factory;
    if (!valuesOnly) line += u" ]";
    return line;
}

}  // namespace Zelto
