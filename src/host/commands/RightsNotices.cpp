#include "host/commands/RightsNotices.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <span>

#include "basekit/core/ErrorString.h"
#include "basekit/crypto/HashDigest.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBCalcSchema.h"
#include "datacore/catalog/DBMemberFacts.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/MemberData.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/security/DBAuthFile.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccount.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/ScriptReferences.h"
#include "strings/host.h"

namespace Zelto {

using namespace StringId;

namespace {

/// Who changed a member last, and how often, is not what it grants, nor is its identity, which a file made of a
/// document gives even the members that every new file holds.
constexpr std::array kMemberBookkeeping = {KModCount, KModInfo, KUniqueID, KSourceUUID};
/// Nor is it what a step does, any more than the step's own identity.
constexpr std::array kStepBookkeeping = {KModCount, KModInfo, KUniqueID, KSourceUUID};

/// Appends all that lies below the node, keys and values, in an unambiguous form, but for the entries of `passedOver`
/// right below it. With `calls`, adds to them the custom functions that the formulas below the node call themselves.
void AppendTree(HBPosition node, SwapOStream& out, std::span<const HBAbstractKey> passedOver = {},
                std::vector<HBSerialKey<5>>* calls = nullptr) {
    node.GetBegin();
    for (HBAbstractKey key; node.GetNext(key);) {
        if (std::ranges::find(passedOver, key) != passedOver.end()) continue;
        out.WriteBlock(key.GetBytes());
        std::string value;
        const bool hasValue = node.Get(key, value);
        out << hasValue;
        if (hasValue) out.WriteBlock(value);
        // A formula is kept under a KFormula key.
        if (hasValue && calls && key == KFormula) DBCalcFormula::AddCalledFunctions(value, *calls);
        const bool hasChildren = node.HasChildren(key);
        out << hasChildren;
        if (hasChildren) AppendTree(node.At(key), out, {}, calls);
    }
}

std::string Digest(const SwapOStream& out) {
    return HashDigest::Compute(HashDigest::Algorithm::kSHA256, BlobProxy(out.GetBytes()).AsStringView());
}

/// With `passedOver` too. A document writes an empty description where a new member holds none.
std::string DigestOf(const DBCatalog& catalog, const HBAbstractKey& key,
                     std::span<const HBAbstractKey> passedOver = {}) {
    const HBPosition member = catalog.GetMemberPos(key);
    std::vector<HBAbstractKey> unread(kMemberBookkeeping.begin(), kMemberBookkeeping.end());
    unread.insert(unread.end(), passedOver.begin(), passedOver.end());
    std::string description;
    if (member.Get(KDescription, description) && description.empty() && !member.HasChildren(KDescription))
        unread.push_back(KDescription);
    SwapOStream out;
    AppendTree(member, out, unread);
    return Digest(out);
}

/// An account whose password is the empty one is the same whatever the salt of its hash, and that hash and all that
/// follows from it are passed over for whether it is intact.
std::string DigestOfAccount(DBUserAccountCatalog& catalog, const HBAbstractKey& key) {
    const DBUserAccount account(catalog, key);
    if (!account.HasEmptyPassword()) return DigestOf(catalog, key);
    SwapOStream out;
    out.WriteBlock(DigestOf(catalog, key, DBUserAccount::GetPasswordDataKeys()));
    out << account.IsIntact();
    return Digest(out);
}

/// A digest of the member's entries of `kept`, with all that lies below them.
std::string DigestOfEntries(const DBCatalog& catalog, const HBAbstractKey& key, std::span<const HBAbstractKey> kept) {
    const HBPosition member = catalog.GetMemberPos(key);
    SwapOStream out;
    for (const HBAbstractKey& entry : kept) {
        std::string value;
        const bool hasValue = member.Get(entry, value);
        out << hasValue;
        if (hasValue) out.WriteBlock(value);
        const bool hasChildren = member.HasChildren(entry);
        out << hasChildren;
        if (hasChildren) AppendTree(member.At(entry), out);
    }
    return Digest(out);
}

/// What the steps of a script that runs with full access do, and the custom functions that they call themselves.
struct StepsRead {
    std::string digest;
    std::vector<HBSerialKey<5>> calls;
};

/// What each step does: its record, but for the key of its data, and that data, but for who made it and when.
/// Replacing steps with the same steps gives their data new keys, and so the same digest. The functions that the
/// formulas in the steps' data call are looked for with `calls`; disabled steps call none.
StepsRead ReadSteps(TFScriptCatalog& scripts, const HBAbstractKey& key, bool calls) {
    TFScript script(scripts, key);
    script.SetAccessMode(TFScript::AccessMode::kUnchecked);
    ScriptStepList steps(script);
    SwapOStream out;
    StepsRead read;
    if (script.LoadScript(steps)) return read;
    for (int index = 0; index < steps.GetCount(); ++index) {
        const ScriptStep& step = steps[index];
        const std::span<const uint8_t> reference = step.GetReferenceBytes();
        out << step.GetSignedID() << step.GetExternalID() << step.GetFlags();
        out.WriteBlock(std::string_view(reinterpret_cast<const char*>(reference.data()), reference.size()));
        out << step.HasDataKey();
        std::vector<HBSerialKey<5>>* called = calls && step.IsStepEnabled() ? &read.calls : nullptr;
        if (step.HasDataKey()) AppendTree(step.GetDataNode(steps), out, kStepBookkeeping, called);
    }
    read.digest = Digest(out);
    return read;
}

/// The custom functions that the set's record-level calculations call themselves.
std::vector<HBSerialKey<5>> FunctionsCalledBy(const DBPrivileges& set, std::span<const HBAbstractKey> tables) {
    std::vector<HBSerialKey<5>> calls;
    for (const HBAbstractKey& table : tables) {
        for (const DBAccess::Selector selector : DBAccess::kSelectors) {
            const DBCalcFormulaPtr formula = set.GetCalculation(table, selector);
            if (formula && formula->GetTree()) DBCalcFormula::AddCalledFunctions(*formula->GetTree(), calls);
        }
    }
    return calls;
}

/// `calls` with the custom functions that those call in their turn, and so on, each once.
std::vector<HBSerialKey<5>> WithCallsBetween(const DBFileUser& file, std::vector<HBSerialKey<5>> calls) {
    for (size_t index = 0; index < calls.size(); ++index) {
        const std::optional<DBCalcPtr> body = DBCalcSchema::LoadFunctionBody(file, calls[index]);
        if (body && *body) DBCalcFormula::AddCalledFunctions(**body, calls);
    }
    return calls;
}

template <class Members>
void TakeMembers(const DBCatalog& catalog, Members& members) {
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        members[key] = {catalog.GetMemberName(key), DigestOf(catalog, key)};
    }
}

/// A file access entry has no name of its own: it is known by the names of the file that it lets in.
template <class Members>
void TakeFileAccess(DBAuthFileCatalog& catalog, Members& members) {
    for (const HBAbstractKey& key : catalog.GetMemberKeys()) {
        unistring names = DBAuthFile(catalog, key).GetFilenames();
        names.ReplaceAllNewLines(u", ");
        members[key] = {names, DigestOf(catalog, key)};
    }
}

/// The texts that tell of one catalog's members: added, changed and gone, and for members known by where they lead,
/// changed to lead elsewhere (the earlier name, then the new one).
struct ChangeTexts {
    ResourceId added;
    ResourceId changed;
    ResourceId deleted;
    std::optional<ResourceId> retargeted;
};

template <class Members>
void DescribeMembers(const Members& before, const Members& after, const ChangeTexts& texts,
                     std::vector<unistring>& lines) {
    for (const auto& [key, member] : after) {
        const auto earlier = before.find(key);
        if (earlier == before.end()) {
            lines.push_back(FormatLocalized(texts.added, {member.name}));
        } else if (texts.retargeted && earlier->second.name != member.name) {
            lines.push_back(FormatLocalized(*texts.retargeted, {earlier->second.name, member.name}));
        } else if (earlier->second.digest != member.digest) {
            lines.push_back(FormatLocalized(texts.changed, {member.name}));
        }
    }
    for (const auto& [key, member] : before) {
        if (!after.contains(key)) lines.push_back(FormatLocalized(texts.deleted, {member.name}));
    }
}

template <class Scripts>
void DescribeScripts(const Scripts& before, const Scripts& after, std::vector<unistring>& lines) {
    for (const auto& [key, script] : after) {
        const auto earlier = before.find(key);
        if (script.fullAccess && (earlier == before.end() || !earlier->second.fullAccess))
            lines.push_back(FormatLocalized(kHostScriptRunsWithFullAccess, {script.name}));
    }
    for (const auto& [key, script] : after) {
        const auto earlier = before.find(key);
        if (script.fullAccess && earlier != before.end() && earlier->second.fullAccess &&
            earlier->second.steps != script.steps) {
            lines.push_back(FormatLocalized(kHostScriptStepsChanged, {script.name}));
        }
    }
    // Rights follow a script and not its name: a script that takes another's name takes none of its rights, and a
    // privilege set that names the one grants them to the other. A name that differs from the other's only in case or
    // in how its letters are composed looks the same. The names are compared only when a script was renamed.
    std::multimap<std::string, HBAbstractKey> earlierNames;
    for (const auto& [key, script] : after) {
        const auto earlier = before.find(key);
        if (earlier == before.end() || earlier->second.name == script.name) continue;
        if (earlierNames.empty()) {
            for (const auto& [each, was] : before) earlierNames.emplace(M_DBNameList::SignInForm(was.name), each);
        }
        const auto [first, last] = earlierNames.equal_range(M_DBNameList::SignInForm(script.name));
        if (std::any_of(first, last, [&](const auto& holder) { return holder.second != key; }))
            lines.push_back(FormatLocalized(kHostScriptTookName, {earlier->second.name, script.name}));
    }
}

/// Where a data source leads, as its kind keeps it: the paths of another file, one after the other, a DSN or a team.
unistring DescribeTarget(const DBFileReference& source) {
    switch (source.GetKind()) {
        case DBFileReference::Kind::kFile: {
            unistring paths = source.GetUniversalPathListAsString(u'\r');
            paths.ReplaceAll(u"\r", u", ");
            return paths;
        }
        case DBFileReference::Kind::kOdbc: return source.GetDsn();
        case DBFileReference::Kind::kOrvandel: return source.GetOrvandelOrgID();
    }
    return {};
}

/// Whether a data source connects with a login of its own rather than one that whoever connects gives.
bool StoresLogin(const DBFileReference& source) {
    if (source.GetKind() != DBFileReference::Kind::kOdbc) return false;
    const DBFileReference::OdbcAuthProperties login = source.GetOdbcAuthProperties();
    return !login.userName.empty() || !login.password.empty();
}

/// A digest of the login that a data source connects with: its name and password, or how it asks for them.
std::string DigestLogin(const DBFileReference& source) {
    if (source.GetKind() != DBFileReference::Kind::kOdbc) return {};
    const DBFileReference::OdbcAuthProperties login = source.GetOdbcAuthProperties();
    SwapOStream out;
    out << login.userName << login.password << login.servicePrincipalName << login.promptForLogin << login.singleSignOn;
    return Digest(out);
}

enum class ReadKind : uint8_t { kField, kRelationship, kOccurrence };

using ReadKey = std::tuple<uint8_t, HBAbstractKey, HBAbstractKey>;

ReadKey MakeReadKey(ReadKind kind, const HBAbstractKey& first, const HBAbstractKey& second = KUnknown) {
    return {static_cast<uint8_t>(kind), first, second};
}

/// Nor is what a member is called what a calculation reads of it: formulas name fields, relationships and occurrences
/// by their keys.
constexpr std::array kReadBookkeeping = {KModCount, KModInfo, KName};

/// What one record-level calculation reads: the fields that it names, itself or through custom functions; through
/// each of them that is calculated, looked up or a summary, what that formula, lookup or summary reads; for a field of
/// another occurrence, the relationships on the way to it, with their match fields; and the occurrences of all of them.
/// Each once, in the order met.
class ReadWalk {
public:
    explicit ReadWalk(const DBFileUser& file) : mFile(file), mOccurrences(file.GetTableAliasCatalog()) {}

