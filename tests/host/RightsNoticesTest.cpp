/*
 * Checks what the host tells and does when rights were altered outside the engine, and when a
 * schema change touches a field that rights depend on. The tests of the first kind write straight
 * into stored data, then follow it through saving, copying, opening or recovery while the
 * session's notices collect in a vector. The tests of the second kind extend the same fixture with
 * a table whose view rule reaches its fields indirectly, and take their lines from each call
 * instead of from the session. An Error is true on failure, so EXPECT_FALSE around a call means
 * that it succeeded.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "basekit/text/Text.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccount.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "host/HostEnvironment.h"
#include "host/HostSession.h"
#include "host/commands/Commands.h"
#include "host/commands/RightsNotices.h"
#include "host/commands/TemplateCommands.h"
#include "host/commands/TransferCommands.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {
namespace {

/// A document that a copy made in pieces, whole.
unistring Joined(const std::vector<std::string>& pieces) {
    // The bytes are joined before they are decoded, so a UTF-8 sequence that straddles two pieces
    // stays whole.
    std::string bytes;
    for (const std::string& piece : pieces) bytes += piece;
    return unistring::FromUTF8(bytes);
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// The "enable" attribute of the element of the account with that name.
std::string StateOf(const std::string& document, const std::string& name) {
    // Finds the name first, then searches backwards for the element that holds it. The space in
    // "<Account " keeps the search from stopping at "<AccountName>", and the "<" after the name
    // keeps "Joe" from matching a longer name such as "Joey".
    const size_t account = document.rfind("<Account ", document.find("<AccountName>" + name + "<"));
    if (account == std::string::npos) return {};
    // The 8 is the length of enable=" with its quote, so the value starts right there and runs to
    // the next quote: enable="False" gives False.
    const size_t state = document.find("enable=\"", account) + 8;
    return document.substr(state, document.find('"', state) - state);
}

/// A file with the accounts Joe and Ann; Joe was given full access outside the engine, so his integrity value no
/// longer fits.
class RightsNoticesTest : public testing::Test {
protected:
    // Only EXPECT macros serve here, as the ASSERT ones return from the function, which a
    // constructor does not allow.
    RightsNoticesTest() {
        EXPECT_FALSE(mSession.Create(Path("shop.tfp12")));
        EXPECT_FALSE(mSession.Open(Path("shop.tfp12"), mFile));
        AddAccount(*mFile, u"Joe", DBPrivileges::kDataEntryOnly, u"pw");
        AddAccount(*mFile, u"Ann", DBPrivileges::kDataEntryOnly, u"pw");
        // Writes to the account's stored data directly, after the account was added in the regular
        // way. Ann is left untouched as the contrast.
        EXPECT_FALSE(DBUserAccount::Named(*mFile, u"Joe").GetDataPos().Put(KPrivilegeDefs, DBPrivileges::kFullAccess));
    }
    // Closes whatever file mFile holds at the end, so a test that closes it midway opens another
    // into it, as the recovery test does.
    ~RightsNoticesTest() override { EXPECT_FALSE(mSession.CloseFileUser(mFile)); }

    UniversalPath Path(const std::string& name) const {
        return UniversalPath::FromPosixPath((mFolder / name).string());
    }

    // Members are built in this order and destroyed in reverse: the environment and the folder
    // outlast the session, and so does mNotices, which the session's callback writes to.
    const HostEnvironment mEnvironment;
    TempFolder mFolder;
    std::vector<unistring> mNotices;
    HostSession mSession{DBAuthenticationInfo::sEmptyInfo, [this](const unistring& line) { mNotices.push_back(line); }};
    std::shared_ptr<TFFileUser> mFile;
};

TEST_F(RightsNoticesTest, AnAccountChangedOutsideTheEngineIsWrittenDisabledWithANotice) {
    const unistring notice =
        u"The account \"Joe\" was changed outside the application and is written disabled (error 808)";
    ASSERT_FALSE(SaveFileAsXML(mSession, *mFile, Path("shop.xml"), {}));
    EXPECT_EQ(mNotices.back(), notice);
    std::vector<std::string> copied;
    std::vector<unistring> leftOut;
    ASSERT_FALSE(CopyMembers(*mFile, *FindCopyCatalog(u"accounts"), {u"Joe", u"Ann"}, false, copied, leftOut));
    // Drops the notice of the save and anything told since, so that the checks below see only what
    // the next two calls tell.
    mNotices.clear();
    // The names limit which accounts are told of: Ann alone is intact, so nothing is said, while
    // the empty list below covers all accounts and finds Joe.
    TellAccountsWrittenDisabled(mSession, *mFile, {u"Ann"});
    EXPECT_TRUE(mNotices.empty());
    TellAccountsWrittenDisabled(mSession, *mFile, {});
    EXPECT_EQ(mNotices, std::vector<unistring>{notice});

    // The saved file and the copied members must agree, since either can carry an account into
    // another file.
    for (const std::string& document : {ReadText(mFolder / "shop.xml"), Joined(copied).ToUTF8()}) {
        EXPECT_EQ(StateOf(document, "Joe"), "False");
        EXPECT_EQ(StateOf(document, "Ann"), "True");
    }

    // A file made from the save keeps Joe disabled, with a value that fits.
    ASSERT_FALSE(CreateFromDocument(mSession, Path("made.tfp12"), Path("shop.xml"), {}));
    std::shared_ptr<TFFileUser> made;
    ASSERT_FALSE(mSession.Open(Path("made.tfp12"), made));
    const DBUserAccount joe = DBUserAccount::Named(*made, u"Joe");
    // Joe's full access travels along, and it is the disabled state that holds it back. His
    // account counts as intact here because the new file has its own integrity value for it.
    EXPECT_TRUE(joe.IsIntact() && !joe.IsEnabled() && joe.HasFullAccess());
    EXPECT_TRUE(DBUserAccount::Named(*made, u"Ann").IsEnabled());
    EXPECT_FALSE(mSession.CloseFileUser(made));
}

// "Trusted" gets its mark through the script's own methods and "Plain" by a direct write, so
// recovery has to tell a genuine mark from a foreign one.
TEST_F(RightsNoticesTest, AMarkToRunWithFullAccessSetOutsideTheEngineBarsTheFileAndRecoveryClearsIt) {
    TFScriptCatalog& scripts = mFile->GetScriptCatalog();
    for (const char16_t* name : {u"Plain", u"Trusted"}) {
        TFScript script(scripts);
        ASSERT_FALSE(script.Create());
        ASSERT_FALSE(script.SetName(name));
        // The string view makes this compare the text; two bare pointers would compare addresses.
        if (name == std::u16string_view(u"Trusted")) script.SetPrivateMemberFlags(TFScript::kRunWithFullAccess);
        ASSERT_FALSE(script.Commit());
    }
    const HBAbstractKey plain = scripts.GetKeyByName(u"Plain");
    // The mark on the script alone, and not in the list of scripts, which still fits the check value.
    ASSERT_FALSE(scripts.GetMemberPos(plain).PutSwapped(KPrivateMemberFlags, TFScript::kRunWithFullAccess));
    // The scripts reference came from this file and is not used after the close; the catalog is
    // fetched anew from the recovered file.
    ASSERT_FALSE(mSession.CloseFileUser(mFile));
    EXPECT_EQ(mSession.Open(Path("shop.tfp12"), mFile).GetCode(), Error::kPrivilegesDamaged);

    mNotices.clear();
    ASSERT_FALSE(RecoverDatabase(mSession, Path("shop.tfp12"), Path("recovered.tfp12")));
    // Searches all the notices instead of the last one, as recovery may tell other things too.
    EXPECT_NE(std::ranges::find(mNotices,
                                u"The script 'Plain' was marked outside the application to run with full "
                                u"access; the mark is cleared. (error 808)"),
              mNotices.end());
    ASSERT_FALSE(mSession.Open(Path("recovered.tfp12"), mFile));
    TFScriptCatalog& recovered = mFile->GetScriptCatalog();
    EXPECT_FALSE(recovered.GetPrivateMemberFlags(recovered.GetKeyByName(u"Plain")) & TFScript::kRunWithFullAccess);
    EXPECT_TRUE(recovered.GetPrivateMemberFlags(recovered.GetKeyByName(u"Trusted")) & TFScript::kRunWithFullAccess);
}

/// The reps see the open deals that they own and that are worth something in all: their record-level calculation reads
/// the unstored Open, which reads Stage, calls Mine, which reads Owner, and reads the summary Total, which totals
/// Amount. Nothing that decides rights reads Notes.
class ReadByRightsTest : public RightsNoticesTest {
protected:
    // The base fixture has opened mFile and the member initializers below have added the table and
    // its fields before this body runs. The function comes before the privilege set, whose
    // calculation calls it by name.
    ReadByRightsTest() {
        DBFunction mine(mFile->GetFunctionCatalog());
        Must(mine.Create());
        Must(mine.Set(u"Mine", u"", Text(u"Deals::Owner = Get(AccountName)")));
        Must(mine.Commit());
        const HBAbstractKey table = mFile->GetTableAliasCatalog().GetBaseTableKey(deals);
        AddPrivilegeSet(*mFile, u"Reps", [&](DBPrivileges& set) {
            using Level = DBAccess::RowLevel;
            // kLimited leaves the decision to a calculation, which the next call supplies for
            // kView.
            Must(set.SetTableAccess(
                table, {Level::kAll, Level::kLimited, Level::kAll, Level::kNone, DBAccessLevel::kReadWrite}));
            Must(set.SetCalculation(table, DBAccess::Selector::kView, deals, Text(u"Open and Mine and Total > 0"),
                                    mFile->GetLocale()));
        });
    }

    /// The lines that a change of the field tells.
    std::vector<unistring> Change(const DBFieldSpec& spec, const std::function<Error(DBField&)>& change) {
        std::vector<unistring> lines;
        // The whole edit runs inside the callback, from opening the field to committing it, and
        // the first error ends it and fails the expectation.
        EXPECT_FALSE(ChangeTellingRights(
            *mFile,
            [&](TFFileUser& file) {
                DBField field(file, spec);
                if (Error error = field.Open()) return error;
                if (Error error = change(field)) return error;
                return field.Commit();
            },
            lines));
        return lines;
    }

    // The order of these declarations matters: Total takes the key of Amount, and the formula of
    // Open names Stage, so both must exist first.
    const HBAbstractKey deals = AddTable(*mFile, u"Deals");
    const DBFieldSpec stage = AddField(*mFile, deals, u"Stage");
    const DBFieldSpec owner = AddField(*mFile, deals, u"Owner");
    const DBFieldSpec notes = AddField(*mFile, deals, u"Notes");
    const DBFieldSpec amount = AddField(*mFile, deals, u"Amount", DBDataType::kNumber);
    const DBFieldSpec total = AddField(*mFile, deals, u"Total", DBDataType::kNumber, [&](DBField& field) {
        field.SetFieldType(DBField::FieldType::kSummary);
        field.SetSummaryDef({DBField::SummaryDef::Operation::kTotal, 0, {KUnknown, amount.GetFieldKey()}, {}});
    });
    const DBFieldSpec open =
        AddCalculatedField(*mFile, deals, u"Open", DBDataType::kNumber, u"Stage = \"open\"", DBField::kUnstored);
};

TEST_F(ReadByRightsTest, AChangeOfAFieldThatRightsReadThroughOthersNamesItAndTheSets) {
    // Builds both expected lines in order. For Stage they are: Changed the field "Deals::Stage",
    // on which rights depend; and: The privilege set "Reps" decides by the field "Deals::Stage"
    // which records it allows.
    const auto told = [](const char16_t* change, const char16_t* field) {
        const unistring what = u"the field \"Deals::" + unistring(field) + u"\"";
        return std::vector<unistring>{unistring(change) + u" " + what + u", on which rights depend",
                                      u"The privilege set \"Reps\" decides by " + what + u" which records it allows"};
    };
    // An option that leaves the field's values as they are still counts as a change worth telling.
    const auto prohibit = [](DBField& field) {
        field.SetOption(DBField::kProhibitModification);
        return Error();
    };
    EXPECT_EQ(Change(stage, prohibit), told(u"Changed", u"Stage"));    // through Open
    EXPECT_EQ(Change(owner, prohibit), told(u"Changed", u"Owner"));    // through Mine
    EXPECT_EQ(Change(amount, prohibit), told(u"Changed", u"Amount"));  // through Total
    // Same edit, but no path leads from the calculation to Notes, so silence shows that the lines
    // above come from the dependency and not from the edit.
    EXPECT_EQ(Change(notes, prohibit), std::vector<unistring>());
    // A new name is no new definition: formulas go by the field's key.
    EXPECT_EQ(Change(owner, [](DBField& field) { return field.SetName(u"Holder"); }), std::vector<unistring>());
    std::vector<unistring> lines;
    // Calls ChangeTellingRights itself because Change would commit the field after deleting it.
    // The deletion comes last, as it takes away a field that Open reads.
    ASSERT_FALSE(ChangeTellingRights(
        *mFile, [&](TFFileUser& file) { return DBField(file, stage).Delete(); }, lines));
    EXPECT_EQ(lines, told(u"Deleted", u"Stage"));
}

}  // namespace
}  // namespace Zelto::Test
