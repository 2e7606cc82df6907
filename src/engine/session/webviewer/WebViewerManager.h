#pragma once

#include "engine/session/WindowTypes.h"
#include "engine/session/webviewer/WebViewerRow.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

namespace Zelto {

class TFWindowModel;

/// Owns the live web viewers of one window, by row and by layout object, and bounds their number. While the window is
/// in find mode, a record id is that of a find request.
class WebViewerManager {
public:
    /// How many viewers stay alive beyond one for each row that is in use.
    static constexpr size_t kSpareViewers = 25;

    explicit WebViewerManager(TFWindowModel& window) : mWindow(window) {}
    ~WebViewerManager();

    /// Null for none. Both make the row the most recently used, and mark it as in use.
    WebViewerBase* GetInstance(uint64_t recordId, const LayoutObject* object);
    void SetInstance(uint64_t recordId, const LayoutObject* object, std::unique_ptr<WebViewerBase> viewer);
    /// A row that goes out of use stops its media.
    void MarkRowInUse(uint64_t recordId, bool inUse);
    size_t GetRowsInUse() const;
    bool RowIsCurrentInWindow(const WebViewerRow& row) const;

    /// Deletes the least recently used rows that pass the bound, but never the current one.
    void FlushUnusedInstances();
    /// Null stands for all rows.
    void DeleteInstances(const uint64_t* recordId);
    void RemoveFindRequestRows();
    void OnModeChange(UserMode previousMode);
    void OnLayoutChange() { DeleteInstances(nullptr); }

    void ForceRefresh();
    void ResetWebContainerInstances();
    /// Null stands for all rows, and for all types.
    void SetNeedSourceLevel(const HBAbstractKey* record, WV_NeedSourceLevel level, bool notify, const QuadChar* type);

private:
    /// From the most recently used.
    using WebViewerCacheList = std::list<WebViewerRow>;

    int64_t GetRowId(uint64_t recordId) const;
    WebViewerCacheList::iterator FindRow(uint64_t recordId);
    WebViewerRow& Use(WebViewerCacheList::iterator row);
    void DeleteRows(const std::function<bool(const WebViewerRow&)>& isDoomed);

    TFWindowModel& mWindow;
    WebViewerCacheList mRows;
};

}  // namespace Zelto