    /// A formula of `table`'s, a base table.
    void Formula(const DBCalcFormula& formula, const HBAbstractKey& table) {
        HBAbstractKey context = formula.GetContext().tableKey;
        if (context == KUnknown) context = mOccurrences.GetFirstTableAliasKey(table);
        if (formula.GetTree()) Globals(*formula.GetTree());
        for (const DBFieldSpec& field : formula.GetAllFields()) Field(context, field);
    }

    std::vector<ReadKey> reads;
    /// The global variables that the formulas name, themselves or through custom functions, each once.
    std::vector<unistring> globals;

private:
    bool Note(const ReadKey& key) {
        if (!mSeen.insert(key).second) return false;
        reads.push_back(key);
        return true;
    }

    void Field(const HBAbstractKey& context, const DBFieldSpec& spec) {
        const HBAbstractKey occurrence = spec.GetTableKey() == KUnknown ? context : spec.GetTableKey();
        Note(MakeReadKey(ReadKind::kOccurrence, occurrence));
        if (occurrence != context) Path(context, occurrence);
        // A field of another file's table is that file's to tell of; its occurrence here is this file's.
        if (DBTableAlias(mFile, occurrence).GetDefinition().dataSource != KLocalToFile) return;
        const HBAbstractKey table = mOccurrences.GetBaseTableKey(occurrence);
        if (table == KUnknown || !Note(MakeReadKey(ReadKind::kField, table, spec.GetFieldKey()))) return;
        const DBField field(mFile, occurrence, spec.GetFieldKey());
        if (!field.Exists()) return;
        if (const auto formula = field.GetCalculation(DBField::CalculationSelector::kFormula)) Formula(*formula, table);
        if (const std::optional<DBField::LookupDef> lookup = field.GetLookupDef())
            Field(lookup->context == KUnknown ? occurrence : lookup->context, lookup->source);
        // A summary reads the field that it summarizes, and the one that weighs or groups it.
        if (field.GetFieldDefinition().IsSummary()) {
            const DBField::SummaryDef summary = field.GetSummaryDef();
            for (const DBFieldSpec& summarized : {summary.field, summary.auxField}) {
                if (summarized.GetFieldKey() != KUnknown) Field(occurrence, summarized);
            }
        }
    }

