#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>

#include "basekit/io/File.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/StagedDatabaseFile.h"
#include "datacore/security/Privilege.h"
#include "datacore/store/DBFileError.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Losses.h"
#include "engine/session/TFFileUser.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "host/HostError.h"
#include "host/HostSession.h"
#include "host/commands/RightsNotices.h"
#include "host/commands/StagedFile.h"
#include "host/commands/TemplateCommands.h"
#include "host/commands/TransferCommands.h"
#include "strings/host.h"

namespace Zelto {

using namespace StringId;

namespace {

namespace fs = std::filesystem;
using Director = DynamicTemplateXML_Director;
using Component = DynamicTemplateXML_DirectorInterface::Component;

/// The processing mode of a save as XML.
constexpr uint32_t kSaveAsXMLMode = 12;
/// The processing mode of a creation from a document file.
constexpr uint32_t kCreateFromFileMode = 13;
/// The schema and the file-wide settings; the split form writes the settings once, in a document of their own.
constexpr Director::DatabaseComponentFlags kWholeFile = Component::kAllButRecords;
constexpr Director::DatabaseComponentFlags kCatalogsOnly = kWholeFile & ~Component::kMetadata;
constexpr std::string_view kMetadataDocumentName = "Metadata.xml";

/// The documents of one save, each written beside its target. They take their targets' places together, once all are
/// written, so that a save that fails or is cancelled on the way leaves nothing new and keeps every earlier document.
class StagedDocuments {
public:
    /// The documents let nobody read them whom `permissions` (bits of chmod) do not; a target in use is waited for as
    /// long as `wait`.
    StagedDocuments(uint32_t permissions, std::optional<std::chrono::milliseconds> wait)
        : mPermissions(permissions), mWait(wait) {}

    /// Writes the document, as UTF-8, noting what its text loses.
    Error Write(const Director::Document& document, const UniversalPath& path) {
        auto& staged = mFiles.emplace_back(std::make_unique<StagedFile>());
        if (Error error = staged->Begin(path, StagedFile::Target::kChecked, mWait)) return error;
        staged->LimitPermissions(mPermissions);
        mTargets.push_back(path);
        document->SetLosses(mLosses);
        return TF_XML().WriteFile_UTF8(document, staged->GetPath(), {}, false);
    }

    /// What the documents written so far lost.
    const TF_XML_Losses& GetLosses() const { return *mLosses; }

    /// Puts every document in place, and then removes their staging folders; an error names the document.
    Error Commit() {
        for (size_t index = 0; index < mFiles.size(); ++index) {
            if (Error error = mFiles[index]->Commit()) {
                return HostError::About(kHostFileSubject, mTargets[index].GetCommandLineFormat(), error);
            }
        }
        mFiles.clear();
        return {};
    }

private:
    uint32_t mPermissions;
    std::optional<std::chrono::milliseconds> mWait;
    std::vector<std::unique_ptr<StagedFile>> mFiles;
    std::vector<UniversalPath> mTargets;
    std::shared_ptr<TF_XML_Losses> mLosses = std::make_shared<TF_XML_Losses>();
};

/// The records document of the file, beside its template in the folder; nothing when no table has records.
Error SaveRecords(Director& director, const TFFileUser& file, const fs::path& folder, StagedDocuments& documents) {
    Director::Document records = MakeRefCounted<TF_XML_Results>();
    // The rows are made as the document is written, so that a table's records never stand in memory whole; the task
    // counts them.
    director.SetDeferRecordRows(true);
    Task task;
    task.Begin();
    director.SetTask(&task);
    const auto write = [&]() -> Error {
        const Error error = director.SerializeFileIntoXMLRecords(file, records, Component::kRecords, true);
        if (error == Error::kNoRecordsMatch) return {};
        if (error) return error;
        const unistring name = ObjectTransferUtility::DetermineRecordsXMLFilename(file, UniversalPath(), true);
        return documents.Write(records, UniversalPath::FromPosixPath(folder / name.ToUTF8()));
    };
    const Error error = write();
    director.SetTask(nullptr);
    return error;
}

/// The folder of a split save. A new one is made whole in a staging folder beside it, and takes its name only once
/// every document in it is, so that a save that fails, is cancelled or is killed leaves nothing at the target; an
/// existing one takes its documents one by one.
class SplitFolder {
public:
    /// A new folder lets nobody in whom `permissions`, those of its documents, do not let read them.
    Error Begin(const fs::path& folder, uint32_t permissions) {
        mTarget = folder;
        std::error_code failure;
        if (fs::exists(fs::symlink_status(folder, failure))) {
            if (!fs::is_directory(folder, failure)) return Error::kCannotCreateFile;
            mFolder = folder;
            return {};
        }
        if (Error error = mStaging.Make(folder.parent_path())) return error;
        mFolder = mStaging.GetPath() / folder.filename();
        fs::create_directory(mFolder, failure);
        if (failure) return Error::kCannotCreateFile;
        const UniversalPath made = UniversalPath::FromPosixPath(mFolder.string());
        return File::LimitPermissions(made, File::GetFolderPermissionsFor(permissions)) ? Error::kCannotCreateFile
                                                                                        : Error();
    }
    /// Where the documents are written.
    const fs::path& GetPath() const { return mFolder; }

