/*
 * Turns a validation error on a field into an alert, and the answer into the error that the caller
 * gets back. Process returns early where no alert is due, then fills an Alert: date and time
 * errors through DescribeDateOrTime, others by their row in kRuleMessages, with a custom message
 * of the field replacing the standard one. The answer clears the error, makes it kUserCanceled or
 * leaves it as it stands. Accepted global fields stay in mAccepted until Reset.
 */
#include "engine/dataentry/DataEntryValidationHandler.h"

#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/edit/DBFieldError.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/model/ScriptContext.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFWindowModel.h"
#include "strings/validation.h"

#include <algorithm>

namespace Zelto {

namespace {

/// The most that any container holds, in thousands of bytes.
constexpr uint32_t kMaxContainerSize = 4'000'000;

// Ties an error code to two wordings: strict when the value has to be corrected, overridable when
// the user may keep it.
struct RuleMessages {
    Error::Code code;
    ResourceId strict;
    ResourceId overridable;
    /// Whether the rule is checked on commit, when its field need not be on the layout.
    bool needsLayout = false;
};

// Codes are unique here, as the search stops at the first match. A code without a row gets no
// standard message, apart from the date and time errors, which are described separately.
constexpr RuleMessages kRuleMessages[] = {
    {Error::kNumberInvalid, StringId::kMustBeNumber, StringId::kShouldBeNumber},
    {Error::kValueOutOfRange, StringId::kMustBeInRange, StringId::kShouldBeInRange},
    {Error::kValueNotUnique, StringId::kMustBeUnique, StringId::kShouldBeUnique, true},
    {Error::kValueNotExisting, StringId::kMustBeExisting, StringId::kShouldBeExisting, true},
    {Error::kValueNotInList, StringId::kMustBeAllowedValue, StringId::kShouldBeAllowedValue},
    {Error::kValidationCalcFailed, StringId::kMustBeAllowedValue, StringId::kShouldBeAllowedValue, true},
    {Error::kFindValueInvalid, StringId::kCriterionInvalid, StringId::kCriterionInvalid},
    {Error::kValueRequired, StringId::kMustHaveValue, StringId::kShouldHaveValue, true},
    {Error::kValueTooLong, StringId::kMustBeShorter, StringId::kShouldBeShorter},
    {Error::kRecordAlreadyModified, StringId::kChangedByAnotherUser, StringId::kChangedByAnotherUser},
    {Error::kValueTooLarge, StringId::kMustBeShorter, StringId::kShouldBeShorter},
};

const RuleMessages* FindRule(const Error& error) {
    const auto* rule = std::ranges::find(kRuleMessages, error.GetCode(), &RuleMessages::code);
    return rule == std::end(kRuleMessages) ? nullptr : rule;
}

/// The message has the field's name as its first parameter; it is empty when there is nothing to say.
struct Alert {
    // Both flags are starting values that the Describe methods may change, so they are to be read
    // only after the message has been chosen.
    bool offerChoice;
    bool allowOverride;
    unistring message{};
    unistring second{};
    unistring third{};

