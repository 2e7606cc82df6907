#include "engine/runtime/ScriptRuntimeBase.h"

#include <json/value.h>
#include <future>
#include <system_error>
#include "basekit/core/ErrorString.h"
#include "basekit/crypto/ErrorCertificate.h"
#include "basekit/crypto/UUniqueID.h"
#include "basekit/io/UniversalPathList.h"
#include "basekit/media/Image2D.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/process/Debug.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Mutex.h"
#include "datacore/calc/DBJson.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/net/DBBinaryDataReceiver.h"
#include "datacore/net/DBPermittedListManager.h"
#include "datacore/net/SSLThreadStorage.h"
#include "datacore/net/TFURLConnection.h"
#include "datacore/net/TFURLParser.h"
#include "datacore/net/TextDataReceiver.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/ScriptRuntimeUIObserver.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/runtime/steps/DBURLRequest.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "strings/export.h"
#include "strings/media.h"

namespace Zelto {

// The steps that fetch a URL: into a field or a variable, for a connector, or on a thread of its own with a script
// called back with the answer.

/// The requests of the asynchronous URL step that have not been handed back, by their ids.
class AsyncURLTasks {
public:
    void Add(const unistring& id, std::future<void> task) {
        const MutexHolder lock(mMutex);
        mTasks[id] = std::move(task);
    }
    /// Waits for the task's thread when it is still running.
    bool Remove(const unistring& id) {
        std::future<void> task;
        {
            const MutexHolder lock(mMutex);
            const auto entry = mTasks.find(id);
            if (entry == mTasks.end()) return false;
            task = std::move(entry->second);
            mTasks.erase(entry);
        }
        if (task.valid()) task.wait();
        return true;
    }
    bool Contains(const unistring& id) const {
        const MutexHolder lock(mMutex);
        return mTasks.contains(id);
    }

private:
    mutable Mutex mMutex;
    std::map<unistring, std::future<void>> mTasks;
};

namespace {

namespace URLSlot = StepSlot::InsertFromURL;
constexpr uint32_t kDontEncodeURL = StepFlag::InsertFromURL::kDontEncodeURL;
/// The connector keeps an error of storing its answer only with this.
constexpr uint32_t kKeepStoreError = StepFlag::kField;
constexpr Error::Code kTooDeepInJSON = Error::kJSONParseFailed;

/// Registered while a request runs, to learn whether the step recorded an error of its own.
class ScopedErrorObserver {
public:
    explicit ScopedErrorObserver(ScriptRuntimeModel& model) : mModel(model) { mModel.AddUIObserver(&mObserver); }
    ~ScopedErrorObserver() { mModel.RemoveUIObserver(&mObserver); }
    bool HasChanged() const { return mObserver.HasChanged(); }

private:
    ScriptRuntimeModel& mModel;
    ErrorChangeObserver mObserver;
};

/// What follows "--proxy" and one separator, up to the blank before the next "--".
std::string FindProxy(const std::string& options) {
    const size_t option = options.find("--proxy");
    if (option == std::string::npos) return {};
    const size_t start = option + std::string_view("--proxy").size() + 1;
    if (start >= options.size()) return {};
    const size_t next = options.find(" --", start);
    return options.substr(start, next == std::string::npos ? std::string::npos : next - start);
}

/// A picture that cannot be read is named, so that the error is not taken for one of the file.
DBError NamePicture(const DBError& error, const unistring& name) {
    if (error == Error::kPictureDamaged) {
        return ErrorString(error.GetCode(), FormatLocalized(StringId::kPictureDamagedNamed, {name}));
    }
    if (error == Error::kPictureTooLarge) {
        const unistring limit = unistring::NumToString(static_cast<int64_t>(Image2D::kMaxPixels));
        return ErrorString(error.GetCode(), FormatLocalized(StringId::kPictureTooLargeNamed, {name, limit}));
    }
    return error;
}

/// "host" or "host:port".
unistring HostAddressOf(const unistring& url) { return TFURLParser(url).GetHostAddress(); }

unistring ProxyAddressOf(const std::string& proxy) {
    if (proxy.empty()) return {};
    const unistring text = unistring::FromUTF8(proxy);
    // A proxy is often given without a scheme, which the parser needs to find the host.
    return HostAddressOf(text.find(u"://") == unistring::npos ? u"http://" + text : text);
}

}  // namespace

/// Keeps a downloaded container in a value of its own while the request runs, which lets go of the session meanwhile,
/// and stores it once the request has ended: into the variable, or into the active field of the step's window as that
/// is then.
class InsertFromURLBinaryDataProvider : public IDBBinaryDataReceiverDataProvider {
public:
    InsertFromURLBinaryDataProvider(ScriptRuntimeBase& runtime, bool toVariable)
        : mRuntime(runtime), mToVariable(toVariable) {}

