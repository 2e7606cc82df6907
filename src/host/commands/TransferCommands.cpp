#include "host/commands/TransferCommands.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "basekit/io/File.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBCalcParse.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBSession.h"
#include "datacore/library/DBPStoreCatalog.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"
#include "datacore/security/DBPrivilegesCatalog.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "datacore/security/Privilege.h"
#include "datacore/store/DBFileError.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Losses.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/ScriptStepListIter.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/ObjectTransfer_ReferenceMapper.h"
#include "engine/xml/transfer/PassedOverAttributes.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuSets.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenus.h"
#include "engine/xml/transfer/catalogs/ObjectTransferScripts.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTables.h"
#include "engine/xml/transfer/steps/StepParameterTable.h"
#include "host/HostError.h"
#include "host/HostSchemaItems.h"
#include "host/HostSession.h"
#include "host/commands/RightsNotices.h"
#include "host/commands/StagedFile.h"
#include "strings/host.h"
#include "strings/logs.h"
#include "strings/transfer.h"

namespace Zelto {

using namespace StringId;

namespace {

namespace fs = std::filesystem;

const std::vector<CopyCatalog> kCatalogs = {
    {u"BaseTableCatalog", u"tables", kObjectTransferType_Tables},
    {u"FieldCatalog", u"fields", kObjectTransferType_Fields},
    {u"ScriptCatalog", u"scripts", kObjectTransferType_Scripts},
    {u"LayoutCatalog", u"layouts", kObjectTransferType_Layouts},
    {u"ValueListCatalog", u"value-lists", kObjectTransferType_ValueLists},
    {u"CustomFunctionsCatalog", u"functions", kObjectTransferType_Functions},
    {u"CustomMenuCatalog", u"menus", kObjectTransferType_Menus},
    {u"ThemeCatalog", u"themes", kObjectTransferType_Themes},
    {u"AccountsCatalog", u"accounts", kObjectTransferType_Accounts},
    {u"PrivilegeSetsCatalog", u"privileges", kObjectTransferType_PrivilegeSets},
    {u"CustomMenuSetCatalog", u"", kObjectTransferType_MenuSets},
    {u"TableOccurrenceCatalog", u"", kObjectTransferType_TableOccurrences},
    {u"RelationshipCatalog", u"", kObjectTransferType_Relationships},
    {u"ExternalDataSourceCatalog", u"", kObjectTransferType_ExternalDataSources},
    {u"BaseDirectoryCatalog", u"", kObjectTransferType_BaseDirectories},
    {u"ExtendedPrivilegesCatalog", u"", kObjectTransferType_ExtendedPrivileges},
    {u"FileAccessCatalog", u"", kObjectTransferType_AuthFile},
    {u"PersistentStoreCatalog", u"", kObjectTransferType_PersistentDatas},
};

/// The file's catalog of a transfer type; a field catalog is the table's.
DBCatalog& GetCatalog(TFFileUser& file, uint16_t type, const HBAbstractKey& table) {
    switch (type) {
        case kObjectTransferType_Tables: return file.GetTableCatalog();
        case kObjectTransferType_Fields: return file.GetFieldCatalog(table);
        case kObjectTransferType_Scripts: return file.GetScriptCatalog();
        case kObjectTransferType_Layouts: return file.GetLayoutCatalog();
        case kObjectTransferType_ValueLists: return file.GetValueListCatalog();
        case kObjectTransferType_Functions: return file.GetFunctionCatalog();
        case kObjectTransferType_Menus: return file.GetMenuCatalog();
        case kObjectTransferType_Themes: return file.GetThemeCatalog();
        case kObjectTransferType_Accounts: return file.GetUserAccountCatalog();
        case kObjectTransferType_PrivilegeSets: return file.GetPrivilegesCatalog();
        case kObjectTransferType_MenuSets: return file.GetMenuSetCatalog();
        case kObjectTransferType_TableOccurrences: return file.GetTableAliasCatalog();
        case kObjectTransferType_Relationships: return file.GetRelationCatalog();
        case kObjectTransferType_ExternalDataSources: return file.GetFileRefCatalog();
        case kObjectTransferType_BaseDirectories: return file.GetBaseDirectoryCatalog();
        case kObjectTransferType_ExtendedPrivileges: return file.GetPrivilegeExtensionsCatalog();
        case kObjectTransferType_AuthFile: return file.GetAuthFileCatalog();
        default: return file.GetPStoreCatalog();
    }
}

/// The catalog that a transfer of the type resolves its members' references against, besides their own; none for most.
DBCatalog* GetSecondCatalog(TFFileUser& file, uint16_t type) {
    switch (type) {
        case kObjectTransferType_Fields: return &file.GetTableCatalog();
        case kObjectTransferType_Layouts: return &file.GetTableAliasCatalog();
        case kObjectTransferType_MenuSets: return &file.GetMenuCatalog();
        case kObjectTransferType_Accounts: return &file.GetPrivilegesCatalog();
        default: return nullptr;
    }
}

/// Whether the members of the catalog travel only together, under the catalog's element, where its transfer writes and
/// reads them with what they name of each other: custom menus, whose items name their submenus, and menu sets.
bool TravelsWhole(uint16_t type) { return type == kObjectTransferType_Menus || type == kObjectTransferType_MenuSets; }

/// The members of a catalog by their names, which ignore case: of members that share a name, the first in the
/// catalog's order. Made with the first name that is looked up, so that each costs one lookup however many are named.
class MemberNames {
public:
    explicit MemberNames(const DBCatalog& catalog) : mCatalog(catalog) {}

