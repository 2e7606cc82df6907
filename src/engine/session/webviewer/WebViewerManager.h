#pragma once

#include "engine/session/WindowTypes.h"

#include <cstdint>
#include <memory>

namespace Zelto {

class LayoutObject;
class TFWindowModel;
class WebViewerBase;

/// Owns the live web viewers of one window, by row and by layout object.
// TODO(session): the other operations and all bodies
class WebViewerManager {
public:
    explicit WebViewerManager(TFWindowModel& window);
    ~WebViewerManager();

    /// Null for none.
    WebViewerBase* GetInstance(uint64_t recordId, const LayoutObject* object);
    void SetInstance(uint64_t recordId, const LayoutObject* object, std::unique_ptr<WebViewerBase> viewer);
    void MarkRowInUse(uint64_t recordId, bool inUse);
    void RemoveFindRequestRows();
    void OnModeChange(UserMode previousMode);
    void OnLayoutChange();
};

}  // namespace Zelto
