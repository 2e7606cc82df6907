#pragma once

#include "engine/runtime/SMSession.h"

#include <memory>

namespace Zelto::Test {

/// A host that keeps a file open when its last window closes, and then opens no other window.
class WindowlessSession : public SMSession {
public:
    DBError CloseWindow(TFWindowModel& window, bool) override {
        mRefuseWindows = true;
        return SMSession::CloseWindow(window, false);
    }

protected:
    using SMSession::CreateWindowObject;
    std::unique_ptr<TFWindowModel> CreateWindowObject(TFFileUser& file, const HBAbstractKey& layout,
                                                      const unistring* name, const CoordRect* rect,
                                                      DocWndAdvancedStyle style, TFWindowModel* cardParent) override {
        if (mRefuseWindows) return nullptr;
        return SMSession::CreateWindowObject(file, layout, name, rect, style, cardParent);
    }

private:
    bool mRefuseWindows = false;
};

}  // namespace Zelto::Test