    /// KUnknown for none.
    HBAbstractKey Find(const unistring& name) {
        if (!mKeys) {
            mKeys.emplace();
            for (const HBAbstractKey& key : mCatalog.GetMemberKeys())
                mKeys->try_emplace(mCatalog.GetMemberName(key), key);
        }
        const auto found = mKeys->find(name.view());
        return found == mKeys->end() ? KUnknown : found->second;
    }

private:
    const DBCatalog& mCatalog;
    std::optional<std::unordered_map<unistring, HBAbstractKey, CaseInsensitiveHash, CaseInsensitiveEqualTo>> mKeys;
};

/// How an error names a member of a catalog, and the code of one that is missing, where a code says what it is.
struct MemberKind {
    uint16_t type;
    ResourceId subject;
    Error::Code missing = Error::kDataMissing;
};

constexpr MemberKind kMemberKinds[] = {
    {kObjectTransferType_Tables, kHostTableSubject, Error::kTableMissing},
    {kObjectTransferType_Fields, kHostFieldSubject, Error::kFieldMissing},
    {kObjectTransferType_Scripts, kHostScriptSubject, Error::kScriptMissing},
    {kObjectTransferType_Layouts, kHostLayoutSubject, Error::kLayoutMissing},
    {kObjectTransferType_ValueLists, kHostValueListSubject, Error::kValueListMissing},
    {kObjectTransferType_Functions, kHostFunctionSubject, Error::kFunctionMissing},
    {kObjectTransferType_Menus, kHostMenuSubject},
    {kObjectTransferType_Themes, kHostThemeSubject, Error::kThemeMissing},
    {kObjectTransferType_Accounts, kHostAccountSubject},
    {kObjectTransferType_PrivilegeSets, kHostPrivilegeSetSubject, Error::kPrivilegeSetMissing},
    {kObjectTransferType_MenuSets, kHostMenuSetSubject, Error::kMenuSetMissing},
    {kObjectTransferType_TableOccurrences, kHostOccurrenceSubject},
    {kObjectTransferType_Relationships, kHostRelationshipSubject, Error::kRelationshipMissing},
    {kObjectTransferType_ExternalDataSources, kHostDataSourceSubject, Error::kDataSourceMissing},
    {kObjectTransferType_BaseDirectories, kHostBaseDirectorySubject},
    {kObjectTransferType_ExtendedPrivileges, kHostExtendedPrivilegeSubject},
    {kObjectTransferType_AuthFile, kHostFileAccessSubject},
    {kObjectTransferType_PersistentDatas, kHostPersistentDataSubject},
};

/// The member of that name is not in the catalog of the transfer type: named as what it is.
Error NoMember(uint16_t type, const unistring& name) {
    const MemberKind& kind = *std::ranges::find(kMemberKinds, type, &MemberKind::type);
    if (kind.missing == Error::kDataMissing) {
        return HostError(Error::kDataMissing, kind.subject, name, Localized(kHostNoMember));
    }
    return HostError::About(kind.subject, name, kind.missing);
}

/// The keys that the names pick in the catalog of the transfer type, in their order, or every key without names.
Error PickMembers(const DBCatalog& catalog, uint16_t type, const std::vector<unistring>& names,
                  std::vector<HBAbstractKey>& keys) {
    if (names.empty()) keys = catalog.GetMemberKeys();
    MemberNames members(catalog);
    for (const unistring& name : names) {
        const HBAbstractKey key = members.Find(name);
        if (key == KUnknown) return NoMember(type, name);
        keys.push_back(key);
    }
    return {};
}

/// Splits "table::field" into its table and, when the name has one, its field.
std::pair<unistring, unistring> SplitFieldName(const unistring& name) {
    const size_t marks = name.find(u"::");
    if (marks == unistring::npos) return {name, {}};
    return {name.substr(0, marks), name.substr(marks + 2)};
}

/// The text of the document, as UTF-8 in pieces, with a line for each place that lost characters that XML cannot
/// carry.
Error WriteDocument(const RefCountedObjPtr<TF_XML_Results>& tree, std::vector<std::string>& document,
                    std::vector<unistring>& lines) {
    const auto losses = std::make_shared<TF_XML_Losses>();
    tree->SetLosses(losses);
    if (Error error = TF_XML().WriteBuffer_UTF8(tree, document)) return error;
    ListLosses(*losses, lines);
    return {};
}

/// A copy document of these members of the catalog: the header, and the catalog's element with each member as the
/// member's transfer writes it.
Error WriteMembers(TFFileUser& file, const CopyCatalog& catalog, DBCatalog& members,
                   const std::vector<HBAbstractKey>& keys, std::vector<std::string>& document,
                   std::vector<unistring>& lines) {
    const std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(catalog.type, kCurrentXMLVersion, nullptr);
    if (!transfer) return HostError::About(kHostCatalogSubject, catalog.element, Error::kCommandUnavailable);
    transfer->SetCatalogs(&members, GetSecondCatalog(file, catalog.type));
    // The document is written below, while the transfer lives.
    transfer->SetWrittenAsItGoes(true);
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = transfer->PrepNewXML(*tree);
    TF_XML_Result* element = root ? tree->AddChild(catalog.element, {}, root) : nullptr;
    if (!element) return Error::kOutOfMemory;
    // The copy shows its progress, a step for each member, and a cancelled one ends after the member in hand.
    Task task(0, Task::kCancellable, 0, static_cast<int64_t>(keys.size()));
    task.Begin();
    // The members are made as the document is written, a few at a time, and each is gone once it is written.
    Error failure;
    const auto member = [&](TF_XML_Results& scratch, TF_XML_Result* parent, size_t index) {
        if (!task.Step()) {
            failure = Error::kUserCanceled;
            return false;
        }
        const HBAbstractKey& key = keys[index];
        transfer->SetCatalogMemberKey(&key);
        // Some transfers answer false whatever they wrote: a member is written when the element has a new first child.
        const TF_XML_Result* first = scratch.GetFirstChild(parent);
        if (!members.MakeMember(key)->CallSerializeToXML(scratch, parent, transfer.get()) &&
            scratch.GetFirstChild(parent) == first) {
            failure = HostError::About(kHostCatalogSubject, members.GetMemberName(key), Error::kCommandUnavailable);
            return false;
        }
        return true;
    };
    tree->SetDeferredChildren(element, TF_XML_Results::MakeBatchedSource(keys.size(), member));
    const Error error = WriteDocument(tree, document, lines);
    if (failure || error) document.clear();
    return failure ? failure : error;
}

/// A copy document of these members of a catalog whose members travel together: the header and the catalog's element
/// as its transfer writes it, with an index of the members, by which a paste finds those that name each other.
Error WriteWholeCatalog(TFFileUser& file, const CopyCatalog& catalog, DBCatalog& members,
                        std::vector<HBAbstractKey> keys, std::vector<std::string>& document,
                        std::vector<unistring>& lines) {
    const std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(catalog.type, kCurrentXMLVersion, nullptr);
    if (!transfer) return HostError::About(kHostCatalogSubject, catalog.element, Error::kCommandUnavailable);
    transfer->SetCatalogs(&members, GetSecondCatalog(file, catalog.type));
    // The document goes to standard output, not to the clipboard.
    if (auto* menus = dynamic_cast<ObjectTransferMenus*>(transfer.get())) menus->SetClipboardFlag(false);
    auto tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = transfer->PrepNewXML(*tree);
    if (!root) return Error::kOutOfMemory;
    // The copy shows its progress, a step for each member, and a cancelled one ends after the member in hand.
    const auto task = std::make_shared<Task>(0, Task::kCancellable, 0, static_cast<int64_t>(keys.size()));
    task->Begin();
    transfer->SetTask(task);
    // Each member goes first, so the last is written first.
    std::ranges::reverse(keys);
    transfer->SetKeys(&keys);
    // A catalog without members is written as its element alone, as the other catalogs are.
    const bool written =
        keys.empty() ? tree->AddChild(catalog.element, {}, root) != nullptr : transfer->SerializeToXML(*tree, root);
    transfer->SetKeys(nullptr);
    if (task->IsAborted()) return Error::kUserCanceled;
    TF_XML_Result* element = tree->GetFirstChild(root);
    if (!written || !element) return HostError::About(kHostCatalogSubject, catalog.element, Error::kCommandUnavailable);
    if (!keys.empty()) {
        ObjectTransfer_ReferenceMapper index(&members);
        for (const HBAbstractKey& key : keys) index.AddReference({}, unistring::NumToString(key.GetSerialKeyValue()));
        index.SaveReferences(*tree, element);
    }
    if (Error error = WriteDocument(tree, document, lines)) {
        document.clear();
        return error;
    }
    return {};
}

Error CopyFields(TFFileUser& file, const CopyCatalog& catalog, const std::vector<unistring>& names,
                 std::vector<std::string>& document, std::vector<unistring>& lines) {
    DBTableCatalog& tables = file.GetTableCatalog();
    MemberNames tableNames(tables);
    HBAbstractKey table = KUnknown;
    std::optional<MemberNames> fieldNames;
    std::vector<HBAbstractKey> keys;
    for (const unistring& name : names) {
        const auto [tableName, fieldName] = SplitFieldName(name);
        const HBAbstractKey key = tableNames.Find(tableName);
        if (key == KUnknown) return HostError::About(kHostTableSubject, tableName, Error::kTableMissing);
        // One document holds the fields of one table.
        if (table != KUnknown && key != table) {
            return HostError(Error::kCommandInvalid, kHostTableSubject, tableName,
                             u"A copy holds the fields of one table");
        }
        table = key;
        if (!fieldNames) fieldNames.emplace(file.GetFieldCatalog(table));
        if (fieldName.empty()) {
            for (const HBAbstractKey& field : file.GetFieldCatalog(table).GetMemberKeys()) keys.push_back(field);
            continue;
        }
        const HBAbstractKey field = fieldNames->Find(fieldName);
        if (field == KUnknown) return HostError::About(kHostFieldSubject, name, Error::kFieldMissing);
        keys.push_back(field);
    }
    if (table == KUnknown) {
        return HostError(Error::kCommandInvalid, kHostCatalogSubject, catalog.word,
                         u"Name a table, or its fields as table::field");
    }
    return WriteMembers(file, catalog, file.GetFieldCatalog(table), std::move(keys), document, lines);
}

Error CopyClassic(TFFileUser& file, const CopyCatalog& catalog, const std::vector<unistring>& names,
                  std::vector<std::string>& document, std::vector<unistring>& lines) {
    using HostSchemaItems::Kind;
    constexpr std::pair<uint16_t, Kind> kKinds[] = {
        {kObjectTransferType_Tables, Kind::kTable},         {kObjectTransferType_Fields, Kind::kTable},
        {kObjectTransferType_ValueLists, Kind::kValueList}, {kObjectTransferType_Functions, Kind::kFunction},
        {kObjectTransferType_Scripts, Kind::kScript},
    };
    const auto kind = std::ranges::find(kKinds, catalog.type, &std::pair<uint16_t, Kind>::first);
    if (kind == std::end(kKinds)) {
        return HostError(Error::kCommandUnavailable, kHostCatalogSubject, catalog.element,
                         Localized(kHostNoClassicForm));
    }
    std::vector<HBAbstractKey> keys;
    std::vector<unistring> tableNames;
    for (const unistring& name : names) tableNames.push_back(SplitFieldName(name).first);
    const bool ofTables = kind->second == Kind::kTable;
    DBCatalog& members = ofTables ? file.GetTableCatalog() : GetCatalog(file, catalog.type, KUnknown);
    if (Error error = PickMembers(members, ofTables ? uint16_t{kObjectTransferType_Tables} : catalog.type,
                                  ofTables ? tableNames : names, keys)) {
        return error;
    }
    const std::unordered_set<HBAbstractKey> picked(keys.begin(), keys.end());
    const auto chosen = [&](Kind each, const HBAbstractKey& key) {
        return each == kind->second && picked.contains(key);
    };
    return WriteDocument(HostSchemaItems::Copy(file, chosen), document, lines);
}

/// A copy holds only the scripts that the account may change, as a document holds no script without its steps: one
/// that is named and that the account may only run is refused, and one of them all is left out with a line. Those
/// that the account may not see are left out without one.
Error KeepScriptsToChange(TFFileUser& file, const std::vector<unistring>& names, std::vector<HBAbstractKey>& keys,
                          std::vector<unistring>& leftOut) {
    TFScriptCatalog& scripts = file.GetScriptCatalog();
    const auto access = [&](const HBAbstractKey& key) {
        return scripts.IsScriptFolder(key) ? DBAccessLevel::kReadWrite : TFScript(scripts, key).GetScriptAccess();
    };
    std::vector<HBAbstractKey> kept;
    for (const HBAbstractKey& key : keys) {
        const DBAccessLevel level = access(key);
        if (level == DBAccessLevel::kReadWrite) {
            kept.push_back(key);
            continue;
        }
        const unistring name = scripts.GetMemberName(key);
        if (!names.empty()) {
            return HostError::Refusal(file, level == DBAccessLevel::kNone ? kHostLacksScript : kHostLacksScriptChange,
                                      name);
        }
        if (level != DBAccessLevel::kNone) leftOut.push_back(FormatLocalized(kHostScriptLeftOutUnchangeable, {name}));
    }
    keys = std::move(kept);
    return {};
}

/// A line for each step of the scripts whose parameters, beyond its switches, the older form of a copy document leaves
/// out.
void ListStepsLeftOut(TFFileUser& file, const std::vector<HBAbstractKey>& scripts, std::vector<unistring>& lines) {
    TFScriptCatalog& catalog = file.GetScriptCatalog();
    for (const HBAbstractKey& key : scripts) {
        TFScript script(catalog, key);
        ScriptStepListIter steps(script);
        for (int16_t index = 0; index < steps.GetCount(); ++index) {
            const ScriptStep& step = (*steps)[index];
            if (!OlderFormLeavesOutParameters(step.GetSignedID())) continue;
            lines.push_back(FormatLocalized(kHostCopyLeavesOut,
                                            {script.GetName(), unistring::NumToString(index + 1), step.GetName()}));
        }
    }
}

/// What the older grammar's reading logs of a formula that names what the file lacks.
constexpr ResourceId kFormulaMissingNames[] = {
    StringId::kImportFormulaFieldMissing,
    StringId::kImportFormulaRelationshipMissing,
    StringId::kImportFormulaTableMissing,
    StringId::kImportFormulaFunctionMissing,
};

/// Keeps the first error that the reading of a paste logs, as being about the subject, and the lines that tell of
/// references to what the file lacks and of formulas that do not read or that no file could keep as written, each
/// with the item that makes it.
class PasteLog : public ItemImportEventLogger {
public:
    PasteLog(ResourceId subject, unistring name) : mSubject(subject), mName(std::move(name)) {}

