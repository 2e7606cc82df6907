/*
 * Keeps the rows of viewers in a list ordered by last use, and drops rows from its far end when
 * there are too many viewers. Lookups go through FindRow and then Use, which moves the row to the
 * front and marks it as in use. Deletions share DeleteRows, which takes a test for the rows to
 * drop. Row ids depend on the window's present mode, so the same number can mean a record or a
 * find request.
 */
#include "engine/session/webviewer/WebViewerManager.h"

#include "datacore/records/cursor/DBCursor.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/webviewer/WebViewerBase.h"

#include <algorithm>

namespace Zelto {

WebViewerManager::~WebViewerManager() { DeleteInstances(nullptr); }

int64_t WebViewerManager::GetRowId(uint64_t recordId) const {
    // The unsigned subtraction wraps, and the cast makes it negative: find request 3 becomes row
    // -3, apart from record 3.
    return static_cast<int64_t>(mWindow.IsInMode(UserMode::kFind) ? 0 - recordId : recordId);
}

WebViewerManager::WebViewerCacheList::iterator WebViewerManager::FindRow(uint64_t recordId) {
    return std::ranges::find(mRows, GetRowId(recordId), &WebViewerRow::GetRowId);
}

WebViewerRow& WebViewerManager::Use(WebViewerCacheList::iterator row) {
    // Splicing moves the node without copying it, so `row` and pointers to the row stay valid.
    mRows.splice(mRows.begin(), mRows, row);
    row->SetInUse(true);
    return *row;
}

WebViewerBase* WebViewerManager::GetInstance(uint64_t recordId, const LayoutObject* object) {
    const auto row = FindRow(recordId);
    // The row counts as used even if it has no viewer for this object.
    return row == mRows.end() ? nullptr : Use(row).GetInstance(object);
}

void WebViewerManager::SetInstance(uint64_t recordId, const LayoutObject* object,
                                   std::unique_ptr<WebViewerBase> viewer) {
    if (!object || !viewer) return;
    auto row = FindRow(recordId);
    if (row == mRows.end()) row = mRows.emplace(mRows.begin(), GetRowId(recordId));
    viewer->SetWVObjKey(object->GetKey());
    Use(row).SetInstance(object, std::move(viewer));
}

void WebViewerManager::MarkRowInUse(uint64_t recordId, bool inUse) {
    const auto row = FindRow(recordId);
    if (row == mRows.end()) return;
    if (inUse) return Use(row).FlushAutoPlayInstances(true);
    // This comes before the flush, because the limit there grows with the number of rows in use.
    row->SetInUse(false);
    row->ResetAllWebContainerInstances();
    row->FlushAutoPlayInstances(false);
    // The flush may delete this very row, so it must not be touched afterwards.
    FlushUnusedInstances();
}

size_t WebViewerManager::GetRowsInUse() const { return std::ranges::count_if(mRows, &WebViewerRow::IsInUse); }

bool WebViewerManager::RowIsCurrentInWindow(const WebViewerRow& row) const {
    return row.GetRowId() == GetRowId(mWindow.GetCursor().GetRecordId());
}

void WebViewerManager::DeleteRows(const std::function<bool(const WebViewerRow&)>& isDoomed) {
    // The rows leave the list before they are destroyed, because their views may then call back.
    WebViewerCacheList doomed;
    for (auto next = mRows.begin(); next != mRows.end();) {
        // `next` advances before the splice, since the iterator of a moved row would go on through
        // `doomed`.
        if (const auto row = next++; isDoomed(*row)) doomed.splice(doomed.end(), mRows, row);
    }
}

void WebViewerManager::FlushUnusedInstances() {
    const size_t limit = GetRowsInUse() + kSpareViewers;
    size_t total = 0;
    DeleteRows([&](const WebViewerRow& row) {
        // This relies on DeleteRows testing each row once, from the front. With 2 rows in use the
        // limit is 27; for rows of 10 viewers the totals run 10, 20, 30, so the third row and
        // those behind it go, except the current one. Rows already doomed stay in the total.
        total += row.GetInstanceCount();
        return total > limit && !RowIsCurrentInWindow(row);
    });
}

void WebViewerManager::DeleteInstances(const uint64_t* recordId) {
    DeleteRows([&](const WebViewerRow& row) { return !recordId || row.GetRowId() == GetRowId(*recordId); });
}

void WebViewerManager::RemoveFindRequestRows() {
    DeleteRows([](const WebViewerRow& row) { return row.GetRowId() < 0; });
}

void WebViewerManager::OnModeChange(UserMode previousMode) {
    // The window must already be in its new mode here, as only the previous one is passed in.
    if (mWindow.IsInMode(UserMode::kLayout) || previousMode == UserMode::kPreview) {
        DeleteInstances(nullptr);
    } else if (previousMode == UserMode::kLayout) {
        ForceRefresh();
    }
}

void WebViewerManager::ForceRefresh() {
    for (WebViewerRow& row : mRows) row.ForceRefresh();
}

void WebViewerManager::ResetWebContainerInstances() {
    for (WebViewerRow& row : mRows) row.ResetAllWebContainerInstances();
}

void WebViewerManager::SetNeedSourceLevel(const HBAbstractKey* record, WV_NeedSourceLevel level, bool notify,
                                          const QuadChar* type) {
    // A view that is told may ask for its viewer at once, which reorders the list.
    std::vector<WebViewerRow*> concerned;
    for (WebViewerRow& row : mRows) {
        if (!record || row.GetRowId() == GetRowId(record->GetSerialKeyValue())) concerned.push_back(&row);
    }
    for (WebViewerRow* row : concerned) row->SetNeedSourceLevel(level, notify, type);
}

}  // namespace Zelto
