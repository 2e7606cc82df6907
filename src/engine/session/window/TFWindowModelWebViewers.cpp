// Has the application make a window's web viewers, and gives them their first sources.

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBCursor.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/webviewer/WebViewerBase.h"
#include "engine/session/webviewer/WebViewerManager.h"

namespace Zelto {
namespace {

constexpr int16_t kAddressCalculation = 0;

}  // namespace

// The manager is made on first use. GetWebViewer looks at mWebViewers directly, so a lookup alone
// does not create it.
WebViewerManager& TFWindowModel::GetWebViewerManager() const {
    if (!mWebViewers) mWebViewers = std::make_unique<WebViewerManager>(GetWindow());
    return *mWebViewers;
}

// This body makes no viewer, so creation ends in kUnknown unless a derived class supplies its own.
DBError TFWindowModel::CreateWebViewer(const DBCursor&, const LayoutObject*, const CoordRect&, const CoordRect&,
                                       std::unique_ptr<WebViewerBase>&, void*) {
    return Error::kUnknown;
}

// Viewers are looked up by record and object, so one object can have a viewer for each record. In
// layout mode a missing viewer gives null with no error; in other modes it is created.
WebViewerBase* TFWindowModel::GetWebViewer(const DBCursor& cursor, const LayoutObject* object, DBError& error,
                                           void* hostData) {
    error.Clear();
    WebViewerBase* viewer = mWebViewers && object ? mWebViewers->GetInstance(cursor.GetRecordId(), object) : nullptr;
    if (!viewer && !IsInMode(UserMode::kLayout)) {
        error = CreateWebViewerAndAddToManager(cursor, object, {}, {}, viewer, hostData);
    }
    return viewer;
}

DBError TFWindowModel::CreateWebViewerAndAddToManager(const DBCursor& cursor, const LayoutObject* object,
                                                      const CoordRect& frame, const CoordRect& bounds,
                                                      WebViewerBase*& viewer, void* hostData) {
    viewer = nullptr;
    std::unique_ptr<WebViewerBase> made;
    if (DBError error = CreateWebViewer(cursor, object, frame, bounds, made, hostData)) return error;
    // Having nothing to register is no error: the caller gets success and a null viewer.
    if (!object || !made) return {};
    // The manager takes ownership in the next step, and `viewer` remains as a borrowed pointer.
    viewer = made.get();
    GetWebViewerManager().SetInstance(cursor.GetRecordId(), object, std::move(made));

    DBData source(*mFile);
    // A web container is given the source as it stands, with no address worked out here.
    if (!object->IsWebContainer()) {
        if (const DBCalcFormulaPtr address = object->GetCalculation(kAddressCalculation)) {
            address->GetContext() = {.tableKey = GetLayout().GetTableAliasKey(),
                                     .inWindow = true,
                                     .layoutKey = GetLayout().GetKey(),
                                     .objectKey = object->GetKey()};
            SolveCalculation(source, address.get(), 1, true, &cursor);
        }
        // Must come before SetSource, so that the source is set with loading turned off.
        if (IsInMode(UserMode::kLayout)) viewer->SetLoadSource(false);
    }
    viewer->SetSource(source, false, false);
    return {};
}

}  // namespace Zelto
