#include "engine/layout/triggers/ScriptTrigger.h"

#include <algorithm>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "strings/layouts.h"

namespace Zelto {
namespace {

using namespace TriggerEvent;

constexpr size_t kMaxExtraData = 999;

enum class Timing {
    kAfter,
    kBefore,
    kBeforeWithoutVeto,
};

struct EventInfo {
    int event;
    Timing timing;
    ResourceId name;
    ResourceId description;
};

constexpr EventInfo kUnknownEvent{kNone, Timing::kBeforeWithoutVeto, StringId::kUnknownLayoutItem,
                                  StringId::kTriggerNoHelp};

constexpr EventInfo kEvents[] = {
    {kOnObjectEnter, Timing::kAfter, StringId::kOnObjectEnterName, StringId::kOnObjectEnterHelp},
    {kOnObjectExit, Timing::kBefore, StringId::kOnObjectExitName, StringId::kOnObjectExitHelp},
    {kOnObjectModify, Timing::kAfter, StringId::kOnObjectModifyName, StringId::kOnObjectModifyHelp},
    {kOnObjectSave, Timing::kBefore, StringId::kOnObjectSaveName, StringId::kOnObjectSaveHelp},
    {kOnObjectKeystroke, Timing::kBefore, StringId::kOnObjectKeystrokeName, StringId::kOnObjectKeystrokeHelp},
    {kOnObjectValidate, Timing::kBefore, StringId::kOnObjectValidateName, StringId::kOnObjectValidateHelp},
    {kOnPanelSwitch, Timing::kBefore, StringId::kOnPanelSwitchName, StringId::kOnPanelSwitchHelp},
    {kOnObjectAVPlayerChange, Timing::kAfter, StringId::kOnObjectAVPlayerChangeName,
     StringId::kOnObjectAVPlayerChangeHelp},
    {kOnLayoutLoad, Timing::kAfter, StringId::kOnLayoutLoadName, StringId::kOnLayoutLoadHelp},
    {kOnLayoutKeystroke, Timing::kBefore, StringId::kOnLayoutKeystrokeName, StringId::kOnLayoutKeystrokeHelp},
    {kOnRecordLoad, Timing::kAfter, StringId::kOnRecordLoadName, StringId::kOnRecordLoadHelp},
    {kOnRecordCommit, Timing::kBefore, StringId::kOnRecordCommitName, StringId::kOnRecordCommitHelp},
    {kOnRecordRevert, Timing::kBefore, StringId::kOnRecordRevertName, StringId::kOnRecordRevertHelp},
    {kOnModeEnter, Timing::kAfter, StringId::kOnModeEnterName, StringId::kOnModeEnterHelp},
    {kOnModeExit, Timing::kBefore, StringId::kOnModeExitName, StringId::kOnModeExitHelp},
    {kLegacyOnViewChange, Timing::kAfter, StringId::kOnViewChangeName, StringId::kOnViewChangeHelp},
    {kOnLayoutExit, Timing::kBefore, StringId::kOnLayoutExitName, StringId::kOnLayoutExitHelp},
    {kOnViewChange, Timing::kAfter, StringId::kOnViewChangeName, StringId::kOnViewChangeHelp},
    {kOnLayoutSizeChange, Timing::kAfter, StringId::kOnLayoutSizeChangeName, StringId::kOnLayoutSizeChangeHelp},
    {kOnLayoutGestureTap, Timing::kBefore, StringId::kOnLayoutGestureTapName, StringId::kOnLayoutGestureTapHelp},
    {kOnExternalCommandReceived, Timing::kBeforeWithoutVeto, StringId::kOnExternalCommandReceivedName,
     StringId::kOnExternalCommandReceivedHelp},
    {kOnFirstWindowOpen, Timing::kAfter, StringId::kOnFirstWindowOpenName, StringId::kOnFirstWindowOpenHelp},
    {kOnLastWindowClose, Timing::kBefore, StringId::kOnLastWindowCloseName, StringId::kOnLastWindowCloseHelp},
    {kOnTimer, Timing::kAfter, StringId::kOnTimerName, StringId::kTriggerNoHelp},
    {kOnWindowOpen, Timing::kAfter, StringId::kOnWindowOpenName, StringId::kOnWindowOpenHelp},
    {kOnWindowClose, Timing::kBefore, StringId::kOnWindowCloseName, StringId::kOnWindowCloseHelp},
    {kOnFileAVPlayerChange, Timing::kAfter, StringId::kOnFileAVPlayerChangeName, StringId::kOnFileAVPlayerChangeHelp},
    {kOnCallback, Timing::kAfter, StringId::kOnCallbackName, StringId::kTriggerNoHelp},
    {kOnWindowTransaction, Timing::kAfter, StringId::kOnWindowTransactionName, StringId::kOnWindowTransactionHelp},
};

const EventInfo& Describe(int event) {
    const auto found = std::ranges::find(kEvents, event, &EventInfo::event);
    return found != std::end(kEvents) ? *found : kUnknownEvent;
}

}  // namespace

ScriptTrigger::ScriptTrigger(uint16_t event) : mEvent(event) {
    if (event == kOnModeEnter || event == kOnModeExit) mFlags = kAllModes;
}

ScriptTrigger::ScriptTrigger(const ScriptTrigger& other) : mEvent(other.mEvent) { *this = other; }

ScriptTrigger& ScriptTrigger::operator=(const ScriptTrigger& other) {
    if (this == &other) return *this;
    mEvent = other.mEvent;
    mScript = other.mScript;
    mFileReference = other.mFileReference;
    mParamFormula = nullptr;
    mParamText = other.mParamText ? std::make_unique<Text>(*other.mParamText) : nullptr;
    mFlags = other.mFlags;
    mExtraWord = other.mExtraWord;
    mExtraData = other.mExtraData;
    return *this;
}

ScriptTrigger::~ScriptTrigger() = default;

std::unique_ptr<ScriptTrigger> ScriptTrigger::Create(uint16_t event, const HBAbstractKey& script, uint32_t extraWord) {
    auto trigger = std::make_unique<ScriptTrigger>(event);
    trigger->mScript = script;
    trigger->mExtraWord = extraWord;
    return trigger;
}

bool ScriptTrigger::SetExtraData(std::vector<uint8_t> data) {
    if (data.size() > kMaxExtraData) return false;
    mExtraData = std::move(data);
    return true;
}

DBCalcFormula* ScriptTrigger::GetParamFormula() const { return mParamFormula.get(); }

void ScriptTrigger::SetParamText(const Text& text) {
    if (!mParamText) mParamText = std::make_unique<Text>();
    if (mParamText.get() != &text) *mParamText = text;
}

void ScriptTrigger::AdoptText(std::unique_ptr<Text> text) { mParamText = std::move(text); }

bool ScriptTrigger::Read(const HBPosition& position, const DBFileUser& file, const Locale& locale, bool withText) {
    HBCharIStream in(position, KValue);
    if (!in) return false;
    in >> mEvent >> mScript >> mFileReference >> mFlags >> mExtraWord;
    if (mEvent == kLegacyOnViewChange) mEvent = kOnViewChange;
    const BlobProxy extra = in.ReadBytes(in.Read<uint16_t>());
    if (!in || !SetExtraData({extra.begin(), extra.end()})) return false;

    mParamFormula = DBCalcFormula::Get(file, position, KParameter);
    if (withText) {
        Text text;
        HBAbstractKey context;
        DBCalcFormula::Get(position, KParameter, text, context, file.GetTableAliasCatalog(), locale);
        SetParamText(text);
    }
    return true;
}

bool ScriptTrigger::Write(HBPosition& position, const DBFileUser& file, const Locale& locale) const {
    HBCharOStream out(position, KValue);
    out << mEvent << mScript << mFileReference << mFlags << mExtraWord << static_cast<uint16_t>(mExtraData.size());
    out.WriteBytes(mExtraData.data(), mExtraData.size());
    if (mParamText) {
        DBCalcFormula::Set(position, KParameter, *mParamText, KUnknown, file.GetTableAliasCatalog(), locale,
                           DBCalcOption::kAnyResult);
    }
    return out.Close().IsOK();
}

bool ScriptTrigger::IsDelayedTrigger(int event) { return Describe(event).timing == Timing::kAfter; }

unistring ScriptTrigger::GetEventNameStr(int event) { return Localized(Describe(event).name); }

unistring ScriptTrigger::GetEventDescriptionStr(int event) { return Localized(Describe(event).description); }

unistring ScriptTrigger::GetResultDescriptionStr(int event) {
    return Localized(Describe(event).timing == Timing::kBefore ? StringId::kTriggerResultCancels
                                                               : StringId::kTriggerResultIgnored);
}

}  // namespace Zelto