    /// A field that may not be written refuses before anything is sent.
    DBError Prepare() const {
        TFWindowModel* window = mToVariable ? nullptr : mRuntime.GetWindow(true);
        return window ? window->GetActive().GetWriteAccessError() : DBError();
    }

    DBBinaryData* GetBinaryData() { return &mValue.GetWritableBinaryData(); }

    void RequestDBBinaryData(DBBinaryData** data) override {
        *data = nullptr;
        if (mStarted) return;
        DBBinaryData* binary = GetBinaryData();
        binary->RemoveAll();
        *data = binary;
        mStarted = true;
    }

    DBError Finalize(DBError error) {
        if (!std::exchange(mStarted, false)) return error;
        // A step that fails stores nothing, as it leaves a field as it was.
        if (error) return error;
        return mToVariable ? mRuntime.SetRuntimesVariable(mValue, true) : StoreInField();
    }

private:
    /// The window and its field are found again: other work of the session may have changed them during the request.
    DBError StoreInField() {
        TFWindowModel* window = mRuntime.GetWindow(true);
        if (!window) return Error::kCommandUnavailable;
        ActiveObjectBase& active = window->GetActive();
        if (DBError refused = active.BeginModify(UndoOperations::kInsert)) return refused;
        active.GetData().GetWritableBinaryData() = mValue.GetBinaryData();
        active.EndModify(true);
        return {};
    }