    void Globals(const DBCalc& tree) {
        DBCalcFormula::AddGlobalVariables(tree, globals);
        std::vector<HBSerialKey<5>> calls;
        DBCalcFormula::AddCalledFunctions(tree, calls);
        if (calls.empty()) return;
        for (const HBSerialKey<5>& function : WithCallsBetween(mFile, std::move(calls))) {
            if (std::ranges::count(mFunctionsSeen, function) > 0) continue;
            mFunctionsSeen.push_back(function);
            const std::optional<DBCalcPtr> body = DBCalcSchema::LoadFunctionBody(mFile, function);
            if (body && *body) DBCalcFormula::AddGlobalVariables(**body, globals);
        }
    }

    void Path(const HBAbstractKey& from, const HBAbstractKey& to) {
        for (const DBRelationStep& step : mOccurrences.FindPath(from, to)) {
            if (!Note(MakeReadKey(ReadKind::kRelationship, step.relation))) continue;
            Note(MakeReadKey(ReadKind::kOccurrence, step.from));
            Note(MakeReadKey(ReadKind::kOccurrence, step.to));
            const DBRelation relation(mFile, step.relation);
            for (const DBJoinPred& predicate : relation.GetJoinPredicates()) {
                if (predicate.type == DBJoinPred::Type::kCartesian) continue;
                Field(relation.GetLeftTable(), {relation.GetLeftTable(), predicate.leftField});
                Field(relation.GetRightTable(), {relation.GetRightTable(), predicate.rightField});
            }
        }
    }

