#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/layout/triggers/ScriptTrigger.h"

namespace Zelto {

/// The triggers of one layout or layout object, at most one for each event.
class ScriptTriggerCache {
public:
    /// With `loadText`, Read also gives each trigger the text of its parameter.
    explicit ScriptTriggerCache(bool loadText) : mLoadText(loadText) {}
    virtual ~ScriptTriggerCache() = default;

    bool LoadsText() const { return mLoadText; }
    size_t size() const { return mTriggers.size(); }

    /// Replaces the contents by what lies at `key`, up to the first damaged trigger.
    void Read(const HBPosition& owner, const HBAbstractKey& key, const DBFileUser& file, const Locale& locale);
    /// Replaces all that lies at `key`.
    void Write(HBPosition& owner, const HBAbstractKey& key, const DBFileUser& file, const Locale& locale) const;

    /// Null when there is none. The cache owns it.
    ScriptTrigger* FindTrigger(uint16_t event) const;
    /// Adds a copy, or assigns to the trigger of the same event.
    void StoreTrigger(const ScriptTrigger& trigger);
    void RemoveTrigger(uint16_t event) { mTriggers.erase(static_cast<int16_t>(event)); }
    /// Appends the events in ascending order, and tells how many.
    int GetScriptTriggerIDs(std::vector<uint16_t>& events) const;

private:
    std::map<int16_t, std::unique_ptr<ScriptTrigger>> mTriggers;
    bool mLoadText;
};

}  // namespace Zelto
