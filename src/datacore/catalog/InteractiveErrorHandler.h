#pragma once

#include "basekit/core/Error.h"

namespace Zelto {

/// Lets somebody decide about an error in the middle of a write or a commit. It is passed as a pointer; without one,
/// the error itself comes back.
class InteractiveErrorHandler {
public:
    virtual ~InteractiveErrorHandler() = default;

    /// Rewrites `error`, and the work goes on with that: no error accepts, kUserCanceled rejects.
    virtual void Process(Error& error) = 0;
    virtual bool ShouldSkipValidate() const { return false; }
};

}  // namespace Zelto