    void LogString(const unistring& text, int code) override { Keep(code, text); }
    /// A member that came in under another name than the document gives it is named with both.
    void LogRenamed(const unistring& line) override { mMissing.push_back(line); }
    void LogMessageEntry(ResourceId message, int code, const std::vector<unistring>& parameters) override {
        // A formula that names what the file lacks is kept as a comment, and the paste goes on.
        if (std::ranges::find(kFormulaMissingNames, message) != std::end(kFormulaMissingNames)) {
            return NoteFormula(FormatLocalized(message, parameters));
        }
        // A switch given a word that it does not take goes in as off, named with its script, step and element.
        if (message == StringId::kImportSwitchWordNotTaken) return Note(FormatLocalized(message, parameters));
        // A member that no file could keep whole goes in nowhere, and the paste goes on without it.
        if (message == StringId::kTransferScriptTooLong)
            return mLeftOut.push_back(FormatLocalized(message, parameters));
        // A privilege or an account goes in without a set that is nowhere, which is named as what was left out.
        if (message == StringId::kTransferExtendedPrivilegeSetMissing ||
            message == StringId::kTransferAccountSetMissing)
            return mLeftOut.push_back(FormatLocalized(message, parameters));
        // So is one that no file could keep as written. The entry of a copy document says where it stands; that of
        // the older grammar quotes the formula, which the line replaces with the item that holds it.
        if (message == StringId::kTransferFormulaCommentedOut) {
            return NoteCommentedOut(FormatLocalized(message, parameters));
        }
        const Error error(static_cast<Error::Code>(code));
        if (DBCalcParse::ExceedsLimits(error)) {
            const unistring& item = GetCurrentItem();
            return NoteCommentedOut(
                FormatLocalized(StringId::kTransferFormulaCommentedOut,
                                {item.empty() ? Localized(kHostUnnamedItem) : item, GetErrorMessage(error)}));
        }
        Keep(code, FormatTransferLogEntry(message, code, parameters));
    }
    const Error& GetError() const { return mError; }
    /// The lines to tell after the paste's summary.
    const std::vector<unistring>& GetMissingReferences() const { return mMissing; }
    uint64_t GetCommentedOutCount() const { return mCommentedOut; }
    /// A line for each member left out.
    const std::vector<unistring>& GetLeftOut() const { return mLeftOut; }

private:
    void Keep(int code, const unistring& text) {
        if (code == 0) return;
        const Error error(static_cast<Error::Code>(code));
        // A block that a pasted script leaves open ends with the script, which runs; the paste tells of it.
        if (error == Error::kScriptBlockNotClosed) return Note(OpenBlockLine(text));
        if (HostSchemaItems::IsMissingReference(error)) return Note(text);
        // The log's own entry quotes the formula; the line gives the reason instead.
        if (HostSchemaItems::IsUnreadFormula(error))
            return NoteFormula(FormatLocalized(kHostFormulaUnread, {GetErrorMessage(error)}));
        Refuse(code, text);
    }
    /// Fails the paste with the first entry that refuses it.
    void Refuse(int code, const unistring& text) {
        if (mError) return;
        const Error error(static_cast<Error::Code>(code));
        // The entry names what is missing, such as an attribute; the item names the member, step and element.
        const unistring& item = GetCurrentItem();
        mError = HostError(error.GetCode(), mSubject, mName, item.empty() ? text : item + u": " + text);
    }
    void NoteCommentedOut(const unistring& text) {
        mMissing.push_back(text);
        ++mCommentedOut;
    }
    void Note(const unistring& text) {
        const unistring& item = GetCurrentItem();
        mMissing.push_back(item.empty() ? text : item + u": " + text);
    }
    /// A formula of the item, kept as a comment: named with the item, and counted.
    void NoteFormula(const unistring& text) {
        Note(text);
        ++mCommentedOut;
    }

