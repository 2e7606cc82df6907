// Giving up the active object and getting it back. What was typed waits in the user's temporary tree.

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/store/HBFile.h"
#include "datacore/store/HBPosition.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/session/TFWindowModel.h"
#include "engine/style/vocabulary/State.h"

namespace Zelto {

namespace {

// Saving and restoring both build the path here, so they agree on where the edit waits.
HBAbstractKey EditPath(const HBAbstractKey& key) { return KHibernation + KItems + key; }

}  // namespace

// The order and widths of the values written here must match the reads in RestoreFromHibernation.
// The kind comes first and stands alone when nothing is active.
void ActiveObjectBase::SaveForHibernation(SwapOStream& out) {
    out.Write<uint8_t>(static_cast<uint8_t>(GetKind()));
    if (!IsActive()) return;

    const TFFileUser& file = mWindow.GetFileUser();
    const DBData& data = GetData();
    HBAbstractKey editKey = KUnknown;
    // KUnknown stays in the stream when there is no unsaved edit or no temporary file, and tells
    // the restore to load nothing.
    if (mModified && file.GetTempFile()) {
        editKey = file.GetTempFile()->GetNextTempKey();
        HBPosition root = file.GetTempFilePos();
        // A failed save marks the whole stream as failed, so the loss of the edit does not go
        // unnoticed.
        if (data.Save(root, file, EditPath(editKey), data.GetDataType())) out.SetFailed();
    }
    out << GetObjectKey() << GetRepetition() << GetPortalRow() << data.GetDataType();
    out.Write<uint32_t>(GetTextObj().GetSelectionStart()).Write<uint32_t>(GetTextObj().GetSelectionEnd());
    out << editKey;
}

// Enters the object again, puts the waiting edit back into it, and then sets the selection. An
// empty kind or an unreadable stream ends without an error.
Error ActiveObjectBase::RestoreFromHibernation(bool reenter, SwapIStream& in) {
    const auto kind = static_cast<Kind>(in.Read<uint8_t>());
    if (kind == Kind::kNone) return {};
    const auto key = in.Read<HBAbstractKey>();
    const auto repetition = in.Read<int16_t>();
    const auto row = in.Read<int64_t>();
    const auto type = in.Read<DBDataType>();
    const auto selectionStart = in.Read<int32_t>();
    const auto selectionEnd = in.Read<int32_t>();
    const auto editKey = in.Read<HBAbstractKey>();
    // Tested only after the last read, so the stream stands behind this object's values even when
    // the caller does not want to enter it again.
    if (!in || !reenter) return {};

    const Error error =
        kind == Kind::kRow ? Error() : EnterObject(key, repetition, row, false, nullptr, nullptr, TFStyle::kNormal);
    // If the object cannot be entered, the row is still entered and the object's error is
    // reported. A saved kind of kRow takes the same path with no error.
    if (error || kind == Kind::kRow) {
        int64_t noRow = 0;
        EnterRow(mWindow.GetLayout().GetTableAliasKey(), noRow, true);
        return error;
    }

    if (editKey != KUnknown && !BeginModify(UndoOperations::kTyping)) {
        const TFFileUser& file = mWindow.GetFileUser();
        // The value is loaded inside a BeginModify and EndModify pair, so it counts as an edit of
        // the object and not as its stored value.
        GetData().Load(file, file.GetTempFilePos(), EditPath(editKey), type);
        GetData().Translate(mWindow.GetDataDest(), type);
        EndModify(true);
    }
    // Comes after the edit is loaded, because the saved positions count in the edited text.
    DoSetSelection(selectionStart, selectionEnd);
    return {};
}

}  // namespace Zelto