    void DescribeDateOrTime(const Error& error, const DBFieldDefinition& field, const Locale& locale) {
        const bool fullYear = field.Has(DBField::kStrictFourDigitYear);
        DBDataType type = field.dataType;
        if (type == DBDataType::kDate) {
            message = Localized(fullYear ? StringId::kMustBeFullDate : StringId::kMustBeDate);
        } else if (type == DBDataType::kTimeStamp) {
            message = Localized(fullYear ? StringId::kMustBeFullTimeStamp : StringId::kMustBeTimeStamp);
        } else if (type == DBDataType::kTime) {
            message =
                Localized(field.Has(DBField::kStrictTimeOfDay) ? StringId::kMustBeTimeOfDay : StringId::kMustBeTime);
        } else {
            // A field of another type can fail a date or time check too, so the error decides:
            // kDateInvalid on a text field gives kDate and the full date message.
            type = error == Error::kDateInvalid ? DBDataType::kDate : DBDataType::kTime;
            message = Localized(type == DBDataType::kDate ? StringId::kMustBeFullDate : StringId::kMustBeTimeOfDay);
        }
        // A date, time or timestamp field cannot keep a value that does not parse. This has to
        // come before the third parameter, whose wording depends on allowOverride.
        if (IsDateOrTimeType(field.dataType)) allowOverride = false;

        // The sample is parsed with the English locale, cut down to the wanted type and only then
        // translated, so the user sees it in the format of the given locale.
        DBData example = DBData::FromText(Localized(StringId::kExampleTimeStamp), Locale(LocaleType::kEnglish));
        example.SetDateTime(example.GetAsTimeStamp(), type);
        example.Translate(type, locale);
        second = example.GetAsUnistring();
        third = Localized(allowOverride ? StringId::kAllowThisValue : StringId::kEnterValidValue);
    }

