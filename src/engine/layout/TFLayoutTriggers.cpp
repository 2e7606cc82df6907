// The script triggers of a layout as a whole.

#include "engine/layout/TFLayout.h"
#include "engine/layout/triggers/ScriptTriggerCache.h"

namespace Zelto {

bool TFLayout::LoadScriptTriggerCache(bool withText) const {
    // A cache with text serves both kinds of request, but one without text is replaced when text
    // is wanted. Trigger pointers handed out earlier are then no longer valid.
    if (mTriggers && (mTriggers->LoadsText() || !withText)) return true;
    mTriggers.reset();
    HBPosition node;
    if (!GrabLayoutPos(node, false)) return false;
    mTriggers = std::make_unique<ScriptTriggerCache>(withText);
    mTriggers->Read(node, KScriptTriggers, GetFileUser(), GetLocale());
    return true;
}

// Null means either that the event has no trigger or that the triggers could not be loaded. The
// trigger belongs to the cache.
const ScriptTrigger* TFLayout::GetScriptTrigger(uint16_t event, bool withText) const {
    return LoadScriptTriggerCache(withText) ? mTriggers->FindTrigger(event) : nullptr;
}

int TFLayout::GetScriptTriggerIDs(std::vector<uint16_t>& events) const {
    return LoadScriptTriggerCache(true) ? mTriggers->GetScriptTriggerIDs(events) : 0;
}

// Gives the number of triggers, not just yes or no, and does not ask for their text.
size_t TFLayout::HasScriptTrigger() const { return LoadScriptTriggerCache(false) ? mTriggers->size() : 0; }

void TFLayout::SetScriptTrigger(const ScriptTrigger& trigger) {
    // It may be one of the cache that is about to be replaced.
    const ScriptTrigger copy = trigger;
    // The triggers are loaded with text because WriteScriptTriggers stores the whole cache.
    if (!IsOpen() || !LoadScriptTriggerCache(true)) return;
    mTriggers->StoreTrigger(copy);
    WriteScriptTriggers();
}

void TFLayout::RemoveScriptTrigger(uint16_t event) {
    // This lookup also loads the cache with text, so mTriggers is set below.
    if (!GetScriptTrigger(event, true)) return;
    mTriggers->RemoveTrigger(event);
    WriteScriptTriggers();
}

void TFLayout::WriteScriptTriggers() {
    HBPosition node;
    if (!mTriggers || !GrabLayoutPos(node, false)) return;
    mTriggers->Write(node, KScriptTriggers, GetFileUser(), GetLocale());
    SetChanged();
}

}  // namespace Zelto
