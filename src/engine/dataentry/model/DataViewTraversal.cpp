#include "engine/dataentry/model/DataViewTraversal.h"

#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "engine/dataentry/model/ViewComparers.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>
#include <map>

namespace Zelto {

/// The related records that the portals show for one record.
class DataViewTraversal::PortalLines {
public:
    explicit PortalLines(const DBCursor& record) : mRecord(record) {}

    /// From 0, among the portals that have been asked about.
    int64_t GetLastLine() const { return mLastLine; }

    /// The row in which an object has its value on a line; null when it has none there.
    const DBCursor* GetRow(const LayoutObject& object, int64_t line) {
        const PortalLayoutObject* portal = object.GetOwningPortal();
        if (!portal || mRecord.IsRequestCursor() || portal->UseCurrentFoundSet()) return line == 0 ? &mRecord : nullptr;

        const auto [entry, isNew] = mRows.try_emplace(portal);
        DBRecordCursor& rows = entry->second;
        if (isNew) {
            std::shared_ptr<DBRelatedSet> related;
            portal->SetupRelatedSet(related, mRecord);
            rows.SetRelatedSet(related);
        }
        int64_t lastLine = rows.GetRowCount() - portal->GetInitialRow();
        if (!portal->HasPortalFlag(PortalLayoutObject::kPortalFlagVerticalScroll)) {
            lastLine = std::min<int64_t>(lastLine, portal->GetRowCount() - 1);
        }
        mLastLine = std::max(mLastLine, lastLine);
        return line <= lastLine && rows.Get(portal->GetInitialRow() + line) ? &rows : nullptr;
    }

private:
    const DBCursor& mRecord;
    std::map<const PortalLayoutObject*, DBRecordCursor> mRows;
    int64_t mLastLine = 0;
};

DataViewTraversal::DataViewTraversal(TFWindowModel& window, const TFLayout& layout, std::shared_ptr<DBRowSet> rows,
                                     int64_t first, int64_t last, int16_t taskMessage)
    : mWindow(window), mLayout(layout), mRows(std::move(rows)), mFirst(first), mLast(last), mTaskMessage(taskMessage) {}

Error DataViewTraversal::Initialize() {
    ILayoutObjectList::Objects objects =
        mLayout.GetObjectStore().GetRoot().GetPreorderFilteredList(ViewComparer(mLayout, mWindow));
    std::erase_if(objects, [](const LayoutObject* object) {
        return object->HasFlag(ObjectFlag::kFillerColumn) || object->IsHiddenColumn();
    });
    std::ranges::stable_sort(objects, LayoutObject::CompareByPosition);
    mFields = LayoutObjectList::GetFieldSpecsFromList(objects);
    return PreProcess();
}

Error DataViewTraversal::Process() {
    if (Error error = Initialize()) {
        PostProcess();
        return error;
    }
    const DataAccessFilter filter(mWindow, true);
    const Error error = ProcessRows();
    const Error finished = PostProcess();
    return finished ? finished : error;
}

bool DataViewTraversal::MayExport() const {
    return mWindow.GetFileUser().HasAccess(Privilege::kExport) &&
           mRows->GetTableProxy().GetFileUser().HasAccess(Privilege::kExport) &&
           mLayout.GetLayoutDataAccess() > DBAccessLevel::kNone;
}

Error DataViewTraversal::ProcessRows() {
    if (!mRows) return {};
    const std::unique_ptr<DBCursor> record = mRows->MakeCursor();
    if (!record->IsRequestCursor() && !MayExport()) return Error::kRecordAccessDenied;

    Task task(mTaskMessage, Task::kCancellable, mFirst, mLast);
    task.Begin();
    DBData data(mWindow.GetFileUser());
    for (int64_t row = mFirst; row <= mLast && (row == mFirst ? record->Get(row) : record->GetNext()); ++row) {
        PortalLines portals(*record);
        for (int64_t line = 0; line <= portals.GetLastLine(); ++line) {
            if (Error error = row == mFirst && line == 0 ? Error() : NextRecord()) return error;
            if (Error error = ProcessLine(portals, line, data)) return error;
            if (!task.Continue(line < portals.GetLastLine() ? row : row + 1)) return Error::kUserCanceled;
        }
    }
    return {};
}

Error DataViewTraversal::ProcessLine(PortalLines& portals, int64_t line, DBData& data) {
    if (Error error = StartOfRecord()) return error;
    bool isFirst = true;
    for (const auto& [field, object] : mFields) {
        if (Error error = std::exchange(isFirst, false) ? Error() : EndOfField()) return error;
        const DBCursor* row = portals.GetRow(*object, line);
        if (!row) continue;
        if (Error error = StartOfField()) return error;
        ProcessField(&mLayout, *object, field, *row, data);
    }
    return {};
}

}  // namespace Zelto