    const DBFileUser& mFile;
    const DBTableAliasCatalog& mOccurrences;
    std::set<ReadKey> mSeen;
    std::vector<HBSerialKey<5>> mFunctionsSeen;
};

/// The catalog that keeps the member that a read names, and the member's key there.
std::pair<const DBCatalog*, HBAbstractKey> FindRead(const DBFileUser& file, const ReadKey& key) {
    const auto& [kind, first, second] = key;
    switch (static_cast<ReadKind>(kind)) {
        case ReadKind::kField: return {&file.GetFieldCatalog(first), second};
        case ReadKind::kRelationship: return {&file.GetRelationCatalog(), first};
        case ReadKind::kOccurrence: return {&file.GetTableAliasCatalog(), first};
    }
    return {nullptr, KUnknown};
}

/// What a read depends on of its member: all of a field or relationship, and where an occurrence leads, which is all
/// that a calculation reads of it, and not where the graph shows it.
std::string DigestRead(const DBFileUser& file, const ReadKey& key, const DBCatalog& catalog,
                       const HBAbstractKey& member) {
    SwapOStream out;
    if (static_cast<ReadKind>(std::get<0>(key)) == ReadKind::kOccurrence) {
        const DBTableAlias::Definition leads = DBTableAlias(file, member).GetDefinition();
        out.WriteBlock(leads.dataSource.GetBytes());
        out.WriteBlock(leads.baseTable.GetBytes());
    } else {
        AppendTree(catalog.GetMemberPos(member), out, kReadBookkeeping);
    }
    return Digest(out);
}

/// How the lines call the member that a read names.
unistring DescribeRead(const DBFileUser& file, const ReadKey& key) {
    const auto& [kind, first, second] = key;
    const DBTableAliasCatalog& occurrences = file.GetTableAliasCatalog();
    switch (static_cast<ReadKind>(kind)) {
        case ReadKind::kField: {
            const unistring table = file.GetTableCatalog().GetMemberName(first);
            return FormatLocalized(kHostReadField, {table + u"::" + file.GetFieldCatalog(first).GetMemberName(second)});
        }
        case ReadKind::kRelationship: {
            const DBRelation relation(file, first);
            return FormatLocalized(kHostReadRelationship, {occurrences.GetMemberName(relation.GetLeftTable()),
                                                           occurrences.GetMemberName(relation.GetRightTable())});
        }
        case ReadKind::kOccurrence: return FormatLocalized(kHostReadOccurrence, {occurrences.GetMemberName(first)});
    }
    return {};
}

}  // namespace