    ResourceId mSubject;
    unistring mName;
    Error mError;
    std::vector<unistring> mMissing;
    uint64_t mCommentedOut = 0;
    std::vector<unistring> mLeftOut;
};

/// A document as read: its tree and root.
struct ReadDocument {
    RefCountedObjPtr<TF_XML_Results> tree;
    TF_XML_Result* root = nullptr;
};

/// Where the members of each grammar stand: a snippet's below its root, a transfer document's below its catalog.
constexpr unsigned kSnippetMemberDepth = 1;
constexpr unsigned kTransferMemberDepth = 2;

/// Keeps each member packed from the end of its element until it is read, in either grammar.
TF_XML_Results::ElementDone PackPastedMembers() {
    return [snippet = TF_XML_Results::PackMembers(kSnippetMemberDepth),
            transfer = TF_XML_Results::PackMembers(kTransferMemberDepth)](TF_XML_Results& tree, TF_XML_Result* element,
                                                                          const TF_XML_Results::Mark& contents) {
        const TF_XML_Result* root = element;
        while (root->parent) root = root->parent;
        const bool isSnippet = root->name == kXMLEngine_tfxmlsnippet_Root_Tag;
        (isSnippet ? snippet : transfer)(tree, element, contents);
    };
}

Error Parse(const DocumentSource& document, ReadDocument& read) {
    TF_XML xml;
    const auto parser = xml.GetParser(TF_XML_Parser::kDOM);
    const auto settings = parser->GetSettings();
    settings->SetOption(TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks, true);
    if (Error error = parser->Initialize(settings)) return error;
    read.tree = MakeRefCounted<TF_XML_Results>(TF_XML_Results::kClipboardForms);
    read.tree->SetElementDone(PackPastedMembers());
    const TF_XML_Parser::Input input =
        document.file.IsEmpty() ? parser->GetInputSource(document.text, false) : parser->GetInputSource(document.file);
    if (Error error = parser->GetResults(input, read.tree)) return error;
    read.root = read.tree->GetNextPeer(nullptr);
    if (!read.root) return Error::kXMLParseFailed;
    return {};
}

/// The order in which a paste reads the catalogs of a document, so that each member finds what it names among those
/// that the catalogs before it brought: the order of a saved file's document.
constexpr uint16_t kPasteOrder[] = {
    kObjectTransferType_PersistentDatas,
    kObjectTransferType_BaseDirectories,
    kObjectTransferType_AuthFile,
    kObjectTransferType_ExternalDataSources,
    kObjectTransferType_Tables,
    kObjectTransferType_TableOccurrences,
    kObjectTransferType_Functions,
    kObjectTransferType_ValueLists,
    kObjectTransferType_Fields,
    kObjectTransferType_Relationships,
    kObjectTransferType_Menus,
    kObjectTransferType_MenuSets,
    kObjectTransferType_Scripts,
    kObjectTransferType_Themes,
    kObjectTransferType_Layouts,
    kObjectTransferType_PrivilegeSets,
    kObjectTransferType_ExtendedPrivileges,
    kObjectTransferType_Accounts,
};

/// One catalog element of a copy document, and the catalog that it fills.
struct PastedCatalog {
    const CopyCatalog* catalog;
    TF_XML_Result* element;
};

/// The catalog elements below the root of a copy document, in the order that a paste reads them; the names of the
/// elements that name no catalog that a paste takes go to `refused`, in the order of the document.
std::vector<PastedCatalog> FindPastedCatalogs(const ReadDocument& read, std::vector<unistring>& refused) {
    std::vector<PastedCatalog> found;
    for (TF_XML_Result* child = read.tree->GetFirstChild(read.root); child; child = child->next) {
        const auto catalog = std::ranges::find_if(
            kCatalogs, [&](const CopyCatalog& each) { return child->name.CaseInsensitiveEqual(each.element); });
        if (catalog == kCatalogs.end()) {
            refused.push_back(child->name);
        } else {
            found.push_back({&*catalog, child});
        }
    }
    const auto rank = [](const PastedCatalog& pasted) { return std::ranges::find(kPasteOrder, pasted.catalog->type); };
    std::ranges::stable_sort(found, {}, rank);
    return found;
}

/// Names the elements of a copy document that a paste does not take, each once.
Error RefuseCatalogs(const unistring& source, std::vector<unistring> refused) {
    std::vector<unistring> names;
    for (const unistring& name : refused) {
        if (std::ranges::none_of(names, [&](const unistring& each) { return each == name; })) names.push_back(name);
    }
    unistring list;
    for (const unistring& name : names) list += (list.empty() ? u"\"" : u", \"") + name + u"\"";
    return HostError(Error::kCommandUnavailable, kHostDocumentSubject, source,
                     FormatLocalized(kHostCatalogsNotPasted, {list}));
}

/// Whether the element is one of the predefined privilege sets, which every file has and which a transfer never pastes:
/// one of their ids under its own name (or none). A set of another name under such an id is pasted under an id of its
/// own.
bool IsPredefinedSet(const CopyCatalog& catalog, const TF_XML_Results& tree, const TF_XML_Result* member) {
    if (catalog.type != kObjectTransferType_PrivilegeSets) return false;
    const unistring id = tree.GetAttribute(kXMLEngine_id_Attribute, member);
    return ObjectTransferUtility::BuiltInPrivilegeSet(static_cast<int64_t>(Unicode::StringToNumber(id)),
                                                      tree.GetAttribute(kXMLEngine_name_Attribute, member)) != KNull;
}

/// Reads each member of the catalog element through the catalog's transfer, as a new member, until one is refused:
/// `read` becomes false when the transfer could not read one. kUserCanceled when the paste is cancelled.
Error PasteEachMember(const CopyCatalog& catalog, ObjectTransferBase& transfer, TF_XML_Results& tree,
                      TF_XML_Result* element, const PasteLog& log, bool& read) {
    // The paste shows its progress, a step for each member, and a cancelled one ends after the member in hand.
    int64_t count = 0;
    for (TF_XML_Result* member = tree.GetFirstChild(element); member; member = member->next) ++count;
    Task task(0, Task::kCancellable, 0, count);
    task.Begin();
    // The first member refused refuses the paste, which then reads no further.
    for (TF_XML_Result* member = tree.GetFirstChild(element); member && read && !log.GetError();
         member = member->next) {
        if (!task.Step()) return Error::kUserCanceled;
        if (IsPredefinedSet(catalog, tree, member)) {
            tree.MarkReadWhole(member);
            continue;
        }
        read = transfer.GetCatalog()->MakeMember(KUnknown)->CallDeserializeFromXML(tree, member, &transfer);
        tree.Fold(member);
    }
    return {};
}

/// Reads the members of a catalog whose members travel together through the catalog's transfer, in one go, as new
/// members: first a member is reserved for each that the document's index names, so that a submenu is found whether
/// it stands before its menu or after it. The catalog's own order and identity stay the file's. `read` becomes false
/// when the transfer could not read them; kUserCanceled when the paste is cancelled.
Error PasteWholeCatalog(ObjectTransferBase& transfer, TF_XML_Results& tree, TF_XML_Result* element,
                        std::vector<HBAbstractKey>& pasted, bool& read) {
    constexpr std::u16string_view kCatalogOwn[] = {
        kXMLEngine_PasteIndexList_Tag, kXMLEngine_SortOrder_Tag,  kXMLEngine_CustomOrderList_Tag,
        kXMLEngine_UUID_Tag,           kXMLEngine_SourceUUID_Tag, kXMLEngine_TagList_Tag,
    };
    if (auto* catalog = dynamic_cast<ObjectTransferCatalogBase*>(&transfer)) {
        catalog->PrecreateIndexedMembers(tree, element, element, pasted);
    }
    for (TF_XML_Result* child = tree.GetFirstChild(element); child; child = child->next) {
        if (std::ranges::any_of(kCatalogOwn, [&](std::u16string_view name) { return child->name == name; })) {
            tree.MarkReadWhole(child);
        }
    }
    const auto task = std::make_shared<Task>(0, Task::kCancellable, 0, Task::kUnknownEnd);
    task->Begin();
    transfer.SetTask(task);
    read = transfer.DeserializeFromXML(tree, element);
    transfer.SetTask(nullptr);
    return task->IsAborted() ? Error::kUserCanceled : Error();
}

/// The reading of one catalog element of a copy document: its transfer, what the reading logs and the members that it
/// pasted. The steps of scripts and of custom menu items, and the formulas of fields that did not read, wait in it
/// until the document's other catalogs are in.
struct CatalogPaste {
    std::shared_ptr<PasteLog> log;
    std::unique_ptr<ObjectTransferBase> transfer;
    DynTempXML_ProcessingInfo info{};
    std::vector<HBAbstractKey> pasted;
};

/// The failure of a catalog's reading, by what its log and its members say; none for a reading that went in.
Error CheckPasted(const CopyCatalog& catalog, const CatalogPaste& paste, bool read) {
    if (Error error = paste.log->GetError()) return error;
    if (!read) return HostError::About(kHostCatalogSubject, catalog.element, Error::kXMLParseFailed);
    // A catalog whose members were all left out fails as the last of them.
    if (paste.pasted.empty() && !paste.log->GetLeftOut().empty()) {
        return HostError(Error::kTakenInPart, kHostCatalogSubject, catalog.element, paste.log->GetLeftOut().back());
    }
    if (paste.pasted.empty()) {
        return HostError(Error::kWrongFileType, kHostCatalogSubject, catalog.element, Localized(kHostNothingPasted));
    }
    return {};
}

/// Reads every member of the document's catalog element through the catalog's transfer, as new members. The custom
/// menus that it makes are noted in `menus`, where the menu sets of the same document find them. With `waiting`,
/// scripts go in without the steps that they carry, tables with the formulas of their fields that did not read kept
/// as comments, and custom menus with the steps of their items as far as the file has what they name, which wait in
/// it for FinishCatalog.
Error PasteMembers(TFFileUser& file, const CopyCatalog& catalog, TF_XML_Results& tree, TF_XML_Result* element,
                   const unistring& source, ObjectTransferMenus::DocumentMenus& menus, std::vector<unistring>& missing,
                   uint64_t& commentedOut, std::vector<unistring>& leftOut,
                   std::unique_ptr<CatalogPaste>* waiting = nullptr) {
    if (catalog.type == kObjectTransferType_Fields) {
        return HostError(Error::kCommandUnavailable, kHostCatalogSubject, catalog.element,
                         Localized(kHostFieldsNeedTable));
    }
    auto paste = std::make_unique<CatalogPaste>();
    // A member that the document gives and the file refuses is named in its own words, in the document's name.
    paste->log = std::make_shared<PasteLog>(kHostDocumentSubject, source);
    paste->transfer = ObjectTransferServicesBase::CREATE(catalog.type, kCurrentXMLVersion, nullptr, paste->log);
    ObjectTransferBase* transfer = paste->transfer.get();
    if (!transfer) return HostError::About(kHostCatalogSubject, catalog.element, Error::kCommandUnavailable);
    auto* scripts = dynamic_cast<ObjectTransferScripts*>(transfer);
    auto* tables = dynamic_cast<ObjectTransferTables*>(transfer);
    // Custom menus read the steps of their items again once the rest is in.
    const bool afterward = waiting && (scripts || tables || dynamic_cast<ObjectTransferMenus*>(transfer));
    if (afterward && scripts) scripts->SetStepsAfterward(true);
    if (afterward && tables) tables->SetFormulasAfterward(true);
    DBCatalog& members = GetCatalog(file, catalog.type, KUnknown);
    paste->info.processingMode = ObjectTransferProcessingMode::kCopyPaste;
    transfer->SetProcessingInfo(&paste->info);
    transfer->SetCatalogs(&members, GetSecondCatalog(file, catalog.type));
    transfer->SetKeys(&paste->pasted);
    if (auto* menuTransfer = dynamic_cast<ObjectTransferMenus*>(transfer)) menuTransfer->SetDocumentMenus(&menus);
    if (auto* sets = dynamic_cast<ObjectTransferMenuSets*>(transfer)) sets->SetDocumentMenus(&menus);
    if (Error error = members.Open(false)) return error;
    bool read = true;
    const Error stopped = TravelsWhole(catalog.type)
                              ? PasteWholeCatalog(*transfer, tree, element, paste->pasted, read)
                              : PasteEachMember(catalog, *transfer, tree, element, *paste->log, read);
    if (stopped) {
        members.Abort();
        return stopped;
    }
    // What a member names that the document brings further on is set once all of them are in.
    if (read && !paste->log->GetError() && !afterward) transfer->Replay_ProcessList();
    Error error = CheckPasted(catalog, *paste, read);
    if (!error) error = members.Commit();
    if (error) members.Abort();
    missing = paste->log->GetMissingReferences();
    commentedOut = paste->log->GetCommentedOutCount();
    leftOut = paste->log->GetLeftOut();
    if (afterward && !error) *waiting = std::move(paste);
    return error;
}

/// Reads what the pasted members of one catalog left waiting for the rest of the document: the steps of scripts, so
/// that a step finds the scripts and layouts that the document brings after its own script, and the formulas of
/// fields, so that they find the table occurrences and relationships that it brings after the tables, and the steps
/// of custom menu items, for the scripts and layouts after the menus. `missing`, `commentedOut` and `leftOut` get what
/// their reading adds.
Error FinishCatalog(TFFileUser& file, const CopyCatalog& catalog, CatalogPaste& paste, std::vector<unistring>& missing,
                    uint64_t& commentedOut, std::vector<unistring>& leftOut) {
    DBCatalog& members = GetCatalog(file, catalog.type, KUnknown);
    if (Error error = members.Open(false)) return error;
    const size_t told = paste.log->GetMissingReferences().size();
    const uint64_t counted = paste.log->GetCommentedOutCount();
    const size_t lefts = paste.log->GetLeftOut().size();
    paste.transfer->Replay_ProcessList();
    // A stopped reading of the steps leaves the copy to be dropped.
    if (Task().IsAborted()) {
        members.Abort();
        return Error::kUserCanceled;
    }
    Error error = CheckPasted(catalog, paste, true);
    if (!error) error = members.Commit();
    if (error) members.Abort();
    const std::vector<unistring>& lines = paste.log->GetMissingReferences();
    missing.insert(missing.end(), lines.begin() + static_cast<std::ptrdiff_t>(told), lines.end());
    commentedOut += paste.log->GetCommentedOutCount() - counted;
    const std::vector<unistring>& left = paste.log->GetLeftOut();
    leftOut.insert(leftOut.end(), left.begin() + static_cast<std::ptrdiff_t>(lefts), left.end());
    return error;
}

/// Pastes the items of a snippet of the first grammar.
Error PasteSnippet(TFFileUser& file, const ReadDocument& read, const unistring& source, std::vector<unistring>& missing,
                   uint64_t& commentedOut, std::vector<unistring>& leftOut) {
    PasteLog log(kHostDocumentSubject, source);
    // A stopped paste leaves the copy that it changes unwritten, with what it made in it.
    if (Error error = HostSchemaItems::Paste(file, read.tree, log, HostSchemaItems::OnStop::kLeave)) {
        // The log's failure of the same code says which item made it.
        return log.GetError().GetCode() == error.GetCode() ? log.GetError() : error;
    }
    missing = log.GetMissingReferences();
    commentedOut = log.GetCommentedOutCount();
    leftOut = log.GetLeftOut();
    return log.GetError();
}

/// Pastes the catalogs of a copy document: every one goes in, or the paste fails with the first that does not, and
/// the file stays as it was.
Error PasteCatalogs(TFFileUser& file, const ReadDocument& read, const unistring& source,
                    std::vector<unistring>& missing, uint64_t& commentedOut, std::vector<unistring>& leftOut) {
    std::vector<unistring> refused;
    const std::vector<PastedCatalog> catalogs = FindPastedCatalogs(read, refused);
    if (!refused.empty()) return RefuseCatalogs(source, std::move(refused));
    if (catalogs.empty()) {
        return HostError(Error::kWrongFileType, kHostDocumentSubject, source, Localized(kHostNotADocument));
    }
    ObjectTransferMenus::DocumentMenus menus;
    // Scripts go in at their place, for the members that perform them, and their steps after every other catalog,
    // as in a saved file's document, for the scripts and layouts that the steps name. So do the formulas of fields
    // that name the occurrences and relationships that come after the tables, and the steps of custom menu items.
    std::vector<std::pair<const CopyCatalog*, std::unique_ptr<CatalogPaste>>> waiting;
    for (const PastedCatalog& pasted : catalogs) {
        std::vector<unistring> lines;
        uint64_t formulas = 0;
        std::vector<unistring> members;
        std::unique_ptr<CatalogPaste> paste;
        const Error error = PasteMembers(file, *pasted.catalog, *read.tree, pasted.element, source, menus, lines,
                                         formulas, members, &paste);
        missing.insert(missing.end(), lines.begin(), lines.end());
        commentedOut += formulas;
        leftOut.insert(leftOut.end(), members.begin(), members.end());
        if (error) return error;
        if (paste) waiting.emplace_back(pasted.catalog, std::move(paste));
    }
    for (const auto& [catalog, paste] : waiting) {
        if (Error error = FinishCatalog(file, *catalog, *paste, missing, commentedOut, leftOut)) return error;
    }
    return {};
}

Error PasteInto(TFFileUser& file, const DocumentSource& document, const unistring& source,
                std::vector<unistring>& missing, uint64_t& commentedOut, std::vector<unistring>& leftOut) {
    if (!file.HasAccess(Privilege::kManageDatabase)) {
        return HostError::Refusal(file, kHostLacksManageDatabase);
    }
    ReadDocument read;
    if (Error error = Parse(document, read)) return error;
    const bool snippet = read.root->name == kXMLEngine_tfxmlsnippet_Root_Tag &&
                         read.tree->GetAttribute(u"type", read.root) == u"TFObjectList";
    if (!snippet && read.root->name != kXMLEngine_TFObjectTransfer_Root_Tag) {
        return HostError(Error::kWrongFileType, kHostDocumentSubject, source, Localized(kHostNotADocument));
    }
    if (Error error = (snippet ? PasteSnippet : PasteCatalogs)(file, read, source, missing, commentedOut, leftOut)) {
        return error;
    }
    // What the readers of either grammar passed over is named after what they took.
    ListSkippedElements(read.tree->FindUnread(read.root, kMostSkippedNames, &kPassedOverAttributes), missing);
    return {};
}

}  // namespace

const std::vector<CopyCatalog>& GetCopyCatalogs() { return kCatalogs; }

unistring WithCommentedOut(const unistring& summary, uint64_t formulas) {
    if (formulas == 0) return summary;
    return FormatLocalized(kHostWithCommentedOut, {summary, FormatCount(StringId::kTransferFormulaCount, formulas)});
}

const CopyCatalog* FindCopyCatalog(const std::u16string_view& name) {
    for (const CopyCatalog& catalog : kCatalogs) {
        if (unistring(name).CaseInsensitiveEqual(catalog.element) ||
            (*catalog.word && unistring(name).CaseInsensitiveEqual(catalog.word))) {
            return &catalog;
        }
    }
    return nullptr;
}

Error CopyMembers(TFFileUser& file, const CopyCatalog& catalog, const std::vector<unistring>& names, bool classic,
                  std::vector<std::string>& document, std::vector<unistring>& leftOut) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    if (!file.HasAccess(Privilege::kManageDatabase)) {
        return HostError::Refusal(file, kHostLacksManageDatabase);
    }
    if (classic) return CopyClassic(file, catalog, names, document, leftOut);
    if (catalog.type == kObjectTransferType_Fields) return CopyFields(file, catalog, names, document, leftOut);
    DBCatalog& members = GetCatalog(file, catalog.type, KUnknown);
    std::vector<HBAbstractKey> keys;
    if (Error error = PickMembers(members, catalog.type, names, keys)) return error;
    if (catalog.type == kObjectTransferType_Scripts) {
        if (Error error = KeepScriptsToChange(file, names, keys, leftOut)) return error;
        ListStepsLeftOut(file, keys, leftOut);
    }
    // Every file has its own standard menu set, which a copy of all sets leaves out, as a save does.
    if (catalog.type == kObjectTransferType_MenuSets && names.empty()) std::erase(keys, KStandardMenuSet);
    if (TravelsWhole(catalog.type))
        return WriteWholeCatalog(file, catalog, members, std::move(keys), document, leftOut);
    return WriteMembers(file, catalog, members, std::move(keys), document, leftOut);
}