    void DescribeRule(const RuleMessages& rule, const DBField& field) {
        const DBFieldDefinition definition = field.GetFieldDefinition();
        // Without the right to override, an empty required field leaves nothing to choose.
        if (rule.code == Error::kValueRequired) offerChoice = offerChoice && allowOverride;
        // A change by another user is no fault of the value, so the choice is given whatever the
        // privileges and field options say.
        if (rule.code == Error::kRecordAlreadyModified) offerChoice = allowOverride = true;
        if (rule.code == Error::kValueOutOfRange) {
            field.GetMemberData(KMinValue, second);
            field.GetMemberData(KMaxValue, third);
        }
        message = Localized(allowOverride ? rule.overridable : rule.strict);

        if (rule.code != Error::kValueTooLong && rule.code != Error::kValueTooLarge) return;
        // A container with a limit of 5000 that fails with kValueTooLarge reports 4000000 and
        // cannot be overridden; with kValueTooLong it reports 5000 and keeps the override if the
        // user had it.
        const bool beyondAnyContainer = definition.IsContainer() && rule.code == Error::kValueTooLarge;
        second = unistring::NumToString(beyondAnyContainer ? kMaxContainerSize : definition.maxDataLength);
        if (!definition.IsContainer()) return;
        offerChoice = false;
        allowOverride = allowOverride && !beyondAnyContainer;
        message = Localized(allowOverride ? StringId::kShouldBeSmaller : StringId::kMustBeSmaller);
    }
};

/// Empty when the field has none. One that is calculated needs the record of a window.
unistring GetCustomMessage(const DBField& field, const TFWindowModel* window) {
    const DBFieldDefinition definition = field.GetFieldDefinition();
    unistring message;
    if (definition.Has(DBField::kCalculatedMessage) && window) {
        // A calculation that fails leaves the message empty, so the standard one stands.
        if (field.GetValidationCalcedMessage(&window->GetActive().GetCursor(), message)) message.clear();
    } else if (definition.Has(DBField::kCustomMessage)) {
        field.GetMemberData(KMessage, message);
    }
    return message;
}

bool ShowsField(const TFWindowModel& window, const DBFieldError& breach) {
    HBAbstractKey object;
    // FindField gives no error when it finds an object; kNoObjectKey means that no portal is
    // preferred.
    return !window.GetDataEntryModel().FindField(breach.GetFileUser(), breach.GetFieldSpec(), object,
                                                 LayoutObject::kNoObjectKey);
}

}  // namespace

DataEntryValidationHandler::DataEntryValidationHandler(bool offerChoice, bool failSilently, bool choiceByFieldOption,
                                                       bool skipLayoutCheck, TFWindowModel* window) {
    DataEntryValidationHandler::Reset(offerChoice, failSilently, choiceByFieldOption, skipLayoutCheck, window);
}

void DataEntryValidationHandler::Reset(bool offerChoice, bool failSilently, bool choiceByFieldOption,
                                       bool skipLayoutCheck, TFWindowModel* window) {
    mWindow = window;
    // Values accepted earlier are asked about again after a reset.
    mAccepted.clear();
    mOfferChoice = offerChoice;
    mFailSilently = failSilently;
    mChoiceByFieldOption = choiceByFieldOption;
    mSkipLayoutCheck = skipLayoutCheck;
}

bool DataEntryValidationHandler::AllowErrorMessage() const {
    if (!mWindow) return true;
    const ScriptContext script(*mWindow);
    // Error capture counts only while a script runs. Process then leaves the error untouched, so
    // its original code reaches the caller.
    return !(script.IsScriptRunning() && script.GetRuntime().GetErrorCapture());
}

void DataEntryValidationHandler::Process(Error& error) {
    if (mFailSilently || mIgnoreErrors) {
        // Failing silently wins over ignoring: an error becomes kUserCanceled if both are set, and
        // is dropped if only mIgnoreErrors is.
        error = mFailSilently && error ? Error::kUserCanceled : Error::kNone;
        return;
    }
    // The copy keeps the detail alive while the error is rewritten.
    const Error reported = error;
    const DBFieldError* breach = DBFieldError::Retrieve(reported);
    if (!breach || !AllowErrorMessage()) return;
    if (mWindow) mWindow->ShowWindow();
    if (mAccepted.contains(breach->GetFieldSpec())) return error.Clear();

    const DBFileUser& file = breach->GetFileUser();
    const DBField field(file, breach->GetFieldSpec());
    const DBFieldDefinition definition = field.GetFieldDefinition();
    // An override takes both the user's privilege and a field that does not forbid it. With
    // mChoiceByFieldOption, global fields offer no choice.
    Alert alert{
        .offerChoice = mOfferChoice && !(mChoiceByFieldOption && definition.IsGlobal()),
        .allowOverride = file.HasAccess(Privilege::kOverrideValidation) && !definition.Has(DBField::kNoOverride)};

    const RuleMessages* rule = FindRule(error);
    if (error == Error::kDateInvalid || error == Error::kTimeInvalid) {
        alert.DescribeDateOrTime(error, definition, mWindow ? mWindow->GetLocale() : file.GetLocale());
    } else if (rule && rule->needsLayout && mWindow && !mSkipLayoutCheck && !ShowsField(*mWindow, *breach)) {
        // The user cannot mend it here.
        error = alert.allowOverride ? Error::kNone : Error::kUserCanceled;
        // The outcome is already decided above, by the right to override, so the alert must not
        // offer that again.
        alert.allowOverride = false;
        alert.message = Localized(StringId::kInvalidFieldNotOnLayout);
    } else if (rule && (mWindow || !rule->needsLayout)) {
        alert.DescribeRule(*rule, field);
    }
    // An error cleared just above skips the custom message, which would otherwise hide the note
    // about the layout. A custom text still gets the same parameters and choices as the standard
    // one.
    if (unistring custom = error ? GetCustomMessage(field, mWindow) : unistring(); !custom.empty()) {
        alert.message = std::move(custom);
    }
    // With no text to show, the error goes back to the caller unchanged.
    if (alert.message.empty()) return;

    const int answer = PostAlert(Unicode::ParamText(alert.message, breach->GetText(), alert.second, alert.third),
                                 alert.offerChoice, alert.allowOverride);
    // Any answer other than these two keeps the error as it is now, which may already be kNone for
    // a field that is not on the layout.
    if (answer == kReject) error = Error::kUserCanceled;
    if (answer == kAccept) {
        error.Clear();
        // Only global fields are remembered, so a later breach of the same one is cleared without
        // an alert, while other fields are asked about each time.
        if (definition.IsGlobal()) mAccepted.insert(breach->GetFieldSpec());
    }
}

}  // namespace Zelto