RightsSnapshot::RightsSnapshot(TFFileUser& file) {
    DBUserAccountCatalog& accountCatalog = file.GetUserAccountCatalog();
    for (const HBAbstractKey& key : accountCatalog.GetMemberKeys())
        mAccounts[key] = {accountCatalog.GetMemberName(key), DigestOfAccount(accountCatalog, key)};
    for (const HBAbstractKey& key : file.GetUserAccountCatalog().GetAdministrators())
        mAdministrators[key] = mAccounts[key].name;
    TakeMembers(file.GetPrivilegesCatalog(), mPrivilegeSets);
    TakeFunctions(file);
    // A file without custom functions has none that rights depend on, and its calculations are not read for them.
    const std::vector<HBAbstractKey> tables =
        mFunctions.empty() ? std::vector<HBAbstractKey>() : file.GetTableCatalog().GetMemberKeys();
    for (const auto& [key, set] : mPrivilegeSets) {
        const DBPrivileges privileges(file, key);
        TakeReadsOfSet(file, privileges, set.name);
        if (tables.empty()) continue;
        AddFunctionCaller(file, {Caller::Kind::kPrivilegeSet, set.name}, FunctionsCalledBy(privileges, tables));
    }
    TakeMembersThatCanBeRead(file);
    TakeMembers(file.GetPrivilegeExtensionsCatalog(), mExtendedPrivileges);
    TakeFileAccess(file.GetAuthFileCatalog(), mFileAccess);
    DBFileRefCatalog& sources = file.GetFileRefCatalog();
    for (const HBAbstractKey& key : sources.GetMemberKeys()) {
        const DBFileReference source(sources, key);
        mDataSources[key] = {sources.GetMemberName(key), static_cast<uint8_t>(source.GetKind()), DescribeTarget(source),
                             DigestLogin(source), StoresLogin(source)};
    }
    // Read as stored, password and all, whoever is signed in.
    const DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    SwapOStream login;
    login << MemberData::ReadMasked(accounts, KRequests);
    mDefaultLogin = {accounts.GetMemberText(KName), Digest(login)};
    TFScriptCatalog& scripts = file.GetScriptCatalog();
    const auto takeScript = [&](const HBAbstractKey& key, uint64_t privateFlags) {
        // Only the steps of a script that runs with full access are told of.
        const bool fullAccess = (privateFlags & TFScript::kRunWithFullAccess) != 0;
        StepsRead steps = fullAccess ? ReadSteps(scripts, key, !mFunctions.empty()) : StepsRead();
        Script& script = mScripts[key];
        script = {scripts.GetMemberName(key), fullAccess, std::move(steps.digest)};
        AddFunctionCaller(file, {Caller::Kind::kScript, script.name}, std::move(steps.calls));
    };
    // The flags of every script are kept beside the file once read, so that a snapshot after a change reads only the
    // scripts that it touched.
    if (const std::shared_ptr<const DBMemberFacts::Members> facts = DBMemberFacts::Find(scripts)) {
        for (const auto& [key, script] : *facts) takeScript(key, script.privateFlags);
    } else {
        for (const HBAbstractKey& key : scripts.GetMemberKeys()) takeScript(key, scripts.GetPrivateMemberFlags(key));
    }
    // Only what performs a script that runs with full access is told of, so a file without one is not searched.
    if (std::ranges::none_of(mScripts, [](const auto& script) { return script.second.fullAccess; })) return;
    for (ScriptReference& reference : FindScriptReferences(file)) {
        // A script named by a calculation may be any, one that runs with full access among them.
        const auto script = mScripts.find(reference.script);
        const bool byCalculation = reference.script == kScriptByCalculation;
        if (!byCalculation && (script == mScripts.end() || !script->second.fullAccess)) continue;
        mReferences.try_emplace({std::move(reference.place), reference.script}, std::move(reference.description));
    }
}

