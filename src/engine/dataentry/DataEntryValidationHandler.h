#pragma once

#include "basekit/text/unistring.h"
#include "datacore/catalog/InteractiveErrorHandler.h"
#include "datacore/schema/DBFieldSpec.h"

#include <set>

namespace Zelto {

class TFWindowModel;

/// Puts a failed validation into words, has the application show them, and acts on the user's answer. It serves one
/// operation, such as a commit; Reset prepares it for the next.
class DataEntryValidationHandler : public InteractiveErrorHandler {
public:
    /// What PostAlert answers. Any other number leaves the error as it is.
    enum Answer : int { kUndecided = 0, kAccept = 1, kReject = 3 };

    /// `offerChoice`: the alert offers to revert, but with `choiceByFieldOption` not for a global field.
    /// `failSilently`: every breach is rejected without an alert. `skipLayoutCheck`: it does not matter whether the
    /// window, which may be null, shows the field.
    DataEntryValidationHandler(bool offerChoice, bool failSilently, bool choiceByFieldOption, bool skipLayoutCheck,
                               TFWindowModel* window);
    virtual void Reset(bool offerChoice, bool failSilently, bool choiceByFieldOption, bool skipLayoutCheck,
                       TFWindowModel* window);

    void Process(Error& error) override;
    bool ShouldSkipValidate() const override { return mSkipValidate; }
    /// False while a script that captures errors is running.
    virtual bool AllowErrorMessage() const;

protected:
    virtual int PostAlert(const unistring& /*message*/, bool /*offerChoice*/, bool /*allowOverride*/) {
        return kUndecided;
    }

    /// Accepts everything.
    bool mIgnoreErrors = false;
    bool mSkipValidate = false;

private:
    TFWindowModel* mWindow;
    /// A global field is met again with every record, so one that was accepted is remembered.
    std::set<DBFieldSpec> mAccepted;
    bool mOfferChoice;
    bool mFailSilently;
    bool mChoiceByFieldOption;
    bool mSkipLayoutCheck;
};

}  // namespace Zelto
