/*
 * Runs script steps that act on a layout object found by name, on a web viewer, on the session's
 * identifier and on stored persistent data. Each step solves its parameters from the current step,
 * rejects an empty name or identifier, and then hands the work to the window, the file or the
 * store catalog. Results travel back as a DBError, where an empty one means success. The two
 * object steps look their target up in the window's layout object store, and the web viewer step
 * sends its reload and history actions through Navigate.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include "basekit/process/ApplicationInfo.h"
#include "datacore/hosting/RCConnection.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/session/webviewer/WebViewerBase.h"
#include "engine/session/webviewer/WebViewerTypes.h"

namespace Zelto {

// The steps that go to a named object, steer a web viewer, name the session and keep persistent data.

namespace {

namespace ObjectSlot = StepSlot::Object;

namespace WebViewerAction = StepChoice::WebViewer;

/// Results of a web viewer's operations from this one on are reported as extended errors.
constexpr int kFirstExtendedWebError = 2001;
// An identifier of size 199 passes, and one of size 200 is refused with kOutOfRange.
constexpr size_t kMaxSessionIdentifierLength = 199;

// The type test has to come first, because the static_cast is valid only for an external object.
// The external type ID then tells a web viewer from other external objects.
bool IsWebViewer(const LayoutObject& object) {
    if (object.GetType() != LayoutObjectType::kExternal) return false;
    return static_cast<const ExternalLayoutObject&>(object).GetExternalTypeID() == QuadChar::kObjType_Webviewer;
}

DBError Navigate(WebViewerBase& viewer, int action) {
    // The number decides the form of the error: 2000 goes back as a plain Error, 2001 is wrapped
    // in an ExtendedError.
    const int result = viewer.DoWebAction(action, {}, 0);
    if (result >= kFirstExtendedWebError) return Error(ExtendedError(static_cast<Error::Code>(result)));
    return Error(result);
}

}  // namespace

DBError ScriptRuntimeBase::DoGoToObject() {
    const unistring name = SolveText(ObjectSlot::kName);
    if (name.empty()) return Error::kCommandInvalid;
    auto repetition = static_cast<int16_t>(SolveNumber(ObjectSlot::kRepetition).AsLongLong());

    // Without a window this step ends with no error, whereas a name that matches no object is
    // reported.
    TFWindowModel* window = GetWindow(true);
    if (!window) return {};
    const LayoutObject* object = window->GetLayout().GetObjectStore().FindObjectByName(name);
    if (!object) return Error::kLayoutObjectMissing;
    // A repetition that solves to 0 on a field object is replaced by the one in the object's own
    // field spec, so a field placed with repetition 3 is entered at 3. For other kinds of object
    // the 0 is passed on.
    if (repetition == 0 && object->GetType() == LayoutObjectType::kField) {
        repetition = static_cast<const FieldLayoutObject*>(object)->GetFieldSpec().GetRepetition();
    }
    return window->GetDataEntryModel().GotoObject(object->GetKey(), repetition, 0);
}

DBError ScriptRuntimeBase::DoSetWebViewer() {
    const unistring name = SolveText(ObjectSlot::kName);
    if (name.empty()) return Error::kCommandInvalid;
    TFWindowModel* window = GetWindow(true);
    if (!window) return Error::kWindowMissing;
    // Access is tested before the lookup, so a user without access gets the same answer whether or
    // not the object exists.
    if (window->GetLayout().GetLayoutAccess() == DBAccessLevel::kNone) return Error::kNoPrivilege;

    const LayoutObject* object = window->GetLayout().GetObjectStore().FindObjectByName(name);
    if (!object) return Error::kLayoutObjectMissing;
    if (!IsWebViewer(*object)) return Error::kCommandInvalid;
    DBError error;
    // When no viewer comes back, error becomes the result of the step.
    WebViewerBase* viewer = window->GetWebViewer(window->GetCursor(), object, error);
    if (!viewer) return error;

    switch (mStep->GetExternalID()) {
        case WebViewerAction::kReset: viewer->Reset(); return {};
        case WebViewerAction::kReload: return Navigate(*viewer, WebViewerBase::kReload);
        case WebViewerAction::kGoForward: return Navigate(*viewer, WebViewerBase::kGoForward);
        case WebViewerAction::kGoBack: return Navigate(*viewer, WebViewerBase::kGoBack);
        case WebViewerAction::kGoToURL: {
            DBData url;
            SolveCalculation(url, StepSlot::SetWebViewer::kURL);
            viewer->SetSource(url, false, true);
            viewer->SetIsChanged(true);
            viewer->Refresh();
            return {};
        }
        default: return {};
    }
}

DBError ScriptRuntimeBase::DoSetSessionIdentifier() {
    const unistring identifier = SolveText(StepSlot::kMain);
    if (identifier.empty() || identifier.size() > kMaxSessionIdentifierLength) return Error::kOutOfRange;
    TFFileUser* file = GetFileUser();
    if (!file) return {};
    // The file is told first and may refuse. On its error neither the file's nor the session's
    // identifier is set below.
    if (DBError error = file->SessionNameChanged(identifier)) return error;
    const std::shared_ptr<RCConnection> connection = file->GetConnection();
    // Without a live connection the step still succeeds, but the identifier is not set here. The
    // session itself is named only in a server process.
    if (connection && connection->IsConnected()) {
        file->SetSessionIdentifier(identifier);
        if (ApplicationInfo::GetApplicationType() == ApplicationType::kServer) mSession.SetSessionName(identifier);
    }
    return {};
}

DBError ScriptRuntimeBase::DoSetPersistentData() {
    if (!mStep->HasDataKey()) return {};
    const unistring name = mStep->GetTextData(GetStepList(), ScriptStep::kVariableNameSlot);
    if (name.empty()) return Error::kCommandInvalid;

    DBData value;
    unistring instance;
    // An instance that fails to solve or comes out empty is not an error: instance stays an empty
    // string and is passed on like that.
    if (!SolveCalculation(value, StepSlot::SetPersistentData::kInstanceID) && !value.IsEmpty()) {
        instance = value.GetAsUnistring();
    }
    const TFFileUser& file = *GetFileUser();
    // Deleting returns before the value slot is solved, so a deleting step never evaluates its
    // value.
    if (mStep->Has(StepFlag::SetPersistentData::kDelete)) return DBPStoreCatalog::DeletePStore(file, name, instance);
    if (DBError error = SolveCalculation(value, StepSlot::SetPersistentData::kValue)) return error;
    return DBPStoreCatalog::SetPStore(file, name, value, instance);
}

}  // namespace Zelto