std::vector<unistring> RightsSnapshot::DescribeChanges(const RightsSnapshot& later) const {
    std::vector<unistring> lines;
    DescribeMembers(mAccounts, later.mAccounts, {kHostAccountAdded, kHostAccountChanged, kHostAccountDeleted}, lines);
    DescribeMembers(mPrivilegeSets, later.mPrivilegeSets,
                    {kHostPrivilegeSetAdded, kHostPrivilegeSetChanged, kHostPrivilegeSetDeleted}, lines);
    DescribeMembers(mExtendedPrivileges, later.mExtendedPrivileges,
                    {kHostExtendedPrivilegeAdded, kHostExtendedPrivilegeChanged, kHostExtendedPrivilegeDeleted}, lines);
    DescribeMembers(mFileAccess, later.mFileAccess,
                    {kHostFileAccessAdded, kHostFileAccessChanged, kHostFileAccessDeleted, kHostFileAccessRetargeted},
                    lines);
    for (const auto& [key, source] : later.mDataSources) {
        const auto earlier = mDataSources.find(key);
        if (earlier == mDataSources.end()) {
            if (source.storesLogin) lines.push_back(FormatLocalized(kHostDataSourceAddedWithLogin, {source.name}));
            continue;
        }
        if (earlier->second.kind != source.kind || earlier->second.target != source.target) {
            lines.push_back(FormatLocalized(kHostDataSourceRetargeted, {source.name, source.target}));
        }
        if (earlier->second.login != source.login)
            lines.push_back(FormatLocalized(kHostDataSourceLoginChanged, {source.name}));
    }
    const Member& login = later.mDefaultLogin;
    if (login.name != mDefaultLogin.name || login.digest != mDefaultLogin.digest) {
        lines.push_back(login.name.empty() ? Localized(kHostDefaultLoginCleared)
                                           : FormatLocalized(kHostDefaultLoginChanged, {login.name}));
    }
    DescribeScripts(mScripts, later.mScripts, lines);
    for (const auto& [reference, place] : later.mReferences) {
        if (mReferences.contains(reference)) continue;
        if (reference.second == kScriptByCalculation) {
            lines.push_back(FormatLocalized(kHostPerformsScriptByCalculation, {place}));
            continue;
        }
        lines.push_back(
            FormatLocalized(kHostPerformsFullAccessScript, {place, later.mScripts.at(reference.second).name}));
    }
    DescribeFunctions(later, lines);
    DescribeReads(later, lines);
    DescribeGlobals(later, lines);
    return lines;
}

void RightsSnapshot::DescribeGlobals(const RightsSnapshot& later, std::vector<unistring>& lines) const {
    for (const auto& [key, read] : later.mGlobalsReadBySet) {
        const auto earlier = mGlobalsReadBySet.find(key);
        for (const unistring& variable : read.variables) {
            if (earlier != mGlobalsReadBySet.end() && std::ranges::count(earlier->second.variables, variable) > 0) {
                continue;
            }
            lines.push_back(FormatLocalized(kHostSetReadsGlobal, {read.set, variable}));
        }
    }
}

