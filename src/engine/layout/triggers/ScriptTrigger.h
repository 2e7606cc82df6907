#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/core/RefCountedObj.h"
#include "basekit/text/unistring.h"
#include "datacore/store/Keys.h"
#include "engine/layout/triggers/TriggerEvent.h"

namespace Zelto {

class DBCalcFormula;
class DBFileUser;
class HBPosition;
class Locale;
class Text;

/// Ties an event of a layout or of a layout object to a script and its parameter.
class ScriptTrigger {
public:
    /// The window modes in which a trigger runs.
    enum Flags : uint32_t {
        kBrowseMode = 0x1,
        kFindMode = 0x2,
        kPreviewMode = 0x4,
        kAllModes = kBrowseMode | kFindMode | kPreviewMode,
    };

    /// `event` is a TriggerEvent. The two that tell of a change of mode start with all modes, the others with browse.
    explicit ScriptTrigger(uint16_t event);
    /// A copy has the parameter's text, but no formula until it has been stored and read again.
    ScriptTrigger(const ScriptTrigger& other);
    ScriptTrigger& operator=(const ScriptTrigger& other);
    virtual ~ScriptTrigger();
    static std::unique_ptr<ScriptTrigger> Create(uint16_t event, const HBAbstractKey& script, uint32_t extraWord = 0);

    uint16_t GetEventID() const { return mEvent; }
    const HBAbstractKey& GetScriptKey() const { return mScript; }
    void SetScriptKey(const HBAbstractKey& script) { mScript = script; }
    /// The file reference that leads to the script; KNull for this file.
    const HBAbstractKey& GetFileRefKey() const { return mFileReference; }
    void SetFileRefKey(const HBAbstractKey& fileReference) { mFileReference = fileReference; }
    uint32_t GetFlags() const { return mFlags; }
    void SetFlags(uint32_t flags) { mFlags = flags; }
    bool HasFlag(uint32_t flags) const { return (mFlags & flags) != 0; }
    /// The host's own values, which are stored unchanged.
    uint32_t GetExtraWord() const { return mExtraWord; }
    const std::vector<uint8_t>& GetExtraData() const { return mExtraData; }
    /// False, changing nothing, for more than can be read back.
    bool SetExtraData(std::vector<uint8_t> data);

    /// Null unless the trigger was read and has a parameter.
    DBCalcFormula* GetParamFormula() const;
    /// Null unless it was set, or read with the trigger.
    const Text* GetParamText() const { return mParamText.get(); }
    void SetParamText(const Text& text);
    void AdoptText(std::unique_ptr<Text> text);

    /// `position` is the trigger's own node. False for a missing or damaged record.
    bool Read(const HBPosition& position, const DBFileUser& file, const Locale& locale, bool withText);
    /// A parameter that does not compile is left out, without an error.
    virtual bool Write(HBPosition& position, const DBFileUser& file, const Locale& locale) const;

    /// Whether the script runs after the event, and so cannot cancel it.
    static bool IsDelayedTrigger(int event);
    static unistring GetEventNameStr(int event);
    static unistring GetEventDescriptionStr(int event);
    /// What becomes of the script's result.
    static unistring GetResultDescriptionStr(int event);

private:
    uint16_t mEvent;
    HBAbstractKey mScript;
    HBAbstractKey mFileReference;
    RefCountedObjPtr<DBCalcFormula> mParamFormula;
    std::unique_ptr<Text> mParamText;
    uint32_t mFlags = kBrowseMode;
    uint32_t mExtraWord = 0;
    std::vector<uint8_t> mExtraData;
};

}  // namespace Zelto
