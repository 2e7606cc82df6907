#pragma once

// What a change of a file's schema does to who may do what in it, told a line at a time.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"

namespace Zelto {

class HostSession;
class DBFileUser;
class DBPrivileges;
class TFFileUser;

/// Who may do what in a file, as a change of its schema can alter it: each account, privilege set, extended privilege
/// and file access entry with a digest of all that it holds, where each data source leads, the login that the file
/// opens with when no account is given, each script's name, mark to run with full access and steps, the places that
/// perform scripts, and each custom function's formula with the scripts that run with full access and the privilege
/// sets' record-level calculations that call it, directly or through other custom functions, and each field,
/// relationship and table occurrence and each global variable that those calculations read, with the sets that read
/// it.
class RightsSnapshot {
public:
    explicit RightsSnapshot(TFFileUser& file);

    /// A line for each account, privilege set, extended privilege and file access entry that is new, changed or gone in
    /// `later` (a file access entry that lets in another file names it), for each data source that leads elsewhere in
    /// `later`, with where it leads now, for each that connects with another login or password, and for each that
    /// `later` adds with a stored login or password, for a default login that `later` has anew, for each script that
    /// runs with full access there and did not before, for each other script that runs with full access in both and
    /// whose steps changed, for each script that `later` gives a name that another script had here, and for each place
    /// (a trigger, a button, a menu item, a script) that performs a script that runs with full access in `later` and
    /// did not perform it with full access here, because it named another script or because that one did not run with
    /// full access, and for each place that performs a script by a calculated name in `later` and did not here, in a
    /// file that holds scripts that run with full access. Then, for each custom function that a script that runs with
    /// full access or a privilege set's record-level calculation calls in `later`, directly or through other custom
    /// functions, and whose formula is new or changed there, a line for the function followed by one for each such
    /// script and set; and the same for each that was called so here and is gone in `later`. Then, for each field,
    /// relationship and table occurrence that a privilege set's record-level calculation reads in `later`, directly or
    /// through other fields, relationships and custom functions, and that changed or is new to the file, a line for it
    /// followed by one for each such set; and the same for each that was read so here and is gone in `later`. Last, for
    /// each global variable that a privilege set's record-level calculation names in `later`, itself or through the
    /// fields and custom functions that it reads, and did not here, a line naming the set and the variable. In that
    /// order.
    std::vector<unistring> DescribeChanges(const RightsSnapshot& later) const;

    /// kFullAccessAccountProtected, naming the accounts here that had it, when `later` leaves the file no enabled
    /// account with full access that signs in, and this had one: nobody could open the file with full access again.
    Error CheckFullAccessKept(const RightsSnapshot& later) const;

    /// Whether `later` has other accounts, privilege sets or another default login.
    bool ChangesSignIn(const RightsSnapshot& later) const;

private:
    struct Member {
        unistring name;
        std::string digest;
    };
    using Members = std::map<HBAbstractKey, Member>;

    Members mAccounts;
    /// The names of the enabled, intact local accounts with full access.
    std::map<HBAbstractKey, unistring> mAdministrators;
    Members mPrivilegeSets;
    Members mExtendedPrivileges;
    Members mFileAccess;
    /// Where a data source leads: its kind, and its paths, its DSN or its team; a digest of the login that it
    /// connects with, and whether that login is stored with it.
    struct DataSource {
        unistring name;
        uint8_t kind = 0;
        unistring target;
        std::string login;
        bool storesLogin = false;
    };
    std::map<HBAbstractKey, DataSource> mDataSources;
    /// The account's name, and a digest of the password that it is given.
    Member mDefaultLogin;
    struct Script {
        unistring name;
        bool fullAccess = false;
        /// A digest of the steps and of what they keep beside them, for a script that runs with full access.
        std::string steps;
    };
    std::map<HBAbstractKey, Script> mScripts;
    /// Each place and the script that it performs, of the scripts that run with full access, and each place that
    /// performs a script by a calculated name.
    std::map<std::pair<std::string, HBAbstractKey>, unistring> mReferences;
    /// Each custom function's name and a digest of its parameters and body.
    Members mFunctions;
    /// A script that runs with full access or a privilege set that decides by a calculation which records it allows.
    struct Caller {
        enum class Kind : uint8_t { kScript, kPrivilegeSet };
        Kind kind;
        unistring name;
    };
    /// For each custom function that rights depend on, who calls it, directly or through other custom functions.
    std::map<HBAbstractKey, std::vector<Caller>> mFunctionCallers;
    /// A field, relationship or table occurrence that a privilege set's record-level calculation reads, directly or
    /// through other fields, relationships and custom functions: what to call it, a digest of its definition, and the
    /// sets that read it.
    struct Read {
        unistring what;
        std::string digest;
        std::vector<unistring> sets;
    };
    /// By kind, then by the member's key: the base table's and the field's for a field.
    using ReadKey = std::tuple<uint8_t, HBAbstractKey, HBAbstractKey>;
    std::map<ReadKey, Read> mReadByRights;
    /// Every field, relationship and occurrence of the file: whether one that is read so is new, or gone.
    std::set<ReadKey> mMembersThere;
    /// The global variables that a privilege set's record-level calculations name, themselves or through the fields
    /// and custom functions that they read: whoever sets one may open the records that it decides.
    struct GlobalsRead {
        unistring set;
        std::vector<unistring> variables;
    };
    std::map<HBAbstractKey, GlobalsRead> mGlobalsReadBySet;

    void TakeFunctions(const TFFileUser& file);
    /// Notes the caller of each function of `calls` and of each that those call in their turn.
    void AddFunctionCaller(const TFFileUser& file, const Caller& caller, std::vector<HBSerialKey<5>> calls);
    void DescribeFunctions(const RightsSnapshot& later, std::vector<unistring>& lines) const;
    void TakeReadsOfSet(const TFFileUser& file, const DBPrivileges& set, const unistring& name);
    void TakeMembersThatCanBeRead(const TFFileUser& file);
    void DescribeReads(const RightsSnapshot& later, std::vector<unistring>& lines) const;
    void DescribeGlobals(const RightsSnapshot& later, std::vector<unistring>& lines) const;
};

/// Runs the change and, when it succeeds, sets `lines` to what it did to who may do what in the file, as
/// RightsSnapshot::DescribeChanges tells it, followed by DescribeOpenFullAccess when it changes who signs in. A
/// change that leaves the file no account to open it with full access, where it had one, fails as
/// RightsSnapshot::CheckFullAccessKept says.
Error ChangeTellingRights(TFFileUser& file, const std::function<Error(TFFileUser&)>& change,
                          std::vector<unistring>& lines);

/// A line for each enabled account of the file with full access, besides the one that the file is signed in with: who
/// else may do anything in a file that a document made.
std::vector<unistring> DescribeOtherFullAccess(const DBFileUser& file);

/// When the file has an enabled account of restricted rights, a line for each enabled account with full access that
/// anybody may sign in as: one with the empty password, and one that the file signs in by itself when no account is
/// given. Such an account leaves the restricted ones nothing to keep from whoever opens the file.
std::vector<unistring> DescribeOpenFullAccess(const DBFileUser& file);

/// Tells the session of each enabled account of the file whose integrity value does not fit, which a document carries
/// disabled: the accounts of `names`, or all of them when there are none.
void TellAccountsWrittenDisabled(const HostSession& session, TFFileUser& file, const std::vector<unistring>& names);

}  // namespace Zelto