    /// Gives a new folder its name, unless something has taken that name since.
    Error Publish() {
        if (mStaging.GetPath().empty()) return {};
        if (renameat2(AT_FDCWD, mFolder.c_str(), AT_FDCWD, mTarget.c_str(), RENAME_NOREPLACE) != 0) {
            return Error::kCannotCreateFile;
        }
        return File::SyncFolderOf(UniversalPath::FromPosixPath(mTarget));
    }

private:
    fs::path mTarget;
    fs::path mFolder;
    StagingFolder mStaging;
};

/// Whether the user has asked the save to stop; it then leaves nothing new.
bool Cancelled(const HostSession& session, const Task& task) { return session.IsAbortRequested() || task.IsAborted(); }

}  // namespace

Error SaveFileAsXML(HostSession& session, TFFileUser& file, const UniversalPath& target,
                    const SaveXMLOptions& options) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    if (Error refused = HostError::NotUTF8({&target})) return refused;
    const unistring name = target.GetCommandLineFormat();
    if (!file.HasAccess(Privilege::kManageDatabase)) {
        return HostError::Refusal(file, kHostLacksManageDatabase);
    }
    // The save reads every member several times: its count, its document, and for a layout its table view and its
    // references; each walk after the first finds the rows in the key tree's cache where the whole tree fits there.
    if (Error error = file.GetFile()->FitWholeTree()) return HostError::About(kHostFileSubject, name, error);
    Director director;
    director.SetXMLSupport(ObjectTransferServicesBase::GetXMLSupport());
    director.SetProcessingMode(kSaveAsXMLMode);
    // Each member is made as its document is written and is gone once written, so that a large file's documents
    // never stand in memory whole.
    director.SetDeferMembers(true);
    const Error cancelled = HostError::About(kHostFileSubject, name, Error::kUserCanceled);
    // The save shows its progress, a step for each member, and a cancelled one ends after the member in hand. Counting
    // them walks every catalog, so it can be cancelled too.
    int64_t members = 0;
    {
        Task counting;
        counting.Begin();
        members = CountMembers(file, counting);
        if (Cancelled(session, counting)) return cancelled;
    }
    Task task;
    task.Reset(0, members);
    task.Begin();
    director.SetTask(&task);
    const fs::path path = fs::absolute(target.GetPosixPath());
    // The documents hold the file's schema, with its password hashes, and maybe every record: they let nobody read them
    // whom the file does not let read it.
    const uint32_t permissions = File::GetPermissionsOf(file.GetPath());
    // Declared first, so that the staged documents go before a new folder's staging.
    SplitFolder split;
    StagedDocuments documents(permissions, session.GetFileWait());
    if (options.split) {
        if (Error error = split.Begin(path, permissions)) return HostError::About(kHostFileSubject, name, error);
        director.SetSplitCatalogs(true);
        // Each catalog in a document of its own, then the settings; a document with nothing in it is not written.
        const auto writeOne = [&](std::u16string_view element, Director::DatabaseComponentFlags mask,
                                  const std::string& documentName) -> Error {
            director.SetTargetCatalogList({unistring(element)});
            Director::Document document = MakeRefCounted<TF_XML_Results>();
            if (Error error = director.SerializeFileIntoXML(file, document, mask, false, false)) {
                return HostError::About(kHostFileSubject, name, error);
            }
            if (Cancelled(session, task)) return cancelled;
            if (!document->GetNextByName(element)) return {};
            if (Error error = documents.Write(document, UniversalPath::FromPosixPath(split.GetPath() / documentName))) {
                const UniversalPath each = UniversalPath::FromPosixPath(path / documentName);
                return HostError::About(kHostFileSubject, each.GetCommandLineFormat(), error);
            }
            return {};
        };
        for (const CopyCatalog& catalog : GetCopyCatalogs()) {
            if (Error error = writeOne(catalog.element, kCatalogsOnly, unistring(catalog.element).ToUTF8() + ".xml")) {
                return error;
            }
        }
        if (Error error = writeOne(kXMLEngine_Metadata_Tag, Component::kMetadata, std::string(kMetadataDocumentName))) {
            return error;
        }
    } else {
        Director::Document document = MakeRefCounted<TF_XML_Results>();
        Error error = director.SerializeFileIntoXML(file, document, kWholeFile, false, false);
        if (!error && Cancelled(session, task)) return cancelled;
        if (!error) error = documents.Write(document, target);
        if (error) return HostError::About(kHostFileSubject, name, error);
    }
    if (options.records) {
        const fs::path folder = options.split ? split.GetPath() : path.parent_path();
        if (Error error = SaveRecords(director, file, folder, documents)) {
            return HostError::About(kHostFileSubject, name, error);
        }
    }
    // A cancelled save leaves nothing new.
    if (Cancelled(session, task)) return cancelled;
    if (Error error = HostError::FailedRead(*file.GetFile())) return error;
    if (Error error = documents.Commit()) return error;
    if (Error error = split.Publish()) return HostError::About(kHostFileSubject, name, error);
    session.Notify(FormatLocalized(kHostSaveXMLSummary, {name}));
    TellAccountsWrittenDisabled(session, file, {});
    // The documents hold all that they can; the save is still not whole.
    if (documents.GetLosses().IsEmpty()) return {};
    std::vector<unistring> lines;
    ListLosses(documents.GetLosses(), lines);
    for (const unistring& line : lines) session.Notify(line);
    return HostError::About(kHostFileSubject, name, Error::kExportCharactersLost);
}

