/*
 * Holds the viewers of one row in a map by layout object key and passes requests on to them.
 * Lookup, replacement and removal work on a single object, while the other operations loop over
 * the map and may pick viewers by type or attribute. The row owns its viewers, so a pointer from
 * GetInstance lasts only until that viewer is replaced or deleted.
 */
#include "engine/session/webviewer/WebViewerRow.h"

#include "engine/layout/objects/LayoutObject.h"
#include "engine/session/webviewer/WebViewerBase.h"

namespace Zelto {

WebViewerRow::WebViewerRow(int64_t rowId) : mRowId(rowId) {}

WebViewerRow::~WebViewerRow() { DeleteAllInstances(); }

WebViewerBase* WebViewerRow::GetInstance(const LayoutObject* object) const {
    const auto found = object ? mViewers.find(object->GetKey()) : mViewers.end();
    return found == mViewers.end() ? nullptr : found->second.get();
}

void WebViewerRow::SetInstance(const LayoutObject* object, std::unique_ptr<WebViewerBase> viewer) {
    // The old viewer is gone before the new one enters the map. A null viewer therefore just
    // removes the old one.
    DeleteInstance(object);
    if (object && viewer) mViewers[object->GetKey()] = std::move(viewer);
}

// A viewer leaves the map before it is destroyed, because its view may then call back.

void WebViewerRow::DeleteInstance(const LayoutObject* object) {
    // The extracted node is destroyed at the end of this statement, and the viewer with it.
    if (object) mViewers.extract(object->GetKey());
}

void WebViewerRow::DeleteAllInstances() { std::exchange(mViewers, {}).clear(); }

void WebViewerRow::InvalidateAllInstances() {
    for (const auto& [key, viewer] : mViewers) viewer->Invalidate();
}

void WebViewerRow::ResetAllInstances() {
    for (const auto& [key, viewer] : mViewers) viewer->Reset();
}

void WebViewerRow::ForceRefresh() {
    // This loads nothing yet: the flag makes the viewer's next SetSource load even an unchanged
    // source.
    for (const auto& [key, viewer] : mViewers) viewer->SetForceRefresh(true);
}

void WebViewerRow::SetNeedSourceLevel(WV_NeedSourceLevel level, bool notify, const QuadChar* type) {
    for (const auto& [key, viewer] : mViewers) {
        if (!type || viewer->GetObjID() == *type) viewer->SetNeedSourceLevel(level, notify);
    }
}

void WebViewerRow::FlushAutoPlayInstances(bool keep) {
    for (const auto& [key, viewer] : mViewers) {
        if (!viewer->IsAttributeOn(WebViewerBase::kAutoPlay)) continue;
        if (keep) {
            viewer->SetIsChanged(true);
            viewer->ForceRefresh();
        } else {
            viewer->Reset();
        }
    }
}

void WebViewerRow::ResetAllWebContainerInstances() {
    for (const auto& [key, viewer] : mViewers) {
        // The base version does nothing, so this takes effect only in a view that overrides it.
        if (viewer->IsAttributeOn(WebViewerBase::kShowsContainer)) viewer->StopPlayingIfNeeded();
    }
}

}  // namespace Zelto
