// The step's record: its fields, its name and its stored forms.

#include "engine/script/ScriptStep.h"

#include <algorithm>
#include <cstdlib>

#include "basekit/process/Debug.h"
#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/impexp/spec/TFTranslationProfile.h"
#include "engine/script/StoredKeys.h"
#include "strings/common.h"
#include "strings/scripts.h"

namespace Zelto {
namespace {

/// The variants of an entry of the step string table.
enum StepText { kName = 1, kCategory = 2, kDescription = 3 };

/// A disabled step is stored with its id negated; its texts are those of the id's magnitude.
int Magnitude(StepId id) { return std::abs(static_cast<int>(id)); }

// The number goes to the string table as it is. GetName first rejects numbers from kStepIdCount
// up.
const unistring& GetStepText(int number, StepText text) {
    return DBResource::GetResourceString(StringTable::kScriptSteps, number, text);
}

unistring GetPlugInStepName(QuadChar plugInID, int16_t stepNumber) {
    DBPlugIn::ScriptStepInfo info;
    // An empty name is the sign that the plug-in step could not be named. The fallback text then
    // carries the plug-in's id and the step number, so that the line still identifies the step.
    DBPlugIn::GetRegisterScriptStep(plugInID, stepNumber, info);
    if (!info.name.empty()) return info.name;
    return Unicode::ParamText(Localized(StringId::kMissingPlugInStep), Localized(StringId::kMissingPlugIn),
                              plugInID.GetQuadAsText(), unistring::NumToString(stepNumber));
}

}  // namespace

// Takes the id as an enabled step has it, and puts the present sign back: a step stored as -70
// that is given 71 becomes -71.
void ScriptStep::SetId(StepId id) {
    const auto magnitude = static_cast<int16_t>(id);
    SetSignedID(IsStepEnabled() ? magnitude : static_cast<int16_t>(-magnitude));
}

void ScriptStep::SetSignedID(int16_t id) {
    mSignedId = id;
    MarkChanged();
}

// The sign alone holds the state: disabling 70 stores -70, and enabling it again gives 70. Id 0
// has no negative form, so it always counts as enabled. The step is marked changed even if the
// state was already right.
void ScriptStep::SetStepEnabled(bool enabled) {
    SetSignedID(enabled == IsStepEnabled() ? mSignedId : static_cast<int16_t>(-mSignedId));
}

bool ScriptStep::IsStepIDObsolete(StepId id) {
    switch (id) {
        case StepId::kApplySchemaXML:
        case StepId::kAskFindOrRefind:
        case StepId::kShowQuickFind:
        case StepId::kLegacyFieldCommand:
        case StepId::kInsertMovie:
        case StepId::kRetired78:
        case StepId::kOpenManageRelationships:
        case StepId::kOpenAbout:
        case StepId::kSetAllowedOrientations:
        case StepId::kLegacyFileCommand:
        case StepId::kRetired204: return true;
        // These two ids are obsolete only while their debug bit is off, so the answer can differ
        // between processes.
        case StepId::kExecuteURL: return !gDebugger.HasBit(Debug::kEnableStep224);
        case StepId::kValidateScript: return !gDebugger.HasBit(Debug::kEnableStep239);
        default: return false;
    }
}

bool ScriptStep::IsStepObsolete(const DBCatalogItemList& list) const {
    if (Id() != StepId::kImportRecords && Id() != StepId::kExportRecords) return IsStepIDObsolete(Id());
    // For imports and exports the file type in the stored profile decides, not the id, so the list
    // that holds the step's data is needed.
    return TFTranslationData::IsObsolete(TFTranslationProfile::GetFileType(GetDataNode(list), KProfile));
}

bool ScriptStep::IsStepScriptFlow() const {
    switch (Id()) {
        case StepId::kPerformScript:
        case StepId::kPauseResumeScript:
        case StepId::kIf:
        case StepId::kElse:
        case StepId::kEndIf:
        case StepId::kLoop:
        case StepId::kExitLoopIf:
        case StepId::kEndLoop:
        case StepId::kAllowUserAbort:
        case StepId::kSetErrorCapture:
        case StepId::kHaltScript:
        case StepId::kExitScript:
        case StepId::kElseIf:
        case StepId::kPerformScriptOnServer:
        case StepId::kOpenTransaction:
        case StepId::kCommitTransaction:
        case StepId::kAbortTransaction:
        case StepId::kPerformScriptOnServerWithCallback:
        case StepId::kSetTransactionAbort: return true;
        default: return false;
    }
}

void ScriptStep::SetExternalID(int16_t id) {
    // exchange returns the old value, so setting the same id again does not mark the step changed.
    if (std::exchange(mExternalId, id) != id) MarkChanged();
}

void ScriptStep::SetDocPrintType(uint16_t type) {
    mExternalId = static_cast<int16_t>(type);
    MarkChanged();
}

void ScriptStep::SetPlugInID(QuadChar id) {
    if (std::exchange(mPlugInId, id) != id) MarkChanged();
}

// Works on the given bits alone: flags 6 with bit 2 cleared become 4. It goes through SetFlags,
// which marks the step changed even when no bit differs.
void ScriptStep::SetFlag(StepFlags bits, bool on) { SetFlags(on ? mFlags | bits : mFlags & ~bits); }

void ScriptStep::SetFlags(StepFlags flags) {
    mFlags = flags;
    MarkChanged();
}

// Writes the state directly, so it can also take kChanged away, which MarkChanged only sets.
void ScriptStep::SetStateFlag(StateFlags bits, bool on) { mState = on ? mState | bits : mState & ~bits; }

// The reference bytes, the plug-in id and the state flags stay as they were.
void ScriptStep::Clear() {
    mSignedId = mExternalId = 0;
    mFlags = 0;
    mKey = mPrefixedKey = KNull;
}

void ScriptStep::ClearAll(DBCatalogItemList& list) {
    // Only the stored data goes; the step keeps its key, and new data can lie below it again.
    if (HasDataKey()) list.GetDataPos().PutNode(GetDataKey());
    mReference = {};
    mExternalId = 0;
    SetFlags(0);
    // Comes last, so that flags set by the defaults are not wiped by the reset above.
    InitDefaultValue(list);
}

unistring ScriptStep::GetName(StepId signedId, bool asStep, QuadChar plugInID, int16_t externalID) {
    const int number = Magnitude(signedId);
    // The bound is checked before any table lookup, on the magnitude, so that a disabled step
    // passes the same test.
    if (number >= kStepIdCount) return Localized(StringId::kMissingItem);
    const auto id = static_cast<StepId>(number);
    if (id == StepId::kNone && !asStep) return Localized(StringId::kDoNothingAction);
    if (id == StepId::kPauseResumeScript && !asStep) return Localized(StringId::kResumeScriptAction);
    if (id == StepId::kPlugIn && !plugInID.IsEmpty()) return GetPlugInStepName(plugInID, externalID);

    // Falls back from the name to the description, and then to the missing-item text with the
    // number, such as "[78]" at its end. The result is therefore never blank for want of table
    // texts.
    unistring name = id == StepId::kNone ? unistring() : GetStepText(number, kName);
    if (name.empty()) name = GetStepText(number, kDescription);
    if (name.empty()) name = Localized(StringId::kMissingItem) + u" [" + unistring::NumToString(number) + u"]";
    return name;
}

const unistring& ScriptStep::GetDescription(StepId id) { return GetStepText(Magnitude(id), kDescription); }

const unistring& ScriptStep::GetCategory(StepId id) { return GetStepText(Magnitude(id), kCategory); }

const HBAbstractKey& ScriptStep::MakeDataKey(DBCatalogItemList& list) {
    // Without a data key both members are empty, so the new key in mKey is also the one that
    // GetDataKey returns.
    if (!HasDataKey()) list.MakeDataKey(mKey);
    return GetDataKey();
}

void ScriptStep::SetDataKey(const HBAbstractKey& key) {
    mKey = key;
    // The prefixed key was built from the old key and would otherwise still win in GetDataKey.
    mPrefixedKey = KNull;
    MarkChanged();
}

// Joins the prefix to the key of this moment, so the key must be set first. A step without a key
// gets no prefixed key, and one made later has no prefix until this is called again.
void ScriptStep::SetDataKeyPrefix(const HBAbstractKey& prefix) {
    mPrefixedKey = prefix.empty() || mKey.empty() ? KNull : prefix + mKey;
}

void ScriptStep::SetReferenceKey(const HBAbstractKey& key) {
    // Only the key's own slot is written: the bytes behind it keep what they held.
    key.ToStored(std::span(mReference).first(std::clamp(key.size() + 1, kKeySlotSize, mReference.size())));
}

void ScriptStep::SetLayoutKey(const HBAbstractKey& key) {
    SetReferenceKey(key);
    // SetReferenceKey does not mark the step changed; setting the flag does. Other flags stay as
    // they are.
    SetFlag(StepFlag::kLayout, true);
}

void ScriptStep::SetScriptKey(const HBAbstractKey& key) {
    SetReferenceKey(key);
    SetFlag(StepFlag::kScript, true);
}

DBFieldSpec ScriptStep::GetFieldSpec() const {
    // Without the flag the same bytes may hold a key, so they are not read as a field.
    return Has(StepFlag::kField) ? DBFieldSpec::FromStored(mReference) : DBFieldSpec();
}

void ScriptStep::SetFieldSpec(const DBFieldSpec& field) {
    field.ToStored(mReference);
    SetFlag(StepFlag::kField, true);
}

bool ScriptStep::IsVariable(const DBFieldSpec& field) { return field.IsVariable(); }

bool ScriptStep::Write(SwapOStream& out, DBCatalogItemList& list) {
    // Comes first because it may change the step's stored data, and the key and fields written
    // below must match that.
    StorePlugInID(list);
    std::array<uint8_t, kKeySlotSize> key;
    mKey.ToStored(key);
    // The field order is the format, and Read must follow it: key slot, 14 reference bytes, two
    // 16-bit ids and 32 bits of flags. The key goes out without its prefix.
    out.WriteBytes(key.data(), key.size()).WriteBytes(mReference.data(), mReference.size());
    return (out << mSignedId << mExternalId << mFlags).IsGood();
}

bool ScriptStep::Read(SwapIStream& in, const DBCatalogItemList& list) {
    // A stream that is already bad leaves the step untouched. A failure further on is not reported
    // by the result; the caller has to look at the stream.
    if (!in) return false;
    mKey = HBAbstractKey::FromStored(in.ReadBytes(kKeySlotSize));
    in.ReadBytes(mReference.data(), mReference.size()) >> mSignedId >> mExternalId >> mFlags;
    // Needs the id and the key just read, to tell whether this is a plug-in step and where its
    // data lies.
    LoadPlugInID(list);
    return true;
}

bool ScriptStep::WriteForCustomMenu(SwapOStream& out, DBCatalogItemList& list) {
    StorePlugInID(list);
    // Here the numbers come first and the key goes through the stream operator instead of a fixed
    // slot, so records of this form and of Write cannot be exchanged.
    out << mSignedId << mExternalId << mFlags << mKey;
    return out.WriteBytes(mReference.data(), mReference.size()).IsGood();
}

bool ScriptStep::ReadForCustomMenu(SwapIStream& in, const DBCatalogItemList& list) {
    if (!in) return false;
    in >> mSignedId >> mExternalId >> mFlags >> mKey;
    in.ReadBytes(mReference.data(), mReference.size());
    LoadPlugInID(list);
    return true;
}

// Swaps the bit patterns through unsigned types, so that signs do no harm: 1 becomes 256, and -2
// becomes -257. A second call restores the values; until then Id and the flag tests give no
// meaningful answer.
void ScriptStep::SwapMembers() {
    mSignedId = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(mSignedId)));
    mExternalId = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(mExternalId)));
    mFlags = __builtin_bswap32(mFlags);
}

void ScriptStep::StorePlugInID(DBCatalogItemList& list) {
    if (Id() != StepId::kPlugIn) return;
    ExternalInfo info = GetExternalInfo(list);
    // The whole record is read and only its plug-in id replaced, which keeps the parameter kinds.
    // Nothing is written when the stored id is already the same.
    if (std::exchange(info.plugInID, mPlugInId) != mPlugInId) SetExternalInfo(list, info);
}

void ScriptStep::LoadPlugInID(const DBCatalogItemList& list) {
    // For any other step the member keeps what it held.
    if (Id() == StepId::kPlugIn) mPlugInId = GetExternalInfo(list).plugInID;
}

}  // namespace Zelto