void ListSkippedElements(const TF_XML_Results::UnreadElements& skipped, std::vector<unistring>& lines) {
    for (const auto& each : skipped.names) {
        // One passed over for a member that the file lacks is named as such, not as one that nothing reads.
        const ResourceId once = each.unresolved  ? kHostUnresolvedElement
                                : each.attribute ? kHostSkippedAttribute
                                                 : kHostSkippedElement;
        const ResourceId more = each.unresolved  ? kHostUnresolvedElements
                                : each.attribute ? kHostSkippedAttributes
                                                 : kHostSkippedElements;
        lines.push_back(each.more == 0
                            ? FormatLocalized(once, {each.name, each.place})
                            : FormatLocalized(more, {each.name, each.place, FormatCount(kHostPlaceCount, each.more)}));
    }
    if (skipped.others > 0) {
        lines.push_back(FormatLocalized(kHostSkippedOthers, {FormatCount(kHostPlaceCount, skipped.others)}));
    }
    lines.insert(lines.end(), skipped.notes.begin(), skipped.notes.end());
}

void ListLosses(const TF_XML_Losses& losses, std::vector<unistring>& lines) {
    for (const TF_XML_Losses::Place& place : losses.GetKept()) {
        if (place.kind.empty()) {
            lines.push_back(
                FormatLocalized(kHostLostInRecord, {place.name, place.part, unistring::NumToString(place.record)}));
        } else if (!place.name.empty()) {
            lines.push_back(FormatLocalized(kHostLostInMember, {place.kind, place.name, place.part}));
        } else {
            lines.push_back(FormatLocalized(kHostLostInElement, {place.kind, place.part}));
        }
    }
    if (const uint64_t more = losses.GetCount() - losses.GetKept().size(); more > 0)
        lines.push_back(FormatLocalized(kHostLostElsewhere, {FormatCount(kHostPlaceCount, more)}));
}

