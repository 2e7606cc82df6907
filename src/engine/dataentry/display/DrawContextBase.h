#pragma once

#include "engine/dataentry/display/DrawParams.h"
#include "engine/layout/LayoutPartListIter.h"

namespace Zelto {

class DBCursor;
class DBFileUser;

/// Why a file's records are being read.
enum class DrawingMode : uint32_t { kNotDrawing = 0, kPrinting = 1, kScreen = 2, kScreenInTransaction = 3 };

DrawingMode GetDrawingMode(const DBFileUser& file);

/// Keeps a file in the drawing mode that suits the flags, for a scope.
class ScopedDrawingMode {
public:
    ScopedDrawingMode(const DBFileUser& file, DrawParams params);
    ScopedDrawingMode(const ScopedDrawingMode&) = delete;
    ScopedDrawingMode& operator=(const ScopedDrawingMode&) = delete;
    ~ScopedDrawingMode() { mMode = mSaved; }

private:
    DrawingMode& mMode;
    const DrawingMode mSaved;
};

/// One drawing of a window's records; the host's contexts derive from it. While it lasts, the layout's objects report
/// no changes. The window and the cursor must outlive it.
class DrawContextBase {
public:
    DrawContextBase(uint32_t flags, TFWindowModel& window, const DBCursor& cursor);
    virtual ~DrawContextBase();

    virtual bool HasPrintJob() const { return false; }
    virtual int32_t GetDisplayPageNumber() const { return 0; }
    virtual int64_t GetPrintRecNumber() const { return 0; }

    DrawParams GetDrawParams() const { return mParams; }
    TFWindowModel& GetWindow() const { return mWindow; }
    const DBCursor& GetCursor() const { return mCursor; }
    const LayoutPartListIter& GetPartList() const { return mParts; }

private:
    DrawParams mParams;
    TFWindowModel& mWindow;
    const DBCursor& mCursor;
    LayoutPartListIter mParts;
    const ScopedDrawingMode mDrawingMode;
    const bool mAllowedNotifications;
};

}  // namespace Zelto
