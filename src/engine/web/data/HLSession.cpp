#include "engine/web/data/HLSession.h"

HLSession::HLSession(bool logErrors, const Zelto::DBAuthenticationInfo& credentials)
    : Zelto::SMSession(logErrors, credentials) {}

HLSession::~HLSession() = default;

void HLSession::setSessionLastActionTime() { mLastActionTime.store(Zelto::Tick::Now()); }

bool HLSession::isSessionTimeOut() const { return isSessionTimeOut(Zelto::Tick::Now()); }

bool HLSession::isSessionTimeOut(Zelto::Tick now) const {
    const Zelto::Tick last = mLastActionTime.load();
    return last.IsSet() && Zelto::Tick::DiffSecs(now, last) >= kSessionTimeOutSecs;
}