int64_t CountMembers(TFFileUser& file, Task& task) {
    // Scripts count twice: once for themselves and once for their steps, which a document holds apart.
    int64_t count = static_cast<int64_t>(file.GetScriptCatalog().CountMembers(task));
    for (const CopyCatalog& catalog : kCatalogs) {
        if (catalog.type == kObjectTransferType_Fields) continue;
        count += GetCatalog(file, catalog.type, KUnknown).CountMembers(task);
    }
    for (const HBAbstractKey& table : file.GetTableCatalog().GetMemberKeys()) {
        count += file.GetFieldCatalog(table).CountMembers(task);
    }
    return count;
}

Error FindDocument(const UniversalPath& path) {
    if (Error refused = HostError::NotUTF8({&path})) return refused;
    const unistring name = path.GetCommandLineFormat();
    std::error_code failure;
    const fs::file_status status = fs::status(path.GetPosixPath(), failure);
    if (!fs::exists(status)) return HostError::About(kHostDocumentSubject, name, Error::kFileMissing);
    if (fs::is_directory(status)) {
        return HostError(Error::kWrongFileType, kHostDocumentSubject, name, Localized(kHostDocumentIsFolder));
    }
    return {};
}

Error DecodeDocument(std::string_view bytes, const unistring& source, unistring& text) {
    std::string encoding;
    const Error error = DecodeXMLDocument(bytes, text, encoding);
    if (!error) return {};
    const unistring name(encoding);
    if (error == Error::kNotSupported) {
        return HostError(Error::kInvalidEncoding, kHostDocumentSubject, source,
                         FormatLocalized(kHostUnknownEncoding, {name}));
    }
    if (name.empty() || name.CaseInsensitiveEqual(u"UTF-8")) {
        return HostError(Error::kInvalidEncoding, kHostDocumentSubject, source, Localized(kHostNotUTF8));
    }
    return HostError(Error::kInvalidEncoding, kHostDocumentSubject, source,
                     FormatLocalized(kHostNotInEncoding, {name}));
}

