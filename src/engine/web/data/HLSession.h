#pragma once

#include "basekit/thread/Tick.h"
#include "engine/runtime/SMSession.h"

#include <atomic>

namespace Zelto {

class LongWaitMutex;
class TFFileUser;
class TFWindowModel;

/// A session of the data service: a headless session that serves one client's requests on one open file, through
/// one window. Requests run on one thread at a time, under getSessionMutex; the idle test may be asked from any thread.
class HLSession : public SMSession {
public:
    /// The last-action time starts unset, so the session does not time out before its first request.
    explicit HLSession(bool logErrors = false,
                       const DBAuthenticationInfo& credentials = DBAuthenticationInfo::sEmptyInfo);
    ~HLSession() override;

    /// The lock that the service holds while a request of this session runs.
    virtual LongWaitMutex& getSessionMutex() = 0;
    /// The window that the record operations work in.
    virtual TFWindowModel* getWindowModel() = 0;
    /// The file that the session serves.
    virtual TFFileUser* getFileUser() = 0;

    /// Notes a request now.
    void setSessionLastActionTime();
    /// Whether more than 900 whole seconds have passed since the last request; never before the first.
    bool isSessionTimeOut() const;
    /// The same, as at the moment `now`.
    bool isSessionTimeOut(Tick now) const;
    /// Unset before the first request.
    Tick getSessionLastActionTime() const { return mLastActionTime.load(); }

    /// Seconds of idleness after which a session has timed out.
    static constexpr uint32_t kSessionTimeOutSecs = 901;

private:
    std::atomic<Tick> mLastActionTime{};
};

}  // namespace Zelto