void RightsSnapshot::TakeReadsOfSet(const TFFileUser& file, const DBPrivileges& set, const unistring& name) {
    // Only the tables whose records the set limits by a calculation; full access limits none.
    if (set.IsFullAccess()) return;
    ReadWalk walk(file);
    for (const HBAbstractKey& table : file.GetTableCatalog().GetMemberKeys()) {
        const DBAccess access = set.GetTableAccess(table);
        for (const DBAccess::Selector selector : DBAccess::kSelectors) {
            if (access.GetRowAccessLevel(selector) != DBAccess::RowLevel::kLimited) continue;
            if (const DBCalcFormulaPtr formula = set.GetCalculation(table, selector)) walk.Formula(*formula, table);
        }
    }
    if (!walk.globals.empty()) mGlobalsReadBySet[set.GetKey()] = {name, std::move(walk.globals)};
    for (const ReadKey& key : walk.reads) {
        const auto [catalog, member] = FindRead(file, key);
        if (!catalog || !catalog->MemberExists(member)) continue;
        const auto [read, isNew] = mReadByRights.try_emplace(key);
        if (isNew) read->second = {DescribeRead(file, key), DigestRead(file, key, *catalog, member), {}};
        read->second.sets.push_back(name);
    }
}

void RightsSnapshot::TakeMembersThatCanBeRead(const TFFileUser& file) {
    const DBTableCatalog& tables = file.GetTableCatalog();
    for (const HBAbstractKey& table : tables.GetMemberKeys()) {
        for (const HBAbstractKey& field : file.GetFieldCatalog(table).GetMemberKeys())
            mMembersThere.insert(MakeReadKey(ReadKind::kField, table, field));
    }
    for (const HBAbstractKey& relation : file.GetRelationCatalog().GetMemberKeys())
        mMembersThere.insert(MakeReadKey(ReadKind::kRelationship, relation));
    for (const HBAbstractKey& occurrence : file.GetTableAliasCatalog().GetMemberKeys())
        mMembersThere.insert(MakeReadKey(ReadKind::kOccurrence, occurrence));
}

void RightsSnapshot::DescribeReads(const RightsSnapshot& later, std::vector<unistring>& lines) const {
    const auto describe = [&](ResourceId change, const Read& read) {
        lines.push_back(FormatLocalized(change, {read.what}));
        for (const unistring& set : read.sets) lines.push_back(FormatLocalized(kHostReadBySet, {set, read.what}));
    };
    // A member is new when the file did not have it here; one that was there and is read only now is read because the
    // set, or a member on the way to it, changed, and is told of with that.
    for (const auto& [key, read] : later.mReadByRights) {
        const auto earlier = mReadByRights.find(key);
        if (earlier != mReadByRights.end()) {
            if (earlier->second.digest != read.digest) describe(kHostReadChanged, read);
        } else if (!mMembersThere.contains(key)) {
            describe(kHostReadAdded, read);
        }
    }
    for (const auto& [key, read] : mReadByRights) {
        if (!later.mMembersThere.contains(key)) describe(kHostReadDeleted, read);
    }
}

void RightsSnapshot::TakeFunctions(const TFFileUser& file) {
    const DBFunctionCatalog& functions = file.GetFunctionCatalog();
    for (const HBAbstractKey& key : functions.GetMemberKeys()) {
        mFunctions[key] = {functions.GetMemberName(key), DigestOfEntries(functions, key, DBFunction::GetFormulaKeys())};
    }
}

void RightsSnapshot::AddFunctionCaller(const TFFileUser& file, const Caller& caller,
                                       std::vector<HBSerialKey<5>> calls) {
    if (calls.empty()) return;
    for (const HBSerialKey<5>& function : WithCallsBetween(file, std::move(calls)))
        mFunctionCallers[function].push_back(caller);
}

void RightsSnapshot::DescribeFunctions(const RightsSnapshot& later, std::vector<unistring>& lines) const {
    const auto describe = [&](ResourceId change, const unistring& function, const std::vector<Caller>& callers) {
        lines.push_back(FormatLocalized(change, {function}));
        for (const Caller& caller : callers) {
            const ResourceId text =
                caller.kind == Caller::Kind::kScript ? kHostFunctionCalledByScript : kHostFunctionCalledBySet;
            lines.push_back(FormatLocalized(text, {caller.name, function}));
        }
    };
    // A function that is new or changed is told of with those that call it now, one that is gone with those that
    // called it.
    for (const auto& [key, callers] : later.mFunctionCallers) {
        const auto now = later.mFunctions.find(key);
        if (now == later.mFunctions.end()) continue;
        const auto earlier = mFunctions.find(key);
        if (earlier == mFunctions.end()) {
            describe(kHostFunctionAdded, now->second.name, callers);
        } else if (earlier->second.digest != now->second.digest) {
            describe(kHostFunctionChanged, now->second.name, callers);
        }
    }
    for (const auto& [key, callers] : mFunctionCallers) {
        const auto earlier = mFunctions.find(key);
        if (earlier != mFunctions.end() && !later.mFunctions.contains(key))
            describe(kHostFunctionDeleted, earlier->second.name, callers);
    }
}