Error ChangeThroughCopy(HostSession& session, const UniversalPath& given, const unistring& source,
                        const std::function<Error(TFFileUser&)>& change) {
    if (Error refused = HostError::NotUTF8({&given})) return refused;
    const unistring name = given.GetCommandLineFormat();
    // The file is found as an open finds it, with its extension added where it was given without.
    const UniversalPath path = DBSession::LocateFile(given);
    std::error_code failure;
    if (!fs::is_regular_file(path.GetPosixPath(), failure)) {
        return HostError::About(kHostFileSubject, name, Error::kFileMissing);
    }
    // The file stays locked from its copy until the copy takes its place, so that no other process changes it between.
    StagedFile staged;
    if (Error error = staged.Begin(path, StagedFile::Target::kLocked, session.GetFileWait())) {
        return HostError::About(kHostFileSubject, name, error);
    }
    // A log that a killed process left beside the file holds commits that the file lacks, and a copy of the file alone
    // would meet it again after taking the file's place.
    if (Error error = DBFile::FoldLog(path)) return HostError::About(kHostFileSubject, name, error);
    // A large file takes a while to copy: the copy shows its progress, and a cancelled one ends in the block in hand.
    int64_t size = 0;
    (void)File::GetFileSize(path, size);
    Task copying(0, Task::kCancellable, 0, size);
    copying.Begin();
    if (Error error = File::Copy(path, staged.GetPath(), &copying)) {
        const bool told = File::IsDiskFailure(error) || error == Error::kUserCanceled || DBFileError::IsLimit(error);
        return HostError::About(kHostFileSubject, name, told ? error : Error::kCannotCreateFile);
    }
    copying.End();
    {
        std::shared_ptr<TFFileUser> file;
        if (Error error = session.Open(staged.GetPath(), file, {}, name)) return error;
        // The copy is synced whole before it takes the file's place, so that its commits need not wait for the disk.
        file->GetFile()->DeferSyncToPublish();
        file->GetFile()->KeepFewerPages();
        // The copy stands in for the file: what the file refers to by relative paths, the other files of its data
        // sources, is found beside the file, not in the hidden folder of the copy.
        file->SetNamedPath(path);
        // Kept, since the change may close the copy.
        const std::shared_ptr<DBFile> copy = file->GetFile()->shared_from_this();
        Error error = change(*file);
        // Whatever the change made of a read of the copy that failed, it fails with that read, as the file's.
        if (Error failed = HostError::FailedRead(*copy, name)) error = failed;
        // A write that failed, on a full disk or a failing one, fails the change, however the change told of it: some
        // pass over a member that they could not store, and others report what that left missing.
        const Error failedWrite = file->GetFile() ? file->GetFile()->GetWriteFailure() : Error();
        const bool full = static_cast<bool>(failedWrite);
        // A copy that will not take the file's place goes unwritten: a cancelled change ends without waiting for the
        // disk, which may be busy for seconds with what the change wrote elsewhere.
        if ((error || full || session.IsAbortRequested()) && file->GetFile()) file->GetFile()->GiveUp();
        error.KeepFirst(session.CloseFileUser(file));
        // A change that tells of its own cancellation names what it was making.
        if (session.IsAbortRequested() && error != Error::kUserCanceled) {
            error = HostError::About(kHostFileSubject, name, Error::kUserCanceled);
        }
        // What the change logged beside the copy goes beside the file, unless it was cancelled: that leaves every file
        // as it was.
        if (error != Error::kUserCanceled) staged.KeepFilesBeside();
        if (full) return HostError::About(kHostFileSubject, name, failedWrite);
        if (error) return HostError::About(kHostDocumentSubject, source, error);
    }
    return HostError::About(kHostFileSubject, name, staged.Commit());
}

