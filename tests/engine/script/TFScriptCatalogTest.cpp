#include <functional>

#include "basekit/crypto/HashDigest.h"
#include "basekit/thread/Task.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/security/DBPrivileges.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto {
namespace {

using TFScriptCatalogTest = Test::ScriptFixture;
using FolderOrder = DBByCustomOrderWithFolders<TFScriptCatalog, TFScript>;
using enum DBCatalogMember::MemberFlags;

TEST_F(TFScriptCatalogTest, TheCheckValueShowsAFlagThatWasSetBehindTheCatalog) {
    EXPECT_FALSE(Scripts().HasBeenTampered());
    const HBAbstractKey key = AddScript(u"Plain");
    {
        TFScript other(Scripts(), AddScript(u"Trusted"));
        ASSERT_EQ(other.Open(), Error::kNone);
        other.SetPrivateMemberFlags(TFScript::kRunWithFullAccess);
        other.SetName(u"Renamed");
        ASSERT_EQ(other.Commit(), Error::kNone);
        ASSERT_EQ(TFScript(Scripts(), AddScript(u"Short-lived")).Delete(), Error::kNone);
    }
    EXPECT_FALSE(mDatabase.Reopen().GetScriptCatalog().HasBeenTampered());

    for (HBPosition place : {Scripts().GetMemberPos(key), Scripts().GetDataPos().At(KList + key)}) {
        place.PutSwapped(KPrivateMemberFlags, TFScript::kRunWithFullAccess);
    }
    EXPECT_TRUE(mDatabase.Reopen().GetScriptCatalog().HasBeenTampered());
}

/// The check value as the file format defines it: MD5 over each script's private flags, eight bytes big-endian, and its
/// name in UTF-16 low byte first, in key order.
std::string ExpectedCheckValue(const TFScriptCatalog& scripts) {
    HashDigest digest(HashDigest::Algorithm::kMD5);
    for (const HBAbstractKey& key : scripts.GetMemberKeys()) {
        const uint64_t flags = scripts.GetPrivateMemberFlags(key);
        for (int shift = 56; shift >= 0; shift -= 8) digest.Update(std::string(1, char(flags >> shift)));
        unistring name;
        scripts.GetMemberPos(key).Get(KName, name);
        for (char16_t unit : name) {
            digest.Update(std::string{char(unit & 0xFF), char(unit >> 8)});
        }
    }
    return digest.Finalize();
}

std::string StoredCheckValue(const TFScriptCatalog& scripts) {
    std::string bytes;
    scripts.GetDataPos().Get(KGlobal, bytes);
    return bytes;
}

TEST_F(TFScriptCatalogTest, TheStoredCheckValueFollowsEveryKindOfChange) {
    const auto change = [&](const HBAbstractKey& key, const std::function<void(TFScript&)>& edit) {
        TFScript script(Scripts(), key);
        ASSERT_EQ(script.Open(), Error::kNone);
        edit(script);
        ASSERT_EQ(script.Commit(), Error::kNone);
    };
    std::vector<HBAbstractKey> keys;
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"new scripts",
         [&] {
             for (const char16_t* name : {u"One", u"Two", u"Three"}) keys.push_back(AddScript(name));
         }},
        {"the last renamed", [&] { change(keys[2], [](TFScript& script) { script.SetName(u"Third"); }); }},
        {"the last marked",
         [&] {
             change(keys[2], [](TFScript& script) { script.SetPrivateMemberFlags(TFScript::kRunWithFullAccess); });
         }},
        {"one before the last renamed", [&] { change(keys[1], [](TFScript& script) { script.SetName(u"Second"); }); }},
        {"the last deleted", [&] { ASSERT_EQ(TFScript(Scripts(), keys[2]).Delete(), Error::kNone); }},
        {"a new one after the deleted", [&] { keys.push_back(AddScript(u"Four")); }},
        {"a new one through another object of the catalog",
         [&] {
             TFScriptCatalog other(Scripts());
             TFScript script(other);
             ASSERT_EQ(script.Create(), Error::kNone);
             script.SetName(u"Elsewhere");
             ASSERT_EQ(script.Commit(), Error::kNone);
         }},
        {"a new one after that", [&] { keys.push_back(AddScript(u"Five")); }},
        {"one in a file opened again",
         [&] {
             mDatabase.Reopen();
             keys.push_back(AddScript(u"Six"));
         }},
        {"the first deleted", [&] { ASSERT_EQ(TFScript(Scripts(), keys[0]).Delete(), Error::kNone); }},
        {"a new one in the first one's place",
         [&] {
             TFScript script(Scripts());
             ASSERT_EQ(script.Create(keys[0]), Error::kNone);
             script.SetName(u"Again");
             ASSERT_EQ(script.Commit(), Error::kNone);
         }},
    };
    for (const auto& [what, step] : steps) {
        SCOPED_TRACE(what);
        step();
        EXPECT_EQ(StoredCheckValue(Scripts()), ExpectedCheckValue(Scripts()));
    }
    EXPECT_EQ(Scripts().GetMemberKeys().size(), 6u);
    EXPECT_FALSE(mDatabase.Reopen().GetScriptCatalog().HasBeenTampered());
}