Error RightsSnapshot::CheckFullAccessKept(const RightsSnapshot& later) const {
    if (mAdministrators.empty() || !later.mAdministrators.empty()) return {};
    unistring names;
    for (const auto& [key, name] : mAdministrators) {
        if (!names.empty()) names += u", ";
        names += u"\"" + name + u"\"";
    }
    return ErrorString(Error::kFullAccessAccountProtected, FormatLocalized(kHostFullAccessLost, {names}));
}

bool RightsSnapshot::ChangesSignIn(const RightsSnapshot& later) const {
    const auto same = [](const Members& one, const Members& other) {
        return std::ranges::equal(one, other, [](const auto& a, const auto& b) {
            return a.first == b.first && a.second.name == b.second.name && a.second.digest == b.second.digest;
        });
    };
    return !same(mAccounts, later.mAccounts) || !same(mPrivilegeSets, later.mPrivilegeSets) ||
           mDefaultLogin.name != later.mDefaultLogin.name || mDefaultLogin.digest != later.mDefaultLogin.digest;
}

Error ChangeTellingRights(TFFileUser& file, const std::function<Error(TFFileUser&)>& change,
                          std::vector<unistring>& lines) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    const RightsSnapshot before(file);
    if (Error error = change(file)) return error;
    const RightsSnapshot after(file);
    if (Error error = before.CheckFullAccessKept(after)) return error;
    lines = before.DescribeChanges(after);
    if (before.ChangesSignIn(after)) std::ranges::move(DescribeOpenFullAccess(file), std::back_inserter(lines));
    return {};
}

std::vector<unistring> DescribeOtherFullAccess(const DBFileUser& file) {
    std::vector<unistring> lines;
    const DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    for (const HBAbstractKey& key : accounts.GetMemberKeys()) {
        const DBUserAccount account(file, key);
        if (key == file.GetUserAccountKey() || !account.IsEnabled() || !account.HasFullAccess()) continue;
        lines.push_back(FormatLocalized(kHostAccountHasFullAccess, {account.GetUserAccountName()}));
    }
    return lines;
}

std::vector<unistring> DescribeOpenFullAccess(const DBFileUser& file) {
    const DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    std::vector<HBAbstractKey> open;
    bool restricted = false;
    for (const HBAbstractKey& key : accounts.GetMemberKeys()) {
        const DBUserAccount account(file, key);
        if (!account.IsEnabled()) continue;
        if (!account.HasFullAccess()) {
            restricted = true;
        } else {
            open.push_back(key);
        }
    }
    if (!restricted || open.empty()) return {};

    const HBAbstractKey byDefault = accounts.GetDefaultLoginAccount();
    std::vector<unistring> lines;
    for (const HBAbstractKey& key : open) {
        const DBUserAccount account(file, key);
        const bool empty = account.GetUserType() == DBUserAccount::UserType::kLocal && account.HasEmptyPassword();
        const bool signsIn = key == byDefault;
        if (!empty && !signsIn) continue;
        const ResourceId text = !signsIn ? kHostFullAccessWithoutPassword
                                : empty  ? kHostFullAccessOpenToAll
                                         : kHostFullAccessByDefault;
        lines.push_back(FormatLocalized(text, {account.GetUserAccountName()}));
    }
    return lines;
}

void TellAccountsWrittenDisabled(const HostSession& session, TFFileUser& file, const std::vector<unistring>& names) {
    DBUserAccountCatalog& accounts = file.GetUserAccountCatalog();
    for (const HBAbstractKey& key : accounts.GetMemberKeys()) {
        const DBUserAccount account(accounts, key);
        const unistring name = account.GetUserAccountName();
        const bool named = names.empty() || std::ranges::any_of(names, [&](const unistring& each) {
                               return each.CaseInsensitiveEqual(name);
                           });
        if (!named || account.IsIntact() || !account.IsEnabled()) continue;
        const unistring code = unistring::NumToString(static_cast<int>(Error::kPrivilegesDamaged));
        session.Notify(FormatLocalized(kHostErrorLine, {FormatLocalized(kHostAccountWrittenDisabled, {name}), code}));
    }
}

}  // namespace Zelto
