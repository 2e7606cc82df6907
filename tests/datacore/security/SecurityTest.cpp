/*
 * Checks who gets into a database file and what they may do there. The password test recomputes
 * the hash in Python; the sign-in tests reopen a temporary file with different credentials and
 * compare the resulting error; the rights tests set up limited accounts with a full-access session
 * and then act through sessions of those accounts. Reopening changes who the database is signed in
 * as, so what a test does next runs with the rights of the last sign-in.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basekit/text/Text.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListIterPtr.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivilegeExtensions.h"
#include "datacore/security/DBUserAccount.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/datacore/TempDatabase.h"

namespace Zelto {
namespace {

using namespace Zelto::Test;
using Level = DBAccessLevel;
using RowLevel = DBAccess::RowLevel;

/// The error of opening, changing and committing an account.
Error EditAccount(const DBFileUser& file, const unistring& name, const std::function<Error(DBUserAccount&)>& edit) {
    // The steps stop at the first error, so a refusal by Open(), by the edit or by Commit()
    // reaches the caller alike, and after a refused edit nothing is committed.
    DBUserAccount account = DBUserAccount::Named(file, name);
    if (Error error = account.Open()) return error;
    if (Error error = edit(account)) return error;
    return account.Commit();
}

// The account and its privilege set share `name`, so each call on a file needs a new one. The
// returned credentials can go straight to OpenInNewSession().
DBAuthenticationInfo AddUser(DBFileUser& file, const unistring& name, uint16_t options) {
    return AddAccount(file, name, AddPrivilegeSet(file, name, [&](DBPrivileges& set) { set.SetFileOptions(options); }));
}

/// The 20-byte PBKDF2 (SHA-512) of a password, as Python computes it, with the salt that `password` holds.
std::string ExpectedHash(const DBPassword& password, const std::string& text, unsigned rounds) {
    DBPassword::Salt salt;
    DBPassword::PasswordHash hash;
    password.Get(salt, hash);
    std::string saltList;
    // The list becomes part of Python source, where a trailing comma is allowed: bytes 7 and 200
    // give bytes([7,200,]).
    for (const int byte : salt) saltList += std::to_string(byte) + ",";
    // `text` is pasted in as source too, so it must bring its own Python quotes. Writing to
    // sys.stdout.buffer passes the 20 bytes on raw, without any text encoding.
    return RunPython("import hashlib, sys\nsys.stdout.buffer.write(hashlib.pbkdf2_hmac('sha512', " + text +
                     ".encode(), bytes([" + saltList + "]), " + std::to_string(rounds) + ", 20))")
        .output;
}

std::string HashOf(const DBPassword& password) {
    DBPassword::Salt salt;
    DBPassword::PasswordHash hash;
    password.Get(salt, hash);
    // Built from a range, the string keeps zero bytes and can be compared with what Python wrote.
    return std::string(hash.begin(), hash.end());
}

TEST(PasswordTest, IsPBKDF2OfTheComposedText) {
    // The e and the U+0301 after it are composed to U+00E9 before hashing, which is the form the
    // Python literal spells.
    const DBPassword password(u"Ame\u0301lie");
    EXPECT_EQ(HashOf(password), ExpectedHash(password, "'Am\\xe9lie'", 210000));
    // An account without a password is opened without paying for the slow hash.
    const DBPassword none(u"");
    EXPECT_EQ(HashOf(none), ExpectedHash(none, "''", 1));
    EXPECT_FALSE(password.Verify(u""));
    // A DBPassword made without a text matches nothing, not even the empty password, whereas one
    // made from "" does match it.
    EXPECT_FALSE(DBPassword().Verify(u""));
    EXPECT_TRUE(DBPassword(u"").Verify(u""));
    // Each password has its own salt, so two of the same text differ. A text must be checked with
    // Verify(), not by comparing objects.
    EXPECT_NE(DBPassword(u""), DBPassword(u""));
}

TEST(SignInTest, AdmitsOnlyTheRightCredentials) {
    TempDatabase db;
    const auto joe = AddAccount(db.File(), u"Joe", DBPrivileges::kDataEntryOnly, u"swordfish");
    AddAccount(db.File(), u"Gone", DBPrivileges::kDataEntryOnly);
    Must(EditAccount(db.File(), u"Gone", [](auto& account) { return account.SetEnabled(false); }));
    AddAccount(db.File(), u"Remote", DBPrivileges::kDataEntryOnly);
    Must(EditAccount(db.File(), u"Remote",
                     [](auto& account) { return account.SetUserType(DBUserAccount::UserType::kExternalServer); }));
    // The account exists and its password is right, but its privilege set is unknown, so signing
    // in ends with kNoPrivilege and not as a wrong password.
    AddAccount(db.File(), u"Setless", KUnknown);
    Must(db->GetUserAccountCatalog().SetDefaultLogin(joe));

    DBAuthenticationInfo guest, token, web(u"Admin", u"");
    guest.SetToPredefined(DBAuthenticationInfo::Type::kGuest);
    token.SetOAuthInfo({.requestId = {}, .identifier = {}, .token = u"x", .provider = {}, .accountName = u"Admin"});
    web.SetPrivilegeExtension(DBPrivilegeExtensions::kWebPublishing);
    // An unknown name and a wrong password give the same error, so the answer does not tell them
    // apart. Gone and Setless come with the right password and get the more exact reason. A token
    // is refused although it names the existing Admin.
    const std::pair<DBAuthenticationInfo, Error> refused[] = {
        {{u"Joe", u"Swordfish"}, Error::kInvalidAccountOrPassword},
        {{u"Joe", u""}, Error::kInvalidAccountOrPassword},
        {{u"Nobody", u""}, Error::kInvalidAccountOrPassword},
        {{u"", u""}, Error::kInvalidAccountOrPassword},
        {{u"Remote", u""}, Error::kInvalidAccountOrPassword},
        {token, Error::kInvalidAccountOrPassword},
        {{u"Gone", u""}, Error::kAccountInactive},
        {guest, Error::kAccountInactive},
        {{u"Setless", u""}, Error::kNoPrivilege},
        {web, Error::kNoPrivilege},
    };
    for (const auto& [credentials, error] : refused)
        EXPECT_EQ(db.TryReopen(credentials), error) << credentials.GetUserName();

    const std::string bytes = ReadFile(db.Path().GetPosixPath());
    // The default login can give Joe's password back, as the check after the change to Admin
    // shows, yet neither its 8-bit nor its UTF-16 spelling may appear in the file. The length 9 is
    // passed because the view would otherwise end at the first zero byte; it covers "sword".
    for (const std::string_view spelling : {std::string_view("swordfish"), std::string_view("s\0w\0o\0r\0d", 9)}) {
        EXPECT_EQ(bytes.find(spelling), std::string::npos);
    }

    EXPECT_EQ(db.Reopen().GetAccountName(), u"Joe");
    // Joe gets an empty text for the stored password; the same call gives "swordfish" once Admin
    // is signed in.
    EXPECT_EQ(db->GetUserAccountCatalog().GetDefaultLogin().GetPassword(), u"");
    // A refused Relogin() must leave the session as it was, with Joe still signed in.
    EXPECT_EQ(db->Relogin({u"Gone", u""}), Error::kAccountInactive);
    EXPECT_EQ(db->GetAccountName(), u"Joe");
    Must(db->Relogin({u"ADMIN", u""}));
    EXPECT_EQ(db->GetUserAccountCatalog().GetDefaultLogin().GetPassword(), u"swordfish");
    {
        DBPrivilegeExtensions extension(db->GetPrivilegeExtensionsCatalog(), HBAbstractKey(1));
        Must(extension.Open());
        // Admin's password alone did not admit `web` above. Adding the full-access set to the
        // extension is what lets the same credentials in at the end.
        Must(extension.AddPrivilegeSet(DBPrivileges::kFullAccess));
        Must(extension.Commit());
        // With no default login left, opening without credentials has nothing to fall back on and
        // asks for an account.
        Must(db->GetUserAccountCatalog().SetDefaultLogin({}));
    }
    EXPECT_EQ(db.TryReopen(), Error::kAccountRequired);
    EXPECT_TRUE(db.Reopen(web).HasGlobalAccess());
}

TEST(SignInTest, FindsAnAccountWhateverTheCaseAndCompositionOfItsName) {
    TempDatabase db;
    // The second name is long enough that the list of names knows it by a digest.
    const unistring tail(60, u'x');
    AddAccount(db.File(), u"Jose\u0301", DBPrivileges::kDataEntryOnly, u"pw");
    AddAccount(db.File(), u"Ame\u0301lie " + tail, DBPrivileges::kDataEntryOnly, u"pw");
    // A Greek question mark is a semicolon, a long s an s and a Kelvin sign a K.
    AddAccount(db.File(), u"Night\u037Eshift", DBPrivileges::kDataEntryOnly, u"pw");
    AddAccount(db.File(), u"Ro\u017Fa \u212Aay", DBPrivileges::kDataEntryOnly, u"pw");
    for (const unistring& typed : {unistring(u"Jos\u00e9"), unistring(u"JOS\u00c9"), unistring(u"jose\u0301"),
                                   u"AM\u00c9LIE " + tail.Uppercased(), u"am\u00e9lie " + tail,
                                   unistring(u"NIGHT;SHIFT"), unistring(u"Rosa Kay")}) {
        EXPECT_EQ(db.TryReopen({typed, u"pw"}), Error::kNone) << typed.ToUTF8();
    }
    // Accents count, so "Jose" is not "José". The long name with one more x shows that its end
    // matters too, digest or not, and a colon is no semicolon.
    for (const unistring& typed :
         {unistring(u"Jose"), u"Amelie " + tail, u"Am\u00e9lie " + tail + u"x", unistring(u"Night:shift")}) {
        EXPECT_EQ(db.TryReopen({typed, u"pw"}), Error::kInvalidAccountOrPassword) << typed.ToUTF8();
    }
    // The sign-ins above were with data entry accounts or were refused, so the file is opened
    // again with its default login, which may create accounts.
    db.Reopen();
    DBUserAccount other(db->GetUserAccountCatalog());
    Must(other.Create());
    EXPECT_EQ(other.SetName(u"JOS\u00c9"), Error::kNameExists);
    EXPECT_EQ(other.SetName(u"AME\u0301LIE " + tail), Error::kNameExists);
    EXPECT_EQ(other.SetName(u"night;shift"), Error::kNameExists);
    // Names are compared whole: "Kay" is free although "Rosa Kay" exists. A clash is reported by
    // SetName() itself, before any Commit().
    EXPECT_EQ(other.SetName(u"\u212Aay"), Error::kNone);
    EXPECT_EQ(other.SetName(u"ROSA KAY"), Error::kNameExists);
    Must(other.SetName(u"Jos\u00e9 2"));
    other.Abort();
}

TEST(SignInTest, AnExpiredPasswordMustBeReplaced) {
    TempDatabase db;
    auto joe = AddAccount(db.File(), u"Joe",
                          AddPrivilegeSet(db.File(), u"Strict", [](auto& set) { set.SetMinPasswordLength(4); }));
    Must(EditAccount(db.File(), u"Joe", [](auto& account) { return account.SetForceExpire(true); }));
    EXPECT_EQ(db.TryReopen(joe), Error::kPasswordExpired);
    // `joe` now carries the old password and the new one, and both are needed to get past the
    // expiry. Three characters fall below the minimum of 4; four just reach it.
    joe.SetNewPassword(u"abc");
    EXPECT_EQ(db.TryReopen(joe), Error::kPasswordTooShort);
    joe.SetNewPassword(u"abcd");
    EXPECT_EQ(db.Reopen(joe).GetUpdatedPassword(), u"abcd");
    // `joe` still carries the old password, which stopped being valid with the change. The new one
    // alone now signs in, and the account no longer counts as expired.
    EXPECT_EQ(db.TryReopen(joe), Error::kInvalidAccountOrPassword);
    EXPECT_EQ(db.TryReopen({u"Joe", u"abcd"}), Error::kNone);
}

TEST(SignInTest, AnAccountChangedBehindTheEngineIsRefusedAsDamageAndRecoveryKeepsItDisabled) {
    TempDatabase db;
    const auto joe = AddAccount(db.File(), u"Joe", DBPrivileges::kDataEntryOnly, u"pw");
    const auto ann = AddAccount(db.File(), u"Ann", DBPrivileges::kDataEntryOnly, u"pw");
    // Writing to the stored data directly passes by the account object, so the integrity value is
    // not renewed. For Joe the privileges no longer fit it; for Ann the value itself is removed.
    Must(DBUserAccount::Named(db.File(), u"Joe").GetDataPos().Put(KPrivilegeDefs, DBPrivileges::kFullAccess));
    // Where the integrity value lies.
    Must(DBUserAccount::Named(db.File(), u"Ann").GetDataPos().Delete(HBAbstractKey(6)));
    // No password could tell of such a change, so it is no wrong one.
    EXPECT_EQ(db.TryReopen(joe), Error::kFileDamaged);
    EXPECT_EQ(db.TryReopen(ann), Error::kFileDamaged);
    // An unknown name leads to no account that could be damaged, so it keeps the usual error.
    EXPECT_EQ(db.TryReopen({u"Nobody", u"pw"}), Error::kInvalidAccountOrPassword);

    const std::string log = db.Recover("recovered.tfp12");
    const auto target = UniversalPath::FromPosixPath(db.Folder() / "recovered.tfp12");
    std::shared_ptr<DBFileUser> file;
    // Recovery does not bring the accounts back into use: both are refused in the recovered file
    // too, while opening it without credentials works.
    for (const auto& changed : {joe, ann}) EXPECT_NE(db.Session().OpenFileUser(target, file, changed), Error::kNone);
    Must(db.Session().OpenFileUser(target, file));
    for (const char16_t* name : {u"Joe", u"Ann"}) {
        const DBUserAccount account = DBUserAccount::Named(*file, name);
        // The recovered accounts pass the integrity check again, so it is the disabled state that
        // keeps them shut.
        EXPECT_TRUE(account.IsIntact() && !account.IsEnabled());
    }
    EXPECT_THAT(log, testing::HasSubstr("The account 'Joe' was changed outside the application and stays disabled."));

    // Somebody with full access can seal the accounts as they now are.
    Must(db.Reopen().GetUserAccountCatalog().UpdateCRCMethod());
    EXPECT_TRUE(db.Reopen(joe).HasGlobalAccess());
}

TEST(RightsTest, EachCatalogTakesItsPrivilege) {
    using Getter = DBCatalog& (*)(DBFileUser&);
    // Pairs each catalog with the privileges that let a user create members in it. Where two are
    // joined, either is enough; with kNone, none of the privileges granted below suffices.
    const std::pair<Getter, uint16_t> catalogs[] = {
        {[](DBFileUser& f) -> DBCatalog& { return f.GetTableCatalog(); }, Privilege::kManageDatabase},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetTableAliasCatalog(); }, Privilege::kManageDatabase},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetFieldCatalog(kFirstTable); }, Privilege::kManageDatabase},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetRelationCatalog(); }, Privilege::kManageDatabase},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetBaseDirectoryCatalog(); }, Privilege::kManageDatabase},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetFileRefCatalog(); },
         Privilege::kManageDatabase | Privilege::kCreateValueLists},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetValueListCatalog(); }, Privilege::kCreateValueLists},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetUserAccountCatalog(); }, Privilege::kManageAccounts},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetPrivilegeExtensionsCatalog(); },
         Privilege::kManageExtendedPrivileges},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetFunctionCatalog(); }, Privilege::kNone},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetPrivilegesCatalog(); }, Privilege::kNone},
        {[](DBFileUser& f) -> DBCatalog& { return f.GetAuthFileCatalog(); }, Privilege::kNone},
    };
    TempDatabase db;
    for (const uint16_t granted : {Privilege::kPrint, Privilege::kManageDatabase, Privilege::kCreateValueLists,
                                   Privilege::kManageAccounts, Privilege::kManageExtendedPrivileges}) {
        // The privilege's number serves as the account name, which gives each pass an account and
        // a session of its own.
        DBFileUser& user = db.OpenInNewSession(AddUser(db.File(), unistring::NumToString(granted), granted));
        for (const auto& [get, needed] : catalogs) {
            SCOPED_TRACE(get(user).GetCatalogName().ToUTF8() + " with " + std::to_string(granted));
            // & is evaluated before ?:, so one matching bit is enough to expect success:
            // kCreateValueLists opens both the file reference and the value list catalog. The new
            // members are not committed.
            EXPECT_EQ(get(user).MakeMember(KUnknown)->Create(), granted & needed ? Error::kNone : Error::kNoPrivilege);
            // With privileges raised the same call must succeed, which shows that a refusal came
            // from the missing right. They have to be lowered again, or the next catalog would be
            // tested with them raised.
            user.SetPrivileges(true);
            EXPECT_EQ(get(user).MakeMember(KUnknown)->Create(), Error::kNone);
            user.SetPrivileges(false);
        }
    }

    DBFileUser& user = db.OpenInNewSession(AddAccount(db.File(), u"Reader", DBPrivileges::kReadOnlyAccess));
    DBSchema schema(user);
    EXPECT_EQ(DBTable(schema.GetTableCatalog(), kFirstTable).Delete(), Error::kNoPrivilege);
    EXPECT_EQ(DBTableAlias(user, kFirstOccurrence).Open(), Error::kNoPrivilege);
    EXPECT_EQ(DBField(user, AddField(db.File(), kFirstOccurrence, u"Serial")).SetNextSerialValue(u"7"),
              Error::kNoPrivilege);
    EXPECT_EQ(user.GetUserAccountCatalog().SetDefaultLogin({u"Reader", u""}), Error::kNoPrivilege);
    EXPECT_EQ(user.GetAuthFileCatalog().SetRequiresAuthorization({}), Error::kNoPrivilege);
    // The outcome of SavePreferences() depends on what was changed: a reader may save the print
    // setting, and the other session sees it, but may not change the opening script.
    user.GetPreferences().printType = 2;
    EXPECT_EQ(user.SavePreferences(), Error::kNone);
    EXPECT_EQ(db->GetPreferences().printType, 2);
    user.GetPreferences().firstWindowOpenScript = HBAbstractKey(1);
    EXPECT_EQ(user.SavePreferences(), Error::kNoPrivilege);
}

TEST(RightsTest, ExceptionsLieOverDefaultsAndReadBack) {
    TempDatabase db;
    const HBAbstractKey hidden = AddTable(db.File(), u"Hidden");
    const DBFieldSpec secret = AddField(db.File(), hidden, u"Secret");
    const DBFieldSpec name = AddField(db.File(), kFirstOccurrence, u"Name");
    const DBFieldSpec salary = AddField(db.File(), kFirstOccurrence, u"Salary");
    const HBAbstractKey seen = AddValueList(db.File(), u"Seen", u"a");
    const HBAbstractKey unseen = AddValueList(db.File(), u"Unseen", u"b");
    const DBAccess limited(RowLevel::kNone, RowLevel::kAll, RowLevel::kLimited, RowLevel::kNone, Level::kReadWrite);
    const auto clerk =
        AddAccount(db.File(), u"Clerk", AddPrivilegeSet(db.File(), u"Clerks", [&](DBPrivileges& set) {
                       set.SetFileOptions(Privilege::kEditingCommands | Privilege::kPrint);
                       // The field and calculation exceptions are set before the table's own
                       // access, and the checks below find all three, so SetTableAccess() must
                       // leave alone what the table already has.
                       set.SetFieldAccess(kFirstTable, salary.GetFieldKey(), Level::kNone);
                       Must(set.SetCalculation(kFirstTable, DBAccess::Selector::kEdit, kFirstOccurrence,
                                               Text(u"Name = \"x\""), Locale()));
                       set.SetTableAccess(kFirstTable, limited);
                       set.SetApplicationAccess(KLayoutDefs, HBAbstractKey(4), {Level::kReadWrite, Level::kReadOnly});
                       DBValueListCatalog::SetDefaultPrivileges(set, Level::kReadOnly);
                       // Lies over the default set just before: `seen` falls back to kReadOnly,
                       // while `unseen` is closed.
                       DBValueListCatalog::SetPrivileges(set, unseen, Level::kNone);
                   }));

    DBFileUser& file = db.Reopen(clerk);
    const DBPrivileges rights(file);
    EXPECT_EQ(rights.GetTableAccess(kFirstTable), limited);
    EXPECT_EQ(rights.GetDefaultTableAccess(), DBAccess());
    Text condition;
    HBAbstractKey context;
    Must(rights.GetCalculationText(kFirstTable, DBAccess::Selector::kEdit, context, condition, Locale()));
    EXPECT_EQ(unistring(condition.view()), u"Name = \"x\"");
    EXPECT_EQ(rights.GetApplicationAccess(KLayoutDefs, HBAbstractKey(4)).dataLevel, Level::kReadOnly);
    // One layout's exception raises the maximum for layouts; scripts have no exception and stay at
    // kNone.
    EXPECT_EQ(rights.GetMaxApplicationAccess(KLayoutDefs), Level::kReadWrite);
    EXPECT_EQ(rights.GetMaxApplicationAccess(KScriptDefs), Level::kNone);
    EXPECT_TRUE(file.HasAccess(Privilege::kPrint));
    EXPECT_FALSE(file.HasAccess(Privilege::kExport));
    EXPECT_FALSE(file.HasNormalMenuAccess());

    // `name` takes the table's kReadWrite, `salary` is closed by its own exception, and `secret`
    // falls under the default DBAccess() for tables without an exception.
    EXPECT_EQ(DBField(file, name).GetAccessLevel(), Level::kReadWrite);
    EXPECT_EQ(DBField(file, salary).GetAccessError(), Error::kFieldAccessDenied);
    EXPECT_EQ(DBField(file, secret).GetAccessError(), Error::kFieldAccessDenied);
    EXPECT_EQ(DBSortSpec{DBSortSpec::Entry(salary)}.Validate(file.GetTableAliasCatalog()),
              Error::kSortFieldAccessDenied);
    DBValueListIterPtr items;
    EXPECT_EQ(items.Setup(DBValueList(file, seen), nullptr, KUnknown, DBDataType::kText, Locale()), Error::kNone);
    EXPECT_EQ(items.Setup(DBValueList(file, unseen), nullptr, KUnknown, DBDataType::kText, Locale()),
              Error::kNoPrivilege);
    // Read-only access is enough to use the items, as above, but not to open the list itself.
    EXPECT_EQ(DBValueList(file, seen).Open(), Error::kNoPrivilege);
    EXPECT_EQ(DBFunction(file, HBAbstractKey(1)).GetBodyAsText(condition), Error::kNoPrivilege);
}

TEST(RightsTest, APasswordRuleOfNoneIsNoRuleStored) {
    TempDatabase db;
    const HBAbstractKey set = AddPrivilegeSet(db.File(), u"Strict", [](DBPrivileges& strict) {
        Must(strict.SetMinPasswordLength(8));
        Must(strict.SetPasswordExpiration(0));
    });
    // Reads the stored data through a new object, so it sees what was committed and not what an
    // open object holds.
    const auto stored = [&](uint8_t key) {
        return DBPrivileges(db.File(), set).GetDataPos().At(HBAbstractKey(key)).Exists();
    };
    // Key 13 appears with a minimum length of 8 and goes when that is set to 0. Setting the
    // expiration to 0 leaves nothing under key 12.
    EXPECT_TRUE(stored(13));
    EXPECT_FALSE(stored(12));
    DBPrivileges strict(db.File(), set);
    // The setter needs Open() first; without it the change is refused even in a full-access
    // session.
    EXPECT_EQ(strict.SetMinPasswordLength(0), Error::kNoPrivilege);
    Must(strict.Open());
    Must(strict.SetMinPasswordLength(0));
    Must(strict.Commit());
    EXPECT_FALSE(stored(13));
    // A rule that is not stored reads as 0, so callers need not tell an absent rule from none.
    EXPECT_EQ(DBPrivileges(db.File(), set).GetMinPasswordLength(), 0);
}

TEST(RightsTest, NobodyRaisesTheirOwnRights) {
    TempDatabase db;
    DBFileUser& manager = db.OpenInNewSession(AddUser(db.File(), u"Manager", Privilege::kManageAccounts));
    DBFileUser& joe = db.OpenInNewSession(AddUser(db.File(), u"Joe", Privilege::kChangePassword));
    DBFileUser& ann = db.OpenInNewSession(AddUser(db.File(), u"Ann", Privilege::kNone));
    const auto promote = [](DBUserAccount& account) { return account.SetPrivilegesKey(DBPrivileges::kFullAccess); };
    const auto move = [](DBUserAccount& account) { return account.SetPrivilegesKey(DBPrivileges::kDataEntryOnly); };
    const auto setPassword = [](DBUserAccount& account) { return account.SetPassword({}); };

    // Managing accounts stops short of full access: the manager can neither take it nor change or
    // delete an account that has it, but may set Ann's password.
    EXPECT_EQ(EditAccount(manager, u"Manager", promote), Error::kNoPrivilege);
    EXPECT_EQ(EditAccount(manager, u"Admin", setPassword), Error::kNoPrivilege);
    EXPECT_EQ(DBUserAccount::Named(manager, u"Admin").Delete(), Error::kNoPrivilege);
    EXPECT_FALSE(DBUserAccount::Named(manager, u"Admin").GetDBPassword().IsSet());
    EXPECT_EQ(EditAccount(manager, u"Ann", setPassword), Error::kNone);

    // kChangePassword covers the user's own password, but not a move to another privilege set,
    // another user's password or deleting the account. Ann lacks it and cannot change even her
    // own.
    EXPECT_EQ(EditAccount(joe, u"Joe", setPassword), Error::kNone);
    EXPECT_EQ(EditAccount(joe, u"Joe", move), Error::kNoPrivilege);
    EXPECT_EQ(EditAccount(joe, u"Ann", setPassword), Error::kNoPrivilege);
    EXPECT_EQ(DBUserAccount::Named(joe, u"Joe").Delete(), Error::kNoPrivilege);
    EXPECT_EQ(EditAccount(ann, u"Ann", setPassword), Error::kNoPrivilege);

    EXPECT_EQ(EditAccount(db.File(), u"Admin", move), Error::kFullAccessAccountProtected);
    // The guest account and the predefined privilege set cannot be deleted, even by a full-access
    // session.
    EXPECT_EQ(DBUserAccount(db.File(), DBUserAccount::kGuestKey).Delete(), Error::kNoPrivilege);
    EXPECT_EQ(DBPrivileges(db.File(), DBPrivileges::kReadOnlyAccess).Delete(), Error::kNoPrivilege);
    // All accounts may be replaced while the session keeps its rights.
    Must(DBUserAccount::Named(db.File(), u"Admin").Delete());
    // The manager was refused such a promotion; this session has full access itself and may give
    // it.
    EXPECT_EQ(EditAccount(db.File(), u"Joe", promote), Error::kNone);
}

}  // namespace
}  // namespace Zelto
