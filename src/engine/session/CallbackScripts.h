#pragma once

#include "basekit/core/RefCountedObj.h"
#include "basekit/text/unistring.h"
#include "datacore/store/DBError.h"
#include "datacore/store/Keys.h"

#include <memory>
#include <string>
#include <utility>

// Scripts that wait for an answer from elsewhere. They travel from the session to a file, and from there to a window.

namespace Zelto {

class DBCalcFormula;
class DBData;
class TFFileUser;

/// What a script that ran on the host has answered.
struct PSOSResult {
    DBError error;
    /// May be null.
    std::shared_ptr<DBData> data;
};

/// The script that runs when a script on the host has ended.
struct PSOSCallBackScript {
    PSOSCallBackScript();
    PSOSCallBackScript(const PSOSCallBackScript&);
    PSOSCallBackScript& operator=(const PSOSCallBackScript&);
    ~PSOSCallBackScript();

    HBAbstractKey fileReference;
    HBAbstractKey script;
    RefCountedObjPtr<DBCalcFormula> parameter;
    bool runInThisFile = true;
    /// Where the callback goes when it does not run in the file that registered it.
    std::weak_ptr<TFFileUser> targetFile;
    uint32_t stepOption = 0;
    unistring text;
    uint16_t control = 0;
};

/// The script that runs when a local notification has fired.
struct LNCallBackScript {
    HBAbstractKey fileReference;
    HBAbstractKey script;
    unistring parameter;
};

using ReadyPSOSCallback = std::pair<PSOSResult, PSOSCallBackScript>;
/// With the name of its notification.
using ReadyLNCallback = std::pair<std::string, LNCallBackScript>;

}  // namespace Zelto
