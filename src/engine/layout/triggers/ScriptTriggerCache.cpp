/*
 * Keeps a set of triggers in memory as a map from event to owned trigger, and moves it to and from
 * one node of the store, which holds a count and a child for each trigger. Reading lets the event
 * found in each record decide its place in the map. Writing builds a complete new node first and
 * puts it over the old one at the end.
 */
#include "engine/layout/triggers/ScriptTriggerCache.h"

#include "basekit/text/Text.h"
#include "datacore/store/HBPosition.h"

namespace Zelto {

void ScriptTriggerCache::Read(const HBPosition& owner, const HBAbstractKey& key, const DBFileUser& file,
                              const Locale& locale) {
    mTriggers.clear();
    uint16_t count = 0;
    // The count is only a gate: when it is missing or 0 the set stays empty, and otherwise the
    // loop goes by the items present.
    if (!owner.GetSwapped(key + KCount, count) || count == 0) return;

    for (HBPosition items = owner.At(key + KItems); items.GetNext();) {
        auto trigger = std::make_unique<ScriptTrigger>(TriggerEvent::kNone);
        if (!trigger->Read(items.At(items.GetKey()), file, locale, mLoadText)) return;
        const auto event = static_cast<int16_t>(trigger->GetEventID());
        mTriggers[event] = std::move(trigger);
    }
}

void ScriptTriggerCache::Write(HBPosition& owner, const HBAbstractKey& key, const DBFileUser& file,
                               const Locale& locale) const {
    // The stored formula of a trigger that was read outlives a text that no longer compiles, as after a field has gone.
    HBTempPosition node;
    node.PutSwapped(KCount, static_cast<uint16_t>(mTriggers.size()));
    for (const auto& [event, trigger] : mTriggers) {
        const HBAbstractKey item = KItems + HBInt16Key(event);
        HBPosition position = node.At(item);
        trigger->Write(position, file, locale);
        const Text* text = trigger->GetParamText();
        // A null text was never loaded, so the old formula is kept; an empty text means no
        // parameter, so nothing is copied. The old node can still be read here because it is
        // replaced only after the loop.
        if (trigger->GetParamFormula() && !position.Exists(KParameter) && (!text || !text->empty())) {
            position.CopyFrom(KParameter, owner, key + item + KParameter);
        }
    }
    owner.CopyFrom(key, node, KNull);
}

ScriptTrigger* ScriptTriggerCache::FindTrigger(uint16_t event) const {
    const auto found = mTriggers.find(static_cast<int16_t>(event));
    return found != mTriggers.end() ? found->second.get() : nullptr;
}

void ScriptTriggerCache::StoreTrigger(const ScriptTrigger& trigger) {
    // Assigning in place keeps pointers that FindTrigger handed out valid.
    if (ScriptTrigger* present = FindTrigger(trigger.GetEventID())) {
        *present = trigger;
    } else {
        mTriggers[static_cast<int16_t>(trigger.GetEventID())] = std::make_unique<ScriptTrigger>(trigger);
    }
}

int ScriptTriggerCache::GetScriptTriggerIDs(std::vector<uint16_t>& events) const {
    for (const auto& [event, trigger] : mTriggers) events.push_back(trigger->GetEventID());
    return static_cast<int>(mTriggers.size());
}

}  // namespace Zelto