/// The lines of a recovery that tell of damaged rights.
class DamagedRightsLines : public DBLogger {
public:
    void LogString(const unistring& text, int code) override {
        if (code == Error::kPrivilegesDamaged) lines.push_back(text);
    }
    std::vector<unistring> lines;
};

TEST_F(TFScriptCatalogTest, AMarkToRunWithFullAccessCountsOnlyWhereTheCheckValueVouchesForIt) {
    const auto marked = [&](const HBAbstractKey& key) {
        return (Scripts().GetPrivateMemberFlags(key) & TFScript::kRunWithFullAccess) != 0;
    };
    // What is changed behind the catalog, and whether the mark that the catalog gave stays through a recovery.
    struct Case {
        const char* what;
        std::function<void(TFScriptCatalog&, const HBAbstractKey& plain, const HBAbstractKey& trusted)> change;
        bool trustedKeepsMark;
        size_t clearedMarks;
    };
    const Case cases[] = {
        {"the mark on the script alone",
         [](TFScriptCatalog& scripts, const HBAbstractKey& plain, const HBAbstractKey&) {
             scripts.GetMemberPos(plain).PutSwapped(KPrivateMemberFlags, TFScript::kRunWithFullAccess);
         },
         true, 1},
        {"the mark on a new script without an entry",
         [](TFScriptCatalog& scripts, const HBAbstractKey&, const HBAbstractKey&) {
             HBPosition extra = scripts.GetMemberPos(HBAbstractKey(50));
             extra.Put(KName, unistring(u"Plain"));
             extra.PutSwapped(KPrivateMemberFlags, TFScript::kRunWithFullAccess);
         },
         true, 1},
        {"the mark in both places, and so neither check value fits",
         [](TFScriptCatalog& scripts, const HBAbstractKey& plain, const HBAbstractKey&) {
             for (HBPosition place : {scripts.GetMemberPos(plain), scripts.GetDataPos().At(KList + plain)}) {
                 place.PutSwapped(KPrivateMemberFlags, TFScript::kRunWithFullAccess);
             }
         },
         false, 2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        mDatabase.Reopen();
        for (const HBAbstractKey& key : Scripts().GetMemberKeys())
            ASSERT_EQ(TFScript(Scripts(), key).Delete(), Error::kNone);
        const HBAbstractKey plain = AddScript(u"Plain", {StepId::kComment});
        const auto trusted = BeginScript(u"Trusted", {StepId::kComment});
        trusted->SetPrivateMemberFlags(TFScript::kRunWithFullAccess);
        ASSERT_EQ(trusted->Commit(), Error::kNone);
        const HBAbstractKey trustedKey = trusted->GetKey();
        EXPECT_FALSE(mDatabase.Reopen().GetScriptCatalog().HasBeenTampered());

        each.change(Scripts(), plain, trustedKey);
        EXPECT_TRUE(mDatabase.Reopen().GetScriptCatalog().HasBeenTampered());

        Task task;
        DamagedRightsLines log;
        RecoverInfo info(log);
        ASSERT_EQ(Scripts().Recover(task, info), Error::kNone);
        for (const HBAbstractKey& key : Scripts().GetMemberKeys())
            EXPECT_EQ(marked(key), key == trustedKey && each.trustedKeepsMark);
        EXPECT_FALSE(Scripts().HasBeenTampered());
        EXPECT_EQ(log.lines.size(), each.clearedMarks);
        for (const unistring& line : log.lines) {
            EXPECT_TRUE(line.ends_with(u"to run with full access; the mark is cleared.")) << line.ToUTF8();
        }
    }
}

TEST_F(TFScriptCatalogTest, ARestrictedAccountDoesOnlyWhatItsPrivilegesAllow) {
    const HBAbstractKey denied = AddScript(u"Denied", {StepId::kComment});
    const HBAbstractKey runnable = AddScript(u"Runnable", {StepId::kComment});
    const HBAbstractKey editable = AddScript(u"Editable", {StepId::kComment});
    const auto trusted = BeginScript(u"Trusted", {StepId::kComment});
    trusted->SetPrivateMemberFlags(TFScript::kRunWithFullAccess);
    ASSERT_EQ(trusted->Commit(), Error::kNone);

    TFScriptCatalog& scripts = OpenRestricted([&](DBPrivileges& privileges) {
                                   TFScriptCatalog::SetDefaultPrivileges(privileges, DBAccessLevel::kReadWrite);
                                   TFScriptCatalog::SetPrivileges(privileges, denied, DBAccessLevel::kNone);
                                   TFScriptCatalog::SetPrivileges(privileges, runnable, DBAccessLevel::kReadOnly);
                               }).GetScriptCatalog();
    const struct {
        HBAbstractKey key;
        const char16_t* name;
        int steps;
        Error::Code edit;
    } cases[] = {
        {denied, u"<unknown>", 0, Error::kNoPrivilege},
        {runnable, u"Runnable", 1, Error::kNoPrivilege},
        {trusted->GetKey(), u"Trusted", 1, Error::kNoPrivilege},
        {editable, u"Editable", 1, Error::kNone},
    };
    for (const auto& c : cases) {
        TFScript script(scripts, c.key);
        EXPECT_EQ(script.GetName(), c.name);
        EXPECT_EQ(script.GetStepList().GetCount(), c.steps) << c.key;
        EXPECT_EQ(script.Open(), c.edit) << c.key;
        EXPECT_EQ(script.Delete(), c.edit) << c.key;
    }
    EXPECT_EQ(TFScript(scripts).Create(), Error::kNoPrivilege);
    EXPECT_EQ(scripts.GetScriptIndex(runnable, false), 1);
    EXPECT_EQ(scripts.GetScriptIndex(runnable, true), 2);

    TFScriptCatalog& authors = OpenRestricted([](DBPrivileges& privileges) {
                                   privileges.SetFileOptions(Privilege::kCreateScripts);
                               }).GetScriptCatalog();
    EXPECT_EQ(TFScript(authors).Create(), Error::kNone);
    EXPECT_EQ(TFScript(authors).Duplicate(TFScript(authors, denied)), Error::kNoPrivilege);
    EXPECT_EQ(OpenRestricted([](DBPrivileges&) {}).GetScriptCatalog().Open(), Error::kNoPrivilege);
}

TEST_F(TFScriptCatalogTest, OpeningTellsWhatIsInTheWay) {
    TFScript script(Scripts(), AddScript(u"Busy"));
    ASSERT_EQ(script.Open(), Error::kNone);
    ASSERT_EQ(Scripts().Open(), Error::kNone);
    TFScriptCatalog& others = mDatabase.OpenInNewSession().GetScriptCatalog();
    EXPECT_EQ(TFScript(others, script.GetKey()).Open(), Error::kScriptLocked);
    EXPECT_EQ(others.Open(), Error::kScriptListLocked);
    EXPECT_EQ(TFScript(others, HBAbstractKey(99)).Open(), Error::kScriptMissing);
    EXPECT_EQ(Scripts().Commit(), Error::kNone);
}

TEST_F(TFScriptCatalogTest, NumbersSkipHiddenScriptsAndSeparatorsOnRequest) {
    const HBAbstractKey first = AddScript(u"First");
    const HBAbstractKey hidden = AddScript(u"Hidden", {}, kHidden);
    const HBAbstractKey separator = AddScript(u"-");
    const HBAbstractKey last = AddScript(u"--");
    const struct {
        int number;
        bool withHidden, withSeparators, found;
        HBAbstractKey key;
    } cases[] = {
        {0, true, true, false, KNull},     {1, false, false, true, first}, {2, true, true, true, hidden},
        {2, false, true, true, separator}, {2, false, false, true, last},  {3, false, false, false, last},
    };
    for (const auto& c : cases) {
        HBAbstractKey key = KUnknown;
        EXPECT_EQ(
            Scripts().GetScriptKey(c.number, key, DBTypeFilter::FilterType::kItems, c.withHidden, c.withSeparators),
            c.found);
        EXPECT_EQ(key, c.key) << &c - cases;
    }
    EXPECT_EQ(Scripts().GetScriptIndex(hidden, false), 0);
}

TEST_F(TFScriptCatalogTest, FoldersNestInTheCustomOrder) {
    // A, [F: B, [G (collapsed): C, g], D, f], E
    std::map<char16_t, HBAbstractKey> keys;
    for (const auto& [name, flags] :
         std::initializer_list<std::pair<char16_t, uint64_t>>{{u'A', 0},
                                                              {u'F', kFolderStart},
                                                              {u'B', 0},
                                                              {u'G', kFolderStart | kCollapsed},
                                                              {u'C', 0},
                                                              {u'g', kFolderEnd},
                                                              {u'D', 0},
                                                              {u'f', kFolderEnd},
                                                              {u'E', 0}}) {
        keys[name] = AddScript(unistring(1, name), {}, flags);
    }
    FolderOrder order(Scripts());
    const auto passing = [&](bool visibleOnly, const HBAbstractKey& group) {
        TFScriptCatalog::GroupFilter filter(order, visibleOnly, group);
        const auto scripts = Scripts().MakeScriptIterator(DBCatalog::OrderingID::kCustom);
        scripts->AddFilter(filter);
        unistring names;
        while (scripts->Next()) names += scripts->Current().GetName();
        return names;
    };
    EXPECT_EQ(passing(false, keys[u'F']), u"FBGCgDf");
    EXPECT_EQ(passing(true, keys[u'F']), u"FBGDf");
    EXPECT_EQ(passing(true, KUnknown), u"AFBGDfE");

    ASSERT_TRUE(order.Get(keys[u'F']) && order.GetFolderEnd());
    EXPECT_EQ(order.Current().GetName(), u"f");
    EXPECT_FALSE(order.Get(keys[u'B']) && order.GetFolderEnd());
    EXPECT_FALSE(order.Get(HBAbstractKey(99)));
    ASSERT_TRUE(order.Prev());
    EXPECT_EQ(order.GetCurrentKey(), keys[u'E']);
}

TEST_F(TFScriptCatalogTest, RecoveryNamesOrDeletesNamelessScriptsAndRebuildsTheIndex) {
    const HBAbstractKey named = AddScript(u"Named");
    const HBAbstractKey empty = AddScript(u"");
    const HBAbstractKey nameless = AddScript(u"", {StepId::kComment});
    Scripts().GetDataPos().Delete(KList);
    Scripts().DeleteMemberData(KGlobal);
    ASSERT_TRUE(Scripts().HasBeenTampered());

    Task task;
    DBLogger log;
    RecoverInfo info(log);
    ASSERT_EQ(Scripts().Recover(task, info), Error::kNone);
    EXPECT_EQ(Scripts().GetMemberName(named), u"Named");
    EXPECT_FALSE(Scripts().MemberExists(empty));
    EXPECT_NE(Scripts().GetMemberName(nameless), u"<unknown>");
    EXPECT_FALSE(Scripts().HasBeenTampered());
}

}  // namespace
}  // namespace Zelto