Error PasteDocument(HostSession& session, const UniversalPath& path, const unistring& document,
                    const unistring& source) {
    return PasteDocument(session, path, DocumentSource{.file = {}, .text = document}, source);
}

Error PasteDocument(HostSession& session, const UniversalPath& path, const DocumentSource& document,
                    const unistring& source) {
    if (Error refused = HostError::NotUTF8({&path, &document.file})) return refused;
    std::vector<unistring> missing;
    uint64_t commentedOut = 0;
    std::vector<unistring> leftOut;
    std::vector<unistring> rights;
    const auto paste = [&](TFFileUser& file) {
        return ChangeTellingRights(
            file,
            [&](TFFileUser& target) { return PasteInto(target, document, source, missing, commentedOut, leftOut); },
            rights);
    };
    if (Error error = ChangeThroughCopy(session, path, source, paste)) return error;
    session.Notify(
        WithCommentedOut(FormatLocalized(kHostPasteSummary, {source, path.GetCommandLineFormat()}), commentedOut));
    for (const unistring& line : missing) session.Notify(line);
    for (const unistring& line : rights) session.Notify(line);
    return TellLeftOut(session, kHostDocumentSubject, source, leftOut, commentedOut);
}

unistring OpenBlockLine(const unistring& line) {
    return FormatLocalized(kHostErrorLine,
                           {line, unistring::NumToString(Error(Error::kScriptBlockNotClosed).GetNumber())});
}

void TellOpenBlocks(HostSession& session, const std::vector<unistring>& lines) {
    for (const unistring& line : lines) session.Notify(OpenBlockLine(line));
}

Error TellLeftOut(HostSession& session, ResourceId subject, const unistring& name,
                  const std::vector<unistring>& leftOut, uint64_t commentedOut) {
    if (leftOut.empty() && commentedOut == 0) return {};
    if (leftOut.empty()) {
        return HostError(Error::kTakenInPart, subject, name,
                         FormatCount(StringId::kTransferFormulaCount, commentedOut));
    }
    for (size_t index = 0; index + 1 < leftOut.size(); ++index) session.Notify(leftOut[index]);
    return HostError(Error::kTakenInPart, subject, name, leftOut.back());
}

}  // namespace Zelto
