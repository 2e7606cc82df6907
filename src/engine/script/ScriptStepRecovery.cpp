// The repair of a step whose keys are damaged.

#include <algorithm>

#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StoredKeys.h"
#include "strings/logs.h"

namespace Zelto {
namespace {

constexpr int16_t kCustomDialogInputs = 3;

bool HoldsSerialKeys(BlobProxy field) {
    if (field.size() != DBFieldSpec::kStoredSize) return false;
    return IsStoredSerialKey({field.data(), kKeySlotSize}) &&
           IsStoredSerialKey({field.data() + kKeySlotSize, kKeySlotSize});
}

bool IsOneOf(StepId id, std::initializer_list<StepId> ids) { return std::ranges::find(ids, id) != ids.end(); }

}  // namespace

bool ScriptStep::DoRecover(Task& /*task*/, RecoverInfo& info, DBCatalogItemList& list) {
    bool changed = false;
    const auto report = [&] {
        info.logger.Log(StringId::kRecoveryStepRepaired, Error::kRecoveryRepairedStep, GetName());
        changed = true;
    };
    const auto dropReference = [&](StepFlags flags) {
        SetReferenceKey(KUnknown);
        SetFlag(flags, false);
        report();
    };
    const BlobProxy reference(mReference.data(), mReference.size());

    // Bytes that were no key have been read as KUnknown.
    if (!mKey.empty() && !mKey.IsRealSerialKey()) {
        ClearDataKey();
        report();
    }

    if (Id() == StepId::kShowCustomDialog) {
        // Its inputs stay inputs when repaired: the first one, the inline reference, keeps its flag.
        if (Has(StepFlag::kField) && !HoldsSerialKeys(reference)) {
            SetFieldSpec(DBFieldSpec());
            report();
        }
        for (int16_t slot = 1; slot < kCustomDialogInputs; ++slot) {
            ByteBuffer field;
            if (!GetDataNode(list).Get(HBInt16Key(slot) + KName, field) || HoldsSerialKeys(field)) continue;
            SetFieldSpec(list, DBFieldSpec(), slot);
            report();
        }
    }
    if (Has(StepFlag::kField) && !HoldsSerialKeys(reference)) {
        SetFieldSpec(DBFieldSpec());
        dropReference(StepFlag::kField);
    }

    // The media player's steps use all the remaining key flags as options, and some other steps use one of them.
    if (IsOneOf(Id(), {StepId::kAVPlayerPlay, StepId::kAVPlayerSetOptions})) return changed;

    if (Has(StepFlag::kScript)) {
        if (const HBAbstractKey file = GetFileReferenceKey(list); !file.empty() && !file.IsValidSerialKey()) {
            SetFileReferenceKey(list, KUnknown);
            dropReference(StepFlag::kFileReference | StepFlag::kScript);
        }
        if (!IsStoredSerialKey(reference)) dropReference(StepFlag::kScript);
    }
    if (Has(StepFlag::kFileReference) && !GetFileReferenceKey(list).IsValidSerialKey() &&
        !IsOneOf(Id(),
                 {StepId::kLLMBulkEmbedding, StepId::kLLMSemanticSearch, StepId::kInsertImageCaptionInFoundSet})) {
        SetFileReferenceKey(list, KUnknown);
        SetFlag(StepFlag::kFileReference, false);
        report();
    }
    if (Has(StepFlag::kLayout) && Id() != StepId::kConfigureLocalNotification && !GetReferenceKey().empty() &&
        !IsStoredSerialKey(reference)) {
        dropReference(StepFlag::kLayout);
    }
    return changed;
}

}  // namespace Zelto
