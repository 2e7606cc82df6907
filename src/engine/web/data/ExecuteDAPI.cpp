#include "engine/web/data/ExecuteDAPI.h"

#include "datacore/calc/DBData.h"
#include "engine/session/TFFileUser.h"
#include "engine/web/data/DummySession.h"
#include "engine/web/data/HLResultSetSpec.h"

#include "engine/web/data/DataServiceUnbuilt.h"

namespace Zelto {

DummySession::DummySession(TFFileUser* file, TFWindowModel* window)
    : HLSession(false, file->GetAuthenticationInfo()), mFile(file), mWindow(window) {}

DummySession::~DummySession() = default;

void ExecuteDAPIInternal(TFFileUser* /*file*/, const DBData& /*request*/, DBData& /*answer*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("ExecuteDAPIInternal");
}

std::string GetExecuteDAPIError(ExecuteDAPIError /*kind*/, const std::string& /*detail*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("GetExecuteDAPIError");
}

std::string GetRapidJsonParseError(int /*code*/, size_t /*offset*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("GetRapidJsonParseError");
}

uint64_t ValidateNumber(HLResultSetSpec& /*spec*/, const std::string& /*text*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("ValidateNumber");
}

uint32_t ConvertDateFormatsParam(HLResultSetSpec& /*spec*/, const std::string& /*text*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("ConvertDateFormatsParam");
}

}  // namespace Zelto
