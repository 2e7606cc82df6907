#pragma once

#include "engine/session/TFFileUser.h"

#include <cstdint>

namespace Zelto {

/// A file of an SMSession. When its host closes it or cuts it off, the script and the session are aborted.
class SMFileUser : public TFFileUser {
public:
    static std::shared_ptr<SMFileUser> Create(TFSession& session, DBFile* file, HBFile* temporary);

    Error GetValue(DBGetId id, const DBCursor* cursor, int16_t repetition, DBData& result) const override;
    /// The first call only aborts, so that the session can close the file in order.
    void Disconnect(const unistring& reason, bool force) override;
    void OnCloseRequest(uint32_t code) override;
    void OnDisconnect(uint32_t code) override;
    virtual void AbortScriptAndSession();

protected:
    SMFileUser(TFSession& session, DBFile* file, HBFile* temporary);

private:
    uint32_t mDisconnectCount = 0;
};

}  // namespace Zelto
