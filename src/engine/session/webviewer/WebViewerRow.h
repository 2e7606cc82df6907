#pragma once

#include "engine/session/webviewer/WebViewerTypes.h"

#include <map>
#include <memory>

namespace Zelto {

class LayoutObject;
class QuadChar;
class WebViewerBase;

/// Owns the live web viewers of one record or find request, by the keys of their layout objects.
class WebViewerRow {
public:
    /// A record's id, or that of a find request negated.
    explicit WebViewerRow(int64_t rowId);
    ~WebViewerRow();

    int64_t GetRowId() const { return mRowId; }
    bool IsInUse() const { return mInUse; }
    void SetInUse(bool inUse) { mInUse = inUse; }

    size_t GetInstanceCount() const { return mViewers.size(); }
    /// Null for none.
    WebViewerBase* GetInstance(const LayoutObject* object) const;
    void SetInstance(const LayoutObject* object, std::unique_ptr<WebViewerBase> viewer);
    void DeleteInstance(const LayoutObject* object);
    void DeleteAllInstances();

    void InvalidateAllInstances();
    void ResetAllInstances();
    void ForceRefresh();
    /// With `type`, only for the viewers of that type.
    void SetNeedSourceLevel(WV_NeedSourceLevel level, bool notify, const QuadChar* type);
    /// The viewers that play media on their own are marked as changed, or without `keep` are reset.
    void FlushAutoPlayInstances(bool keep);
    /// Those that show a container stop playing.
    void ResetAllWebContainerInstances();

private:
    const int64_t mRowId;
    bool mInUse = true;
    std::map<HBAbstractKey, std::unique_ptr<WebViewerBase>> mViewers;
};

}  // namespace Zelto
