/*
 * Checks how a commit treats values that break a field's validation rules, and which alert text
 * the user gets. The tests type into fields of a data entry model and commit; the host's
 * validation object records the message and supplies the preset answer, which decides whether the
 * commit is cancelled, drops the value or keeps it. The last two tests skip the model and pass
 * hand-made field errors straight to the alerts.
 */
#include "datacore/records/edit/DBFieldError.h"
#include "support/engine/DataEntryFixture.h"

namespace Zelto::Test {
namespace {

class ValidationTest : public DataEntryFixture {
protected:
    // The range rule is always on, but the two messages stored here are used only if moreRules
    // brings the flags for them. Without those flags the alert describes the range itself.
    DBFieldSpec AddAge(uint32_t moreRules = 0) {
        return AddShownField(u"Age", DBDataType::kNumber, [&](DBField& field) {
            field.SetValidationOptions(DBField::kInRange | moreRules);
            field.SetValidRangeValues(u"1", u"99");
            field.SetMemberData(KMessage, unistring(u"Check ^1."));
            Must(field.SetCalculation(DBField::CalculationSelector::kValidationMessage, customers.occurrence,
                                      Text(u"Name & \" is not that old\"")));
        });
    }
};

TEST_F(ValidationTest, AnInvalidValueStaysUntilItIsAcceptedOrRejected) {
    const DBFieldSpec age = AddAge();
    Fill(age, u"150");
    // No answer is set yet, so each commit is cancelled, with the range error as its extended
    // error. The second round shows that the first neither dropped nor accepted the 150.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DBError error = Model().Commit();
        EXPECT_EQ(error, Error::kUserCanceled);
        EXPECT_EQ(error.GetExtendedError()->GetCode(), Error::kValueOutOfRange);
        EXPECT_EQ(Edited(), "150");
    }
    EXPECT_EQ(Host().validation.message,
              "“Age” is defined to lie between “1” and “99”. Allow this value outside the range?");

    // Rejecting lets the commit succeed, but the typed value is gone and the field is empty again.
    Host().validation.answer = ValidationAlerts::kReject;
    Must(Model().Commit());
    EXPECT_EQ(Committed(age)[0], "");

    Fill(age, u"150");
    Host().validation.answer = ValidationAlerts::kAccept;
    Must(Model().Commit());
    EXPECT_EQ(Committed(age)[0], "150");
}

TEST_F(ValidationTest, ARecordThatFailsOnCommitStaysOpen) {
    const DBFieldSpec code = AddShownField(u"Code", DBDataType::kText, [](DBField& field) {
        field.SetValidationOptions(DBField::kNotEmpty | DBField::kNoOverride);
    });
    Must(Model().CreateRow(false, false, false, true));
    Fill(customers.name, u"Eve");
    // Leaving the row commits it first, so the empty Code stops the move and Eve stays current.
    EXPECT_EQ(Model().GotoNextRow(false), Error::kUserCanceled);
    EXPECT_EQ(Host().validation.message, "“Code” requires a value. You must enter one.");
    EXPECT_EQ(CurrentName(), "Eve");

    Fill(code, u"E");
    Must(Model().Commit());
    EXPECT_EQ(Committed(customers.name).back(), "Eve");
}

TEST_F(ValidationTest, MessagesExplainEachRule) {
    const DBFieldSpec born = AddShownField(u"Born", DBDataType::kDate);
    const DBFieldSpec scan = AddShownField(u"Scan", DBDataType::kContainer);
    const DBFieldSpec hidden = AddField(File(), customers.occurrence, u"Hidden");
    const struct {
        Error::Code code;
        DBFieldSpec field;
        const char* message;
        bool overridable;
        Error::Code outcome;
    } cases[] = {
        {Error::kDateInvalid, born, "a valid date, such as “12/25/2030”. You must", false, Error::kDateInvalid},
        {Error::kValueNotUnique, customers.name, "“Name” is defined to be unique", true, Error::kValueNotUnique},
        {Error::kValueTooLarge, scan, "at most 4000000 kilobytes", false, Error::kValueTooLarge},
        {Error::kValueRequired, hidden, "“Hidden” fails its validation, and is not on this layout", false,
         Error::kNone},
    };
    ValidationAlerts& alerts = Host().validation;
    for (const auto& [code, field, message, overridable, outcome] : cases) {
        // Process changes the error it is given: the field that is not on the layout gets its
        // message, but its error is cleared to kNone, so it no longer holds up the caller.
        Error error = DBFieldError(code, File(), field);
        alerts.Process(error);
        EXPECT_NE(alerts.message.find(message), std::string::npos) << alerts.message;
        EXPECT_EQ(alerts.overridable, overridable) << message;
        EXPECT_EQ(error, outcome) << message;
    }
}

TEST_F(ValidationTest, ACalculatedMessageNeedsAWindow) {
    const DBFieldSpec age = AddAge(DBField::kCustomMessage | DBField::kCalculatedMessage);
    Error error = DBFieldError(Error::kValueOutOfRange, File(), age);
    // Without a window the calculation is not used and the stored text steps in, with ^1 replaced
    // by the field's name. With the host's window, the formula reads Name from the current record,
    // Ada.
    ValidationAlerts withoutWindow(nullptr);
    withoutWindow.Process(error);
    EXPECT_EQ(withoutWindow.message, "Check Age.");

    Host().validation.Process(error);
    EXPECT_EQ(Host().validation.message, "Ada is not that old");
}

}  // namespace
}  // namespace Zelto::Test
