#include "engine/web/data/HLSession.h"

#include "engine/web/data/DataServiceUnbuilt.h"

HLSession::HLSession(bool logErrors, const Zelto::DBAuthenticationInfo& credentials)
    : Zelto::SMSession(logErrors, credentials) {}

HLSession::~HLSession() = default;

void HLSession::setSessionLastActionTime() {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLSession::setSessionLastActionTime");
}

bool HLSession::isSessionTimeOut() const {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("HLSession::isSessionTimeOut");
}