    ScriptRuntimeBase& mRuntime;
    const bool mToVariable;
    DBData mValue;
    bool mStarted = false;
};

bool ScriptRuntimeBase::IsURLAcceptable(const unistring& url, const DBFileUser& file) {
    static constexpr std::u16string_view kFileScheme = u"file:";
    if (!url.CaseInsensitiveStartsWith(kFileScheme)) return true;
    const FileFilter filter = file.GetDefaultFileFilter();
    const auto accepts = [&](const UniversalPath& path) { return !filter || filter(path); };
    constexpr int kTries = 3;

    unistring rest = url.substr(kFileScheme.size());
    for (int i = 0; i < kTries; ++i) {
        UniversalPath path;
        path.SetCommandLineFormat(rest);
        if (accepts(path)) return true;
        if (!rest.starts_with(u"/")) break;
        rest = rest.substr(1);
    }
    unistring whole = url;
    for (int i = 0; i < kTries && whole.size() > 5; ++i) {
        UniversalPath path;
        path.SetUserEntryFormat(whole);
        if (accepts(path)) return true;
        if (whole.size() <= kFileScheme.size() || whole[kFileScheme.size()] != u'/') break;
        whole = unistring(kFileScheme) + whole.substr(kFileScheme.size() + 1);
    }
    return false;
}

DBError ScriptRuntimeBase::ExtractErrorFromJSON(const std::string& text) {
    if (!Unicode::MayBeJson(text, false)) return {};
    DBError error = ErrorString(kTooDeepInJSON, u"json parsing error");
    try {
        Json::Value root;
        // JsonCpp's own reader would read fractions in the host's locale.
        if (!DBJson::Parse(text, root)) return error;
        error = {};
        if (root.isObject() && root.isMember("error")) {
            const Json::Value& detail = root["error"];
            unistring message;
            if (detail.isObject() && detail.isMember("status")) {
                message = unistring::FromUTF8(detail["status"].asString()) + u" - ";
            }
            if (detail.isObject() && detail.isMember("message")) {
                message += unistring::FromUTF8(detail["message"].asString());
            }
            error = ErrorString(Error::kRemoteServiceError, message);
        }
    } catch (const std::exception& exception) {
        error = ErrorString(kTooDeepInJSON, unistring::FromUTF8(exception.what()));
    } catch (...) {
        error = ErrorString(kTooDeepInJSON, u"json parsing error");
    }
    return error;
}

DBError ScriptRuntimeBase::InsertTextData(const unistring& text, QuadChar contentType) {
    TFWindowModel* window = GetWindow(true);
    DBData value;
    value.SetAsText(text, window ? window->GetLocale() : DBFileUser::GetLocale(GetFileUser()));
    const bool replace = mStep->Has(StepFlag::kSelectAll);
    DBError error;
    if (IsActiveVariable()) {
        // Parsing once now spares every later use of the variable as JSON.
        if (contentType == QuadChar::kType_JSON) value.GetAsConstJsonValue();
        error = SetRuntimesVariable(value, replace);
    } else if (window) {
        error = window->GetActive().InsertData(UndoOperations::kInsert, value, replace);
    } else {
        error = Error::kCommandUnavailable;
    }
    if (mStep->Id() != StepId::kTriggerConnection) return error;
    if (!mStep->Has(kKeepStoreError)) error = {};
    return error ? error : ExtractErrorFromJSON(text.ToUTF8());
}

DBError ScriptRuntimeBase::DoInsertFromURL(bool& errorReported) {
    TFWindowModel* window = GetWindow(true);
    const std::shared_ptr<TFFileUser> file = GetFileUser() ? GetFileUser()->GetShared() : nullptr;
    const bool isConnector = mStep->Id() == StepId::kTriggerConnection;
    if (window && !window->GetActive().GetField() && !IsActiveVariable() && !isConnector) {
        return Error::kCommandUnavailable;
    }
    const ScopedErrorObserver observer(GetModel());

    DBData url, options;
    SolveCalculation(url, URLSlot::kURL);
    if (isConnector) {
        SolveCalculation_TriggerConnectCURL(options);
    } else {
        SolveCalculation(options, URLSlot::kCURLOptions);
    }
    const uint32_t kind = window ? static_cast<uint32_t>(window->GetActive().GetKind()) : 0;
    unistring answer;
    const DBError error =
        DoHttpRequest(file, url.GetAsUnistring(), mStep->Has(StepFlag::kVerifySSLCertificates),
                      !mStep->Has(kDontEncodeURL), !mStep->Has(StepFlag::kNoInteract), true, IsActiveVariable(), kind,
                      options.GetAsText(), true, answer, GetCurrentLocalVariables());
    if (!error && observer.HasChanged() && GetLastError()) errorReported = true;
    return error;
}

std::shared_ptr<DBVarMap> ScriptRuntimeBase::GetCurrentLocalVariables() const {
    const ScriptStackElementScript* frame = GetCurrentLocalVarFrame();
    return frame ? frame->ShareScopedVars() : nullptr;
}

DBError ScriptRuntimeBase::SendWithCertificateExceptions(const TFURLRequest& request,
                                                         ITFURLConnectionDelegate& receiver, bool verify,
                                                         const unistring& proxy) {
    // The receiver keeps the answer to itself: the session's other work goes on while the server is awaited.
    const auto send = [&](bool verifying) {
        const DBSession::OutsideWork waiting(mSession);
        return TFURLConnection::SendSynchronousRequest(request, receiver, verifying);
    };
    DBError error = send(verify);
    if (!error.IsConnectionEncryptionError()) return error;

    const unistring key = proxy.empty() ? SSLThreadStorage::Get().hostAddress : proxy;
    const unistring value = unistring::NumToString(error.GetNumber());
    DBPermittedListManager& permitted = DBPermittedListManager::TheManager();
    unistring before;
    const bool hadEntry = permitted.GetValue(key, before);
    if (hadEntry && before == value) return send(false);

    Certificate certificate = ErrorCertificate::CertificateOf(error);
    if (!certificate.IsValid()) certificate = SSLThreadStorage::Get().certificate;
    bool remember = false;
    if (mSession.IsHostPermitted(error, key, certificate, remember) != DBSession::HostTrust::kTrusted) return error;
    permitted.SetValue(key, value);
    error = send(false);
    if (!remember) hadEntry ? permitted.SetValue(key, before) : permitted.DeleteKey(key);
    return error;
}

DBError ScriptRuntimeBase::DoHttpRequest(const std::shared_ptr<TFFileUser>& file, unistring url, bool verify,
                                         bool encode, bool interactive, bool containerAllowed, bool toVariable,
                                         uint32_t activeKind, const Text& options, bool insert, unistring& answer,
                                         std::shared_ptr<DBVarMap> locals) {
    DBError error;
    if (interactive) error = DoInsertFromURLUI(url);
    const auto request = std::make_unique<DBURLRequest>(file, std::move(locals), url, TFURLRequest::kDefaultTimeout,
                                                        interactive || encode);
    if (!error && !request->InsertFromURLSupportedProtocol()) error = Error::kCommandInvalid;
    if (!error && file && !IsURLAcceptable(request->GetURL(), *file)) {
        Debug::Print(Debug::kDiagnostics)
            << "ScriptRuntimeBase::MapError - dont want to allow for a specific file - kFileMissing";
        error = Error::kFileMissing;
    }
    if (error) return error;

    const unistring optionText = options.GetString();
    TFURLRequest::OptionsResult optionsResult = TFURLRequest::OptionsResult::kAccepted;
    if (ApplicationInfo::GetApplicationType() != ApplicationType::kRuntime) {
        optionsResult = request->SetCURLOptions(optionText);
    }
    const std::string optionBytes = optionText.ToUTF8();
    const std::string proxy = FindProxy(optionBytes);
    SSLThreadStorage& storage = SSLThreadStorage::Get();
    storage.followsRedirects = optionBytes.find("--location") != std::string::npos;

    if (optionsResult == TFURLRequest::OptionsResult::kShowVersion) {
        answer = TFURLRequest::GetCurlVersion();
        return insert ? InsertTextData(answer, QuadChar::kType_TEXT) : DBError();
    }
    const auto kind = static_cast<ActiveObjectBase::Kind>(activeKind);
    const bool asContainer = containerAllowed && (toVariable ? request->ForceContainerDownload()
                                                             : kind == ActiveObjectBase::Kind::kContainer ||
                                                                   kind == ActiveObjectBase::Kind::kWebViewer);
    if (asContainer) {
        InsertFromURLBinaryDataProvider provider(*this, toVariable);
        if (DBError failure = provider.Prepare()) return failure;
        DBBinaryDataReceiver receiver(request->GetURL(), provider);
        storage.SetHostAddress(HostAddressOf(request->GetURL()));
        storage.proxyAddress.clear();
        error = SendWithCertificateExceptions(*request, receiver, verify, {});
        if (!error) error = FinishDownload(*request, receiver, provider.GetBinaryData());
        error = provider.Finalize(error);
    } else {
        TextDataReceiver receiver(request->GetURL());
        storage.SetHostAddress(HostAddressOf(request->GetURL()));
        storage.proxyAddress = ProxyAddressOf(proxy);
        error = SendWithCertificateExceptions(*request, receiver, verify, storage.proxyAddress);
        // Whatever text arrived is kept, also after a failure, whose error then stands; but an answer that passed its
        // bound is cut, and no part of it stands for the whole.
        if (error == Error::kURLAnswerTooLarge) return error;
        unistring text;
        DBError stage = receiver.GetText(text, request->DoesNotReturnData());
        // A text with characters that did not read is kept with U+FFFD in their place, and the step fails for them.
        if (!stage || stage == Error::kInvalidEncoding) {
            answer = text;
            if (insert) error.KeepFirst(InsertTextData(text, receiver.GetContentType()));
        }
        error.KeepFirst(stage);
    }
    if (error == Error::kDataMissing && request->DoesNotReturnData()) error = {};
    return error;
}

DBError ScriptRuntimeBase::FinishDownload(const TFURLRequest& request, const DBBinaryDataReceiver& receiver,
                                          DBBinaryData* binary) {
    if (!binary) return {};
    unistring name = request.OverrideFileName();
    if (name.empty()) name = receiver.GetFileName();
    if (name.empty()) name = Localized(StringId::kUntitledDocument);
    UniversalPathList paths;
    UnistringToUniversalPathList(name, paths, u'\r');
    if (!paths.empty() && binary->GetCount() > 0 && binary->GetType(0) == QuadChar::kType_ZLIB) {
        const unistring zlibExtension = QuadChar::kType_ZLIB.GetFileExtension();
        if (paths.front().GetExtension().CaseInsensitiveEqual(zlibExtension)) paths.front().SetExtension({});
    }
    ByteBuffer names;
    if (DBError error = UniversalPathListToByteBuffer(paths, names)) return error;
    if (DBError error = binary->InsertStream(QuadChar::kType_FNAM, BlobProxy(names.data(), names.size()))) return error;

    const QuadChar type = receiver.GetContentType();
    if (!type.IsImageType()) return {};
    try {
        if (!Image2D::LoadImage(binary->GetData(binary->GetMasterType()))) return {};
        binary->GenerateDimensions();
        if (binary->HasStream(QuadChar::kType_JPEG) || binary->HasStream(QuadChar::kType_GIFf) ||
            binary->HasStream(QuadChar::kType_PNG)) {
            return {};
        }
        // A picture of a type that is not decoded here, such as BMP, is kept as it came, with its size.
        const Error preview = binary->GenerateFallbackImage();
        if (preview == Error::kNotSupported) return {};
        return NamePicture(preview, paths.empty() ? name : paths.front().GetName());
    } catch (const std::bad_alloc&) {
        return Error::kOutOfMemory;
    }
}

DBError ScriptRuntimeBase::DoExecuteUrl() {
    const std::shared_ptr<TFFileUser> file = GetFileUser() ? GetFileUser()->GetShared() : nullptr;
    if (!file) return Error::kCommandUnavailable;
    const unistring id = UUniqueID::GenerateAsHex(true);
    file->AnalyticsManager().RecordTag(u"GFC_EIURL_STEP");
    const bool encode = !mStep->Has(kDontEncodeURL);
    const bool toVariable = IsActiveVariable();
    TFWindowModel* window = GetWindow(false);
    const uint32_t kind = window ? static_cast<uint32_t>(window->GetActive().GetKind()) : 0;

    DBData url, options;
    if (DBError error = SolveCalculation(url, URLSlot::kURL)) return error;
    if (DBError error = SolveCalculation(options, URLSlot::kCURLOptions)) return error;

    TFSession::PlenumLocalNotificationInfo callback;
    callback.file = file.get();
    callback.runtime = this;
    callback.script = mStep->GetReferenceKey();
    callback.fileReference = mStep->GetFileReferenceKey(GetStepList());
    callback.identifier = id;
    constexpr size_t kAnswersAStepFlag = 5;
    callback.flags[kAnswersAStepFlag] = true;

    // The worker has its own copies of everything, and the local variables that are in force now.
    auto work = [this, file, url = url.GetAsUnistring(), verify = mStep->Has(StepFlag::kVerifySSLCertificates), encode,
                 toVariable, kind, options = options.GetAsText(), callback, id,
                 locals = GetCurrentLocalVariables()]() mutable {
        unistring answer;
        DoHttpRequest(file, url, verify, encode, false, false, toVariable, kind, options, false, answer,
                      std::move(locals));
        mSession.AddWinNotificationInfo(id, callback);
        file->MoveCallBackScriptToLNCallBackReadyList(id.ToUTF8(), answer);
    };
    if (!mAsyncTasks) mAsyncTasks = std::make_shared<AsyncURLTasks>();
    try {
        mAsyncTasks->Add(id, std::async(std::launch::async, std::move(work)));
    } catch (const std::system_error&) {
        return Error::kCannotStartThread;
    }
    return {};
}

bool ScriptRuntimeBase::OnAsyncScriptCompleted(const std::string& taskID) {
    return mAsyncTasks && mAsyncTasks->Remove(unistring::FromUTF8(taskID));
}

}  // namespace Zelto
