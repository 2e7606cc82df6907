/*
 * Records for each file why its records are being read, and sets that mode for the length of a
 * scope. A drawing context holds such a scope and also silences the notifications of the layout's
 * objects, putting both back when it ends. Scopes nest, because each one restores the mode it
 * found.
 */
#include "engine/dataentry/display/DrawContextBase.h"

#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {
namespace {

struct FileDrawingState {
    DrawingMode mode = DrawingMode::kNotDrawing;
};

DrawingMode ChooseMode(DrawParams params) {
    if (params.Has(DrawParams::kPrinting)) return DrawingMode::kPrinting;
    return params.Has(DrawParams::kNoTransaction) ? DrawingMode::kScreen : DrawingMode::kScreenInTransaction;
}

}  // namespace

DrawingMode GetDrawingMode(const DBFileUser& file) { return file.GetPart<FileDrawingState>().mode; }

// `mMode` refers to the file's shared state, so the old value has to be saved before the body
// overwrites it.
ScopedDrawingMode::ScopedDrawingMode(const DBFileUser& file, DrawParams params)
    : mMode(file.GetPart<FileDrawingState>().mode), mSaved(mMode) {
    mMode = ChooseMode(params);
}

DrawContextBase::DrawContextBase(uint32_t flags, TFWindowModel& window, const DBCursor& cursor)
    : mParams(flags),
      mWindow(window),
      mCursor(cursor),
      mParts(window.GetLayout().GetPartList()),
      mDrawingMode(window.GetFileUser(), mParams),
      mAllowedNotifications(window.GetLayout().GetObjectStore().GetAllowNotifications()) {
    // The previous setting was already read in the initializer list, for the destructor to
    // restore.
    window.GetLayout().GetObjectStore().SetAllowNotifications(false);
    if (window.GetLayout().GetLayoutDataAccess() == DBAccessLevel::kNone) mParams.Add(DrawParams::kNoDataAccess);
}

DrawContextBase::~DrawContextBase() {
    mWindow.GetLayout().GetObjectStore(true).SetAllowNotifications(mAllowedNotifications);
}

}  // namespace Zelto