namespace {

/// The records document of a folder of a split save: the one of the first name in order, as a save writes one; empty
/// where it has none.
UniversalPath FindSplitRecords(const UniversalPath& folder) {
    std::error_code failure;
    std::vector<fs::path> found;
    for (fs::directory_iterator entry(folder.GetPosixPath(), failure), end; !failure && entry != end;
         entry.increment(failure)) {
        std::error_code kind;
        if (entry->is_regular_file(kind) && IsRecordsDocumentName(entry->path().filename().string()))
            found.push_back(entry->path());
    }
    if (found.empty()) return {};
    return UniversalPath::FromPosixPath(*std::ranges::min_element(found));
}

}  // namespace

Error CreateFromDocument(HostSession& session, const UniversalPath& path, const UniversalPath& document,
                         const UniversalPath& records) {
    if (Error refused = HostError::NotUTF8({&path, &document, &records})) return refused;
    const unistring name = path.GetCommandLineFormat();
    const unistring source = document.GetCommandLineFormat();
    std::error_code failure;
    // An existing file is never overwritten, nor one made that could not be, and the error is about it rather than the
    // document.
    if (Error error = StagedDatabaseFile::CheckTarget(path)) return HostError::About(kHostFileSubject, name, error);
    // A folder of a split save is joined into one document first.
    const bool split = fs::is_directory(document.GetPosixPath(), failure);
    if (!split) {
        if (Error error = FindDocument(document)) return error;
    }
    if (!records.IsEmpty()) {
        if (Error error = FindDocument(records)) return error;
    }
    const UniversalPath folderRecords = split && records.IsEmpty() ? FindSplitRecords(document) : UniversalPath();
    const UniversalPath& givenRecords = records.IsEmpty() ? folderRecords : records;
    StagingFolder::RemoveLeftoversBeside(path);
    // The director reads the records from beside the template; records given apart are put beside a copy of it, in a
    // hidden folder that goes with the creation, as is the document that joins a split save.
    UniversalPath templatePath = document;
    StagedFile folder;
    if (split || !givenRecords.IsEmpty()) {
        if (Error error = folder.Begin(path, StagedFile::Target::kChecked, session.GetFileWait()))
            return HostError::About(kHostFileSubject, name, error);
        const fs::path staged = fs::path(folder.GetPath().GetPosixPath()).parent_path();
        templatePath = UniversalPath::FromPosixPath(staged / "template.xml");
        if (split) {
            if (Error error = JoinSplitSave(document, templatePath)) return error;
        } else if (File::Copy(document, templatePath)) {
            return HostError::About(kHostFileSubject, name, Error::kCannotCreateFile);
        }
        if (!givenRecords.IsEmpty() && File::Copy(givenRecords, UniversalPath::FromPosixPath(staged / "record.xml")))
            return HostError::About(kHostFileSubject, name, Error::kCannotCreateFile);
    }
    Director director;
    director.SetXMLSupport(ObjectTransferServicesBase::GetXMLSupport());
    director.SetProcessingMode(kCreateFromFileMode);
    // Records that are there to be read come in whole, or the creation fails.
    director.SetRecordsMustRead(true);
    // The creation shows its progress, and a cancelled one leaves nothing at the path.
    Task task;
    director.SetTask(&task);
    // Whoever makes a file of a document should know what it lets whom do, as a change that brought the document into
    // a new file would tell, and who else may do anything in it.
    std::optional<RightsSnapshot> blank;
    director.SetBeforeFilling([&](DBFileUser& file) { blank.emplace(static_cast<TFFileUser&>(file)); });
    std::shared_ptr<DBFileUser> created;
    DBError error;
    const bool made = director.CreateDatabaseFromDynamicTemplateXML(templatePath, path, session, created, error);
    std::vector<unistring> rights;
    if (made && created && blank) rights = blank->DescribeChanges(RightsSnapshot(static_cast<TFFileUser&>(*created)));
    if (made && created) {
        std::ranges::move(DescribeOtherFullAccess(*created), std::back_inserter(rights));
        std::ranges::move(DescribeOpenFullAccess(*created), std::back_inserter(rights));
    }
    if (created) error.KeepFirst(session.CloseFileUser(created));
    if (!made && !error) error = Error::kXMLParseFailed;
    // A disk that failed the new file's writes is told of the file.
    if (error == Error::kDiskFull || error == Error::kFileTooLarge || error == Error::kWriteFailed) {
        return HostError::About(kHostFileSubject, name, error);
    }
    if (error) {
        // What went wrong in the records is told of their document, as the command named it.
        const UniversalPath& failedRecords = director.GetFailedRecordsPath();
        const unistring failed = failedRecords.IsEmpty()  ? source
                                 : givenRecords.IsEmpty() ? failedRecords.GetCommandLineFormat()
                                                          : givenRecords.GetCommandLineFormat();
        return HostError::About(kHostDocumentSubject, failed, error);
    }
    const std::vector<unistring>& commentedOut = director.GetCommentedOutFormulas();
    session.Notify(WithCommentedOut(FormatLocalized(kHostCreateSummary, {name, source}), commentedOut.size()));
    for (const unistring& line : commentedOut) session.Notify(line);
    TellOpenBlocks(session, director.GetOpenBlocks());
    std::vector<unistring> skipped;
    ListSkippedElements(director.GetSkippedElements(), skipped);
    for (const unistring& line : skipped) session.Notify(line);
    for (const unistring& line : rights) session.Notify(line);
    return TellLeftOut(session, kHostDocumentSubject, source, director.GetLeftOutMembers(), commentedOut.size());
}

}  // namespace Zelto
