#pragma once

#include "basekit/thread/LongWaitMutex.h"
#include "engine/web/data/HLSession.h"

namespace Zelto {

/// The data service session of one local data API request: the open file and the request's window, neither owned,
/// under the file's own credentials.
class DummySession : public HLSession {
public:
    DummySession(TFFileUser* file, TFWindowModel* window);
    ~DummySession() override;

    LongWaitMutex& getSessionMutex() override { return mMutex; }
    TFWindowModel* getWindowModel() override { return mWindow; }
    TFFileUser* getFileUser() override { return mFile; }

private:
    TFFileUser* mFile;
    TFWindowModel* mWindow;
    LongWaitMutex mMutex;
};

}  // namespace Zelto
