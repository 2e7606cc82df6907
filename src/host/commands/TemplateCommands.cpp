#include "host/commands/TemplateCommands.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "basekit/core/ErrorString.h"
#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "datacore/security/Privilege.h"
#include "datacore/store/DBFileError.h"
#include "engine/addon/PatchGenerationManager.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Errors.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/foundation/xml/TF_XML_Settings.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/RightsNotices.h"
#include "host/commands/ScriptReferences.h"
#include "host/commands/StagedFile.h"
#include "host/commands/TransferCommands.h"
#include "strings/host.h"

namespace Zelto {

using namespace StringId;

namespace {

using Director = DynamicTemplateXML_Director;
using Component = DynamicTemplateXML_DirectorInterface::Component;
using Mode = ObjectTransferProcessingMode;
namespace fs = std::filesystem;

/// The processing mode in which a document of each root is applied, and whether it is a package's template, which may
/// name its members by the string ids of a language file beside it.
struct RootMode {
    std::u16string_view root;
    uint32_t mode;
    bool packaged;
};

constexpr RootMode kApplyModes[] = {
    {kXMLEngine_DEVodovizIravPatch_Root_Tag, Mode::kUpgradePatch, false},
    {kXMLEngine_TFDynamicTemplate_Root_Tag, Mode::kDynamicTemplateApply, true},
    {kXMLEngine_TFSaveAsXML_Root_Tag, Mode::kSaveAsXML, false},
    {kXMLEngine_TFAdd_on_Root_Tag, Mode::kAddonUpdate, true},
};

/// The names of the documents of a folder of `save-xml --split`: each ends so, and those of records begin so or have
/// the name of a records document given apart.
constexpr std::string_view kSplitDocumentSuffix = ".xml";
constexpr std::string_view kSplitRecordsPrefix = "records_";
constexpr std::string_view kSplitRecordsName = "record.xml";

/// What a patch does in turn: read the older save, read the newer one, compare them and write the patch.
constexpr int64_t kPatchStages = 4;

/// What a parse reads, made by the parser that reads it.
using MakeInput = std::function<TF_XML_Parser::Input(const TF_XML_Parser& parser)>;

/// The document as the director reads it, with the parser's first complaint as the error. kUserCanceled, with no
/// document, when the task says stop while the document is read.
Error ParseTemplateFrom(const MakeInput& input, Director::Document& document, Task& task,
                        TF_XML_Results::ElementDone elementDone = {}) {
    TF_XML* xml = ObjectTransferServicesBase::GetXMLSupport();
    if (!xml) return Error::kCommandUnavailable;
    const RefCountedObjPtr<TF_XML_Parser> parser = xml->GetParser(TF_XML_Parser::kDOM);
    const RefCountedObjPtr<TF_XML_Settings> settings = parser->GetSettings();
    // Comments and processing instructions are for people and other programs: no reader takes them.
    settings->SetOption(TF_XML_Settings::kNoDTDValidation | TF_XML_Settings::kElementsOnly, true);
    if (Error error = parser->Initialize(settings)) return error;
    parser->SetTask(&task);
    document = MakeRefCounted<TF_XML_Results>(0);
    document->SetElementDone(std::move(elementDone));
    const auto errors = MakeRefCounted<TF_XML_Errors>();
    Error error = parser->GetResults(input(*parser), document, errors);
    if (errors->IsEmpty()) return error;
    const Error first = errors->GetErrorAsTF(0);
    error.KeepFirst(first ? first : Error(Error::kXMLParseFailed));
    const unistring said = errors->GetErrorTextIfAny(0).Trimmed();
    return said.empty() ? error : ErrorString(error.GetCode(), said);
}

Error ParseTemplate(const unistring& text, Director::Document& document, Task& task) {
    return ParseTemplateFrom(
        [&](const TF_XML_Parser& parser) { return parser.GetInputSource(text.data(), text.size()); }, document, task);
}

/// The texts of a package's language file beside the template, for the string ids that name its members; null for a
/// document read from standard input or without such a file.
std::shared_ptr<DotStringsManager> PackageTexts(const TFFileUser& file, const UniversalPath& documentPath) {
    if (documentPath.IsEmpty()) return nullptr;
    const Directory folder(documentPath);
    const unistring name = ObjectTransferUtility::DetermineLanguageXMLFilename(file, folder, false);
    if (name.empty()) return nullptr;
    auto texts = std::make_shared<DotStringsManager>(folder.MakeUniversalPath(name));
    return texts->ParseFile() ? nullptr : texts;
}

const RootMode* FindApplyMode(const Director::Document& document) {
    const TF_XML_Result* root = document->GetNextPeer(nullptr);
    for (const RootMode& kind : kApplyModes) {
        if (root && root->name.CaseInsensitiveEqual(kind.root)) return &kind;
    }
    return nullptr;
}

/// A saved document of a whole file, as the patch generator compares it, its tree told of each element as it is read
/// (`TF_XML_Results::SetElementDone`). A bare kUserCanceled when the task says stop while it is read.
Error ReadSave(const UniversalPath& path, Director::Document& document, Task& task,
               const TF_XML_Results::ElementDone& elementDone) {
    const unistring source = path.GetCommandLineFormat();
    if (Error error = FindDocument(path)) return error;
    // A document in UTF-8, as a save writes it, is found so and parsed from its bytes as they stand, a piece at a time
    // from the file, so that it never stands in memory whole; any other is decoded first, and its encoding checked.
    bool plain = false;
    if (Error error = IsPlainUTF8DocumentFile(path, plain))
        return HostError::About(kHostDocumentSubject, source, error);
    if (task.IsAborted()) return Error::kUserCanceled;
    Error error;
    if (plain) {
        error = ParseTemplateFrom([&](const TF_XML_Parser& parser) { return parser.GetInputSource(path); }, document,
                                  task, elementDone);
    } else {
        std::string bytes;
        if (Error reading = File::ReadAll(path, bytes)) return HostError::About(kHostDocumentSubject, source, reading);
        if (task.IsAborted()) return Error::kUserCanceled;
        unistring text;
        if (Error decoding = DecodeDocument(bytes, source, text)) return decoding;
        std::string().swap(bytes);
        if (task.IsAborted()) return Error::kUserCanceled;
        error = ParseTemplateFrom(
            [&](const TF_XML_Parser& parser) { return parser.GetInputSource(text.data(), text.size()); }, document,
            task, elementDone);
    }
    if (error) return error == Error::kUserCanceled ? error : HostError::About(kHostDocumentSubject, source, error);
    const TF_XML_Result* root = document->GetNextPeer(nullptr);
    if (!root || !(root->name.CaseInsensitiveEqual(kXMLEngine_TFSaveAsXML_Root_Tag) ||
                   root->name.CaseInsensitiveEqual(kXMLEngine_TFDynamicTemplate_Root_Tag))) {
        return HostError(Error::kWrongFileType, kHostDocumentSubject, source, Localized(kHostNotASave));
    }
    return {};
}

/// The members of a catalog that a document gives by their ids, each with how an error names it.
constexpr std::pair<std::u16string_view, ResourceId> kIdentifiedMembers[] = {
    {kXMLEngine_BaseTable_Tag, kHostTableSubject},
    {kXMLEngine_Field_Tag, kHostFieldSubject},
    {kXMLEngine_Script_Tag, kHostScriptSubject},
    {kXMLEngine_Layout_Tag, kHostLayoutSubject},
    {kXMLEngine_ValueList_Tag, kHostValueListSubject},
    {kXMLEngine_CustomFunction_Tag, kHostFunctionSubject},
    {kXMLEngine_CustomMenu_Tag, kHostMenuSubject},
    {kXMLEngine_CustomMenuSet_Tag, kHostMenuSetSubject},
    {kXMLEngine_Theme_Tag, kHostThemeSubject},
    {kXMLEngine_Account_Tag, kHostAccountSubject},
    {kXMLEngine_PrivilegeSet_Tag, kHostPrivilegeSetSubject},
    {kXMLEngine_ExtendedPrivilege_Tag, kHostExtendedPrivilegeSubject},
    {kXMLEngine_TableOccurrence_Tag, kHostOccurrenceSubject},
    {kXMLEngine_ExternalDataSource_Tag, kHostDataSourceSubject},
    {kXMLEngine_BaseDirectory_Tag, kHostBaseDirectorySubject},
};

/// The name of a member as a document gives it; an account's is the name that it signs in with.
unistring MemberName(const TF_XML_Results& tree, const TF_XML_Result* member) {
    if (!member->name.CaseInsensitiveEqual(kXMLEngine_Account_Tag)) {
        return tree.GetAttribute(kXMLEngine_name_Attribute, member);
    }
    const TF_XML_Result* signIn = tree.GetNextChildByName(
        kXMLEngine_AccountName_Tag, tree.GetNextChildByName(kXMLEngine_Authentication_Tag, member));
    return signIn ? signIn->value : unistring();
}

/// Refuses a document of a split save that gives two members of one list the same id, naming the document and both
/// members: a merge of two branches that each added one under the same id brings them together.
Error CheckIdsOnce(const TF_XML_Results& tree, const TF_XML_Result* root, const unistring& source) {
    // The walk keeps its own stack, so that no document's depth bounds it.
    std::vector<const TF_XML_Result*> parents{root};
    while (!parents.empty()) {
        const TF_XML_Result* parent = parents.back();
        parents.pop_back();
        std::unordered_map<unistring, const TF_XML_Result*> seen;
        for (const TF_XML_Result* member = tree.GetFirstChild(parent); member; member = member->next) {
            parents.push_back(member);
            const auto kind = std::ranges::find_if(
                kIdentifiedMembers, [&](const auto& entry) { return member->name.CaseInsensitiveEqual(entry.first); });
            const unistring id = tree.GetAttribute(kXMLEngine_id_Attribute, member);
            if (kind == std::end(kIdentifiedMembers) || id.empty()) continue;
            const auto [earlier, first] = seen.try_emplace(unistring(kind->first) + u"#" + id, member);
            if (first) continue;
            return HostError(
                Error::kIDExists, kHostDocumentSubject, source,
                FormatLocalized(kHostIdTwice, {FormatLocalized(kind->second, {MemberName(tree, member)}), id,
                                               FormatLocalized(kind->second, {MemberName(tree, earlier->second)})}));
        }
    }
    return {};
}

}  // namespace

bool IsRecordsDocumentName(const std::string& name) {
    return name == kSplitRecordsName || (name.starts_with(kSplitRecordsPrefix) && name.ends_with(kSplitDocumentSuffix));
}

Error JoinSplitSave(const UniversalPath& folder, const UniversalPath& target) {
    if (Error refused = HostError::NotUTF8({&folder, &target})) return refused;
    const unistring source = folder.GetCommandLineFormat();
    std::error_code failure;
    std::vector<fs::path> parts;
    for (fs::directory_iterator entry(folder.GetPosixPath(), failure), end; !failure && entry != end;
         entry.increment(failure)) {
        const std::string name = entry->path().filename().string();
        std::error_code kind;
        if (entry->is_regular_file(kind) && name.ends_with(kSplitDocumentSuffix) && !IsRecordsDocumentName(name))
            parts.push_back(entry->path());
    }
    if (failure) return HostError::About(kHostDocumentSubject, source, DBFileError(Error::kCannotOpenFile, folder));
    if (parts.empty())
        return HostError(Error::kWrongFileType, kHostDocumentSubject, source, Localized(kHostNoSplitSave));
    // In the order of their names, so that a join of the same folder is the same document.
    std::ranges::sort(parts);
    Director::Document joined = MakeRefCounted<TF_XML_Results>(0);
    TF_XML_Result* root = nullptr;
    Task task;
    task.Begin();
    for (const fs::path& part : parts) {
        const UniversalPath path = UniversalPath::FromPosixPath(part);
        Director::Document document;
        if (Error error = ReadSave(path, document, task, {})) return error;
        const TF_XML_Result* partRoot = document->GetNextPeer(nullptr);
        if (Error error = CheckIdsOnce(*document, partRoot, path.GetCommandLineFormat())) return error;
        if (!partRoot->name.CaseInsensitiveEqual(kXMLEngine_TFSaveAsXML_Root_Tag)) {
            return HostError(Error::kWrongFileType, kHostDocumentSubject, path.GetCommandLineFormat(),
                             Localized(kHostNoSplitSave));
        }
        if (!root) root = joined->AddPeerLike(*partRoot);
        // Each section's actions go into the joined document's first action of their name in that section.
        for (const TF_XML_Result* section = document->GetFirstChild(partRoot); section; section = section->next) {
            TF_XML_Result* joinedSection = joined->GetNextChildByName(section->name, root);
            if (!joinedSection) joinedSection = joined->AppendChild(section->name, {}, root);
            for (const TF_XML_Result* action = document->GetFirstChild(section); action; action = action->next) {
                TF_XML_Result* joinedAction = joined->GetNextChildByName(action->name, joinedSection);
                if (!joinedAction) joinedAction = joined->AppendChild(action->name, {}, joinedSection);
                TF_XML_Result* last = nullptr;
                for (TF_XML_Result* child = joined->GetFirstChild(joinedAction); child; child = child->next)
                    last = child;
                for (const TF_XML_Result* member = document->GetFirstChild(action); member; member = member->next)
                    last = joined->DuplicateNode(member, joinedAction, last);
            }
        }
    }
    if (Error error = TF_XML().WriteFile_UTF8(joined, target, {}, false))
        return HostError::About(kHostDocumentSubject, source, error);
    return {};
}

/// Whether a replace of the patch says what its member held in the earlier save.
bool GivesEarlierStates(const TF_XML_Results& patch) {
    const TF_XML_Result* structure = patch.GetNextChildByName(kXMLEngine_Structure_Tag, patch.GetNextPeer(nullptr));
    const TF_XML_Result* replaces = patch.GetNextChildByName(kXMLEngine_ReplaceAction_Tag, structure);
    for (const TF_XML_Result* each = patch.GetFirstChild(replaces); each; each = each->next) {
        if (patch.FindAttribute(kXMLEngine_earlier_Attribute, each)) return true;
    }
    return false;
}

/// The members that the patch replaces and that the file changed since the patch's earlier version: those whose
/// state in a save of the file, made before the patch goes in, differs from the earlier state that the patch gives.
Error FindChangedSinceEarlier(const TFFileUser& file, const TF_XML_Results& patch,
                              std::vector<PatchGenerationManager::ReplacedMember>& changed) {
    changed.clear();
    if (!GivesEarlierStates(patch)) return {};
    Director saver;
    saver.SetXMLSupport(ObjectTransferServicesBase::GetXMLSupport());
    saver.SetProcessingMode(Mode::kSaveAsXML);
    Director::Document made = MakeRefCounted<TF_XML_Results>();
    if (Error error =
            saver.SerializeFileIntoXML(file, made, Component::kAllButRecords & ~Component::kMetadata, false, false)) {
        return error;
    }
    // Compared as the patch's earlier save was, read from its text.
    std::vector<std::string> pieces;
    if (Error error = TF_XML().WriteBuffer_UTF8(made, pieces)) return error;
    made = nullptr;
    std::string text;
    for (std::string& piece : pieces) text += std::exchange(piece, {});
    Director::Document saved;
    Task reading;
    if (Error error = ParseTemplate(unistring::FromUTF8(text), saved, reading)) return error;
    changed = PatchGenerationManager::ChangedSinceEarlier(patch, *saved);
    return {};
}

void TellChangedSinceEarlier(HostSession& session, const std::vector<PatchGenerationManager::ReplacedMember>& changed) {
    for (const PatchGenerationManager::ReplacedMember& member : changed) {
        session.Notify(FormatLocalized(member.steps ? kHostReplacedChangedSteps : kHostReplacedChanged,
                                       {member.type, member.name}));
    }
}

Error ApplyDocument(HostSession& session, const UniversalPath& path, const unistring& text, const unistring& source,
                    const UniversalPath& documentPath) {
    if (Error refused = HostError::NotUTF8({&path, &documentPath})) return refused;
    Director::Document document;
    // A large document is read in a while, which Ctrl-C cuts short.
    Task reading;
    reading.Begin();
    Error parsed = ParseTemplate(text, document, reading);
    reading.End();
    // Cancelled, it is the file that stays as it was, as when the change is cancelled.
    if (parsed == Error::kUserCanceled) return HostError::About(kHostFileSubject, path.GetCommandLineFormat(), parsed);
    if (parsed) return HostError::About(kHostDocumentSubject, source, parsed);
    const RootMode* kind = FindApplyMode(document);
    if (!kind) return HostError(Error::kWrongFileType, kHostDocumentSubject, source, Localized(kHostNotATemplate));
    Director director;
    director.SetXMLSupport(ObjectTransferServicesBase::GetXMLSupport());
    director.SetProcessingMode(kind->mode);
    std::vector<PatchGenerationManager::ReplacedMember> changedSince;
    std::vector<unistring> performersOfDeleted;
    const auto modify = [&](TFFileUser& file) -> Error {
        if (!file.HasAccess(Privilege::kManageDatabase)) {
            return HostError::Refusal(file, kHostLacksManageDatabase);
        }
        std::shared_ptr<DotStringsManager> texts = kind->packaged ? PackageTexts(file, documentPath) : nullptr;
        const bool localise = texts != nullptr;
        if (texts) director.SetDotStringsManager(std::move(texts));
        if (kind->mode == Mode::kUpgradePatch) {
            if (Error error = FindChangedSinceEarlier(file, *document, changedSince)) return error;
        }
        // The run shows its progress, and stops when the user cancels.
        Task task;
        director.SetTask(&task);
        task.Begin();
        const Error error = director.ModifyFileWithXML(file, document, Component::kAll, localise);
        task.End();
        director.SetTask(nullptr);
        // A saved file's ids clash with those of the file it is applied to, however new: say what brings it in.
        if (error == Error::kIDExists && kind->mode == Mode::kSaveAsXML) {
            return HostError::About(kHostDocumentSubject, source, error, Localized(kHostSaveNeedsNewFile));
        }
        // What performs a script that the document deleted performs nothing now.
        if (!error) performersOfDeleted = DescribePerformersOfDeleted(file, director.GetDeletedScripts());
        return error;
    };
    std::vector<unistring> rights;
    const auto apply = [&](TFFileUser& file) { return ChangeTellingRights(file, modify, rights); };
    if (Error error = ChangeThroughCopy(session, path, source, apply)) return error;
    const std::vector<unistring>& commentedOut = director.GetCommentedOutFormulas();
    session.Notify(WithCommentedOut(FormatLocalized(kHostApplySummary, {source, path.GetCommandLineFormat()}),
                                    commentedOut.size()));
    for (const unistring& line : commentedOut) session.Notify(line);
    for (const unistring& line : director.GetReadersOfDeletedFields()) session.Notify(line);
    for (const unistring& line : performersOfDeleted) session.Notify(line);
    TellOpenBlocks(session, director.GetOpenBlocks());
    std::vector<unistring> skipped;
    ListSkippedElements(director.GetSkippedElements(), skipped);
    for (const unistring& line : skipped) session.Notify(line);
    for (const unistring& line : rights) session.Notify(line);
    TellChangedSinceEarlier(session, changedSince);
    return TellLeftOut(session, kHostDocumentSubject, source, director.GetLeftOutMembers(), commentedOut.size());
}

Error MakePatch(HostSession& session, const UniversalPath& older, const UniversalPath& newer,
                const UniversalPath& target) {
    if (Error refused = HostError::NotUTF8({&older, &newer, &target})) return refused;
    const unistring name = target.GetCommandLineFormat();
    // A target that is one of the saves, by whatever name, would be written over as it is read.
    for (const UniversalPath* save : {&older, &newer}) {
        if (!target.SameFile(*save)) continue;
        return HostError::About(kHostFileSubject, name,
                                DBFileError(Error::kFileInUse, target, Localized(kHostPatchOfItsTarget)));
    }
    // The patch shows its progress, a step for each of its stages, and a cancelled one ends within a little of the
    // document it is reading, at the member it is comparing, or after writing, and leaves nothing at the target.
    Task task(0, Task::kCancellable, 0, kPatchStages);
    task.Begin();
    const Error stopped = HostError::About(kHostFileSubject, name, Error::kUserCanceled);
    const auto cancelled = [&] { return !task.Step() || session.IsAbortRequested() ? stopped : Error(); };
    const auto read = [&](const UniversalPath& path, Director::Document& document,
                          const TF_XML_Results::ElementDone& elementDone) {
        const Error error = ReadSave(path, document, task, elementDone);
        return error == Error::kUserCanceled ? stopped : error;
    };
    // Each document is kept only as far as the comparison needs it, each member as it is read, and what the patch
    // carries of the new one is made whole again only as the patch is written.
    PatchGenerationManager patch;
    Director::Document oldDocument;
    Director::Document newDocument;
    if (Error error = read(older, oldDocument, patch.FoldOldMembers())) return error;
    if (Error error = cancelled()) return error;
    if (Error error = read(newer, newDocument, patch.FoldNewMembers(*oldDocument))) return error;
    if (Error error = cancelled()) return error;
    if (Error error = patch.Compare(oldDocument, newDocument, {})) {
        return HostError::About(kHostFileSubject, name, error);
    }
    if (Error error = cancelled()) return error;
    StagedFile staged;
    Error error = staged.Begin(target, StagedFile::Target::kChecked, session.GetFileWait());
    // The patch carries what the saves hold of the members that changed, accounts with their password hashes among
    // them: it lets nobody read it whom they do not let read them.
    staged.LimitPermissions(File::GetPermissionsOf(older) & File::GetPermissionsOf(newer));
    if (!error) error = patch.WriteFile(staged.GetPath(), &task);
    if (!error) error = cancelled();
    if (!error) error = staged.Commit();
    if (error) return HostError::About(kHostFileSubject, name, error);
    session.Notify(
        FormatLocalized(kHostPatchSummary, {name, older.GetCommandLineFormat(), newer.GetCommandLineFormat()}));
    return {};
}

}  // namespace Zelto
