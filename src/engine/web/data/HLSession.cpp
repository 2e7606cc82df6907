/*
 * Keeps the time of the latest request in one atomic tick; the idle test loads it once, so both
 * its checks see the same value.
 */
#include "engine/web/data/HLSession.h"

namespace Zelto {

HLSession::HLSession(bool logErrors, const DBAuthenticationInfo& credentials) : SMSession(logErrors, credentials) {}

HLSession::~HLSession() = default;

void HLSession::setSessionLastActionTime() { mLastActionTime.store(Tick::Now()); }

bool HLSession::isSessionTimeOut() const { return isSessionTimeOut(Tick::Now()); }

bool HLSession::isSessionTimeOut(Tick now) const {
    const Tick last = mLastActionTime.load();
    return last.IsSet() && Tick::DiffSecs(now, last) >= kSessionTimeOutSecs;
}

}  // namespace Zelto
