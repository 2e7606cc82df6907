#include "engine/runtime/ScriptRuntimeBase.h"

#include <vector>
#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/process/Debug.h"
#include "datacore/calc/DBDataEncoder.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/DBFileError.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/steps/ScriptRuntimeFIDs.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// The steps that work with ordinary files: whether one exists and its size, creating, deleting and renaming, and
// reading and writing an open one at a moving position.

namespace {

/// How the write step encodes text, and how the read step takes what it reads: the step's choice.
namespace DataFileEncoding = StepChoice::Encoding;

constexpr size_t kMaxReadBytes = 64 * 1024 * 1024;
/// Larger reads than this get a buffer of their own.
constexpr size_t kSmallReadBytes = 64 * 1024;
constexpr size_t kUTF8BytesPerUnit = 4;

constexpr char16_t kLineFeed = u'\n';

/// Those that may name a file that is not there yet.
bool MayBeMissing(StepId id) {
    return id == StepId::kGetFileExists || id == StepId::kCreateDataFile || static_cast<int>(id) == 198;
}

/// Those that store what they find.
bool StoresResult(StepId id) {
    switch (id) {
        case StepId::kGetFileExists:
        case StepId::kGetFileSize:
        case StepId::kOpenDataFile:
        case StepId::kReadFromDataFile:
        case StepId::kGetDataFilePosition: return true;
        default: return false;
    }
}

DBData NumberResult(int64_t number) {
    DBData value;
    value.SetAsNumber(FixPt(number));
    return value;
}

/// The position of an open file; kFileNotOpen for one that is not.
Error GetPosition(const File& file, int64_t& position) {
    if (!file.IsOpen()) return Error::kFileNotOpen;
    return file.PlatformGetSeek(position);
}

}  // namespace

unistring ScriptRuntimeBase::GetOpenDataFileInfo() const {
    return mDataFiles ? mDataFiles->GetOpenDataFileInfo() : unistring();
}

ScriptRuntimeFIDs& ScriptRuntimeBase::GetDataFiles() {
    if (!mDataFiles) mDataFiles = std::make_shared<ScriptRuntimeFIDs>();
    return *mDataFiles;
}

UniversalPath ScriptRuntimeBase::DoUserFileScriptStep_ExtractPath(StepId id) {
    const TFFileUser* file = GetFileUser();
    if (!mStep->Has(StepFlag::kPath) || !file) return {};
    UniversalPath base = file->GetPath();
    if (base.IsEmpty()) base = Directory::GetDirectory(DirectoryType::kDocuments);
    const FileFilter filter = file->GetDefaultFileFilter();
    const auto accepts = [&](const UniversalPath& path) { return !filter || filter(path); };

    std::vector<UniversalPath> candidates;
    mStep->GetUniversalPathList(GetStepList(), candidates, StepSlot::kMain, true);
    for (UniversalPath& candidate : candidates) {
        const unistring& folder = candidate.GetDirectoryPart();
        if (folder.empty() || folder.front() != UniversalPath::kCharPathSeparator) candidate.SetAbsoluteFrom(base);
    }
    for (const UniversalPath& candidate : candidates) {
        if ((MayBeMissing(id) || File::Exists(candidate)) && accepts(candidate)) return candidate;
    }
    for (const UniversalPath& candidate : candidates) {
        if (accepts(candidate)) return candidate;
    }
    return {};
}

DBError ScriptRuntimeBase::CheckUserFileOpen(const UniversalPath& path) {
    if (!File::Exists(path)) return {};
    File probe(path);
    if (probe.Open(File::Permission::kExclusive)) return Error::kFileLocked;
    probe.Close();
    return {};
}

DBError ScriptRuntimeBase::DoUserFileScriptStep(StepId id) {
    TFWindowModel* window = GetWindow(false);
    mScratch.Clear();
    const UniversalPath path = DoUserFileScriptStep_ExtractPath(id);

    DBData fileID, second;
    if (mStep->Has(StepFlag::kCalculation)) SolveCalculation(fileID, StepSlot::DataFile::kFileID);
    if (mStep->Has(StepFlag::DataFile::kAmount)) SolveCalculation(second, StepSlot::DataFile::kAmount);

    TargetType target = TargetType::kNone;
    DBFieldSpec field;
    if (mStep->Has(StepFlag::kField)) {
        field = mStep->GetFieldSpec();
        if (window && !SolveFieldSpec(field, &window->GetCursor())) {
            target = ScriptStep::IsVariable(field) ? TargetType::kVariable : TargetType::kField;
        }
    }

    if (!path.IsEmpty()) {
        if (!path.IsValid()) {
            if (id == StepId::kCreateDataFile) return Error::kCommandInvalid;
            Debug::Print(Debug::kDiagnostics) << "ScriptRuntimeBase::DoUserFileScriptStep - invalid path";
            return DBFileError(Error::kFileMissing, path);
        }
        if (id != StepId::kGetFileExists && id != StepId::kCreateDataFile && !File::Exists(path)) {
            Debug::Print(Debug::kDiagnostics) << "ScriptRuntimeBase::DoUserFileScriptStep - no such file";
            return DBFileError(Error::kFileMissing, path);
        }
    }

    DBError error = RunDataFileStep(id, path, fileID, second, target, field, window);
    if (StoresResult(id) && (!error || error == Error::kEndOfFile)) {
        const DBError read = error;
        error = StoreDataFileResult(target, field, window);
        if (!error && read == Error::kEndOfFile) error = read;
    }
    return error.GetFileBasedMappedError(path);
}

DBError ScriptRuntimeBase::RunDataFileStep(StepId id, const UniversalPath& path, const DBData& fileID,
                                           const DBData& second, TargetType target, const DBFieldSpec& field,
                                           TFWindowModel* window) {
    ScriptRuntimeFIDs& files = GetDataFiles();
    switch (id) {
        case StepId::kGetFileExists: mScratch = NumberResult(File::Exists(path) ? 1 : 0); return {};
        case StepId::kGetFileSize: {
            int64_t size = 0;
            const Error error = File::GetFileSize(path, size);
            mScratch = NumberResult(error ? 0 : size);
            return error;
        }
        case StepId::kCreateDataFile: {
            if (DBError error = CheckUserFileOpen(path)) return error;
            if (mStep->Has(StepFlag::kCreateDirectories)) Directory(path).CreateAll();
            return File(path).PlatformCreate();
        }
        case StepId::kOpenDataFile: {
            DBError error = CheckUserFileOpen(path);
            int64_t number = ScriptRuntimeFIDs::kNoFileID;
            if (!error) error = files.CreateFID(path, number);
            mScratch = NumberResult(number);
            return error;
        }
        case StepId::kWriteToDataFile: return DoUserFileScriptStep_Write(fileID, target, field, window);
        case StepId::kReadFromDataFile: return DoUserFileScriptStep_Read(fileID, second, target, field, window);
        case StepId::kGetDataFilePosition: {
            Debug::Print(Debug::kDiagnostics)
                << "ScriptRuntimeBase::DoExternalScriptStep - case was vUserFileGetPos - kFileMissing";
            const File* file = files.GetFile(fileID.GetAsNumber().AsLongLong());
            if (!file) return Error::kFileMissing;
            int64_t position = 0;
            const Error error = GetPosition(*file, position);
            mScratch = NumberResult(error ? 0 : position);
            return error;
        }
        case StepId::kSetDataFilePosition: {
            Debug::Print(Debug::kDiagnostics)
                << "ScriptRuntimeBase::DoExternalScriptStep - case was vUserFileSetPos - kFileMissing";
            File* file = files.GetFile(fileID.GetAsNumber().AsLongLong());
            if (!file) return Error::kFileMissing;
            const int64_t position = second.GetAsNumber().AsLongLong();
            if (position < 0) return Error::kOutOfRange;
            if (!file->IsOpen()) return Error::kFileNotOpen;
            return file->PlatformSetSeek(position, File::SeekMode::kFromStart);
        }
        case StepId::kCloseDataFile:
            if (fileID.GetAsUnistring() == ScriptRuntimeFIDs::kAllFIDsCalcText) {
                files.DisposeAllFIDs();
                return {};
            }
            return files.DisposeFID(fileID.GetAsNumber().AsLongLong());
        case StepId::kDeleteFile: {
            if (DBError error = CheckUserFileOpen(path)) return error;
            return File(path).Delete();
        }
        case StepId::kRenameFile: {
            const unistring name = fileID.GetAsUnistring();
            UniversalPath renamed = path;
            renamed.SetName(name);
            if (!renamed.IsValid()) return Error::kCommandInvalid;
            if (File::Exists(renamed)) return Error::kFileExists;
            return File(path).Rename(name, false);
        }
        default: return Error::kCommandInvalid;
    }
}

DBError ScriptRuntimeBase::StoreDataFileResult(TargetType target, const DBFieldSpec& field, TFWindowModel* window) {
    switch (target) {
        case TargetType::kField:
            if (!window) return Error::kCommandUnavailable;
            return InternalSetField(*window, field, mScratch, true);
        case TargetType::kVariable: return SetRuntimesVariable(mScratch, true);
        case TargetType::kNone:
            if (!window) return Error::kCommandUnavailable;
            return window->GetActive().InsertData(UndoOperations::kInsert, mScratch, false);
    }
    return {};
}

DBError ScriptRuntimeBase::ReadDataFileSource(TargetType source, const DBFieldSpec& field, TFWindowModel* window,
                                              bool& isText) {
    if (source == TargetType::kVariable) {
        if (DBError error = GetVariable(mVariableName, mVariableRepetition, mScratch)) return error;
        isText = mScratch.GetDataType() != DBDataType::kContainer;
        return {};
    }
    if (!window) return Error::kCommandUnavailable;
    const DBField definition(window->GetFileUser(), field);
    isText = definition.GetDataType() != DBDataType::kContainer;
    return window->GetActive().GetCursor(field.GetTableKey()).GetData(mScratch, field);
}

DBError ScriptRuntimeBase::DoUserFileScriptStep_Write(const DBData& fileID, TargetType source, const DBFieldSpec& field,
                                                      TFWindowModel* window) {
    if (source == TargetType::kNone) return Error::kCommandUnavailable;
    File* file = GetDataFiles().GetFile(fileID.GetAsNumber().AsLongLong());
    if (!file) {
        Debug::Print(Debug::kDiagnostics)
            << "ScriptRuntimeBase::DoUserFileScriptStep_Write - returnResult was default - kFileMissing";
        return Error::kFileMissing;
    }
    int64_t position = 0;
    if (DBError error = GetPosition(*file, position)) return error;
    bool isText = true;
    if (DBError error = ReadDataFileSource(source, field, window, isText)) return error;
    if (DBError error = GetPosition(*file, position)) return error;

    const bool utf8 = mStep->GetExternalID() == DataFileEncoding::kUTF8;
    if (!isText) {
        WriteToFile encoder(*file, Unicode::Encoding::kNative, position);
        return mScratch.RunEncoder(encoder);
    }
    const std::u16string_view text = mScratch.GetAsView();
    DBError error;
    if (utf8) {
        std::vector<char> buffer(text.size() * kUTF8BytesPerUnit);
        size_t length = buffer.size();
        error = unistring(text).ConvertToNonUnichars(buffer.data(), length, Unicode::Encoding::kUTF8);
        if (!error && length != 0) error = file->Write(buffer.data(), length, position);
    } else if (!text.empty()) {
        std::vector<char> bytes = EncodeUTF16LE(text);
        error = file->Write(bytes.data(), bytes.size(), position);
    }
    if (error || !mStep->Has(StepFlag::DataFile::kAppendLineFeed)) return error;

    if (DBError failure = GetPosition(*file, position)) return failure;
    if (utf8) return file->Write("\n", 1, position);
    const std::vector<char> lineFeed = EncodeUTF16LE(std::u16string_view(&kLineFeed, 1));
    return file->Write(lineFeed.data(), lineFeed.size(), position);
}

std::vector<char> ScriptRuntimeBase::EncodeUTF16LE(std::u16string_view text) {
    std::vector<char> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

DBError ScriptRuntimeBase::DoUserFileScriptStep_Read(const DBData& fileID, const DBData& amount, TargetType /*target*/,
                                                     const DBFieldSpec& /*field*/, TFWindowModel* window) {
    File* file = GetDataFiles().GetFile(fileID.GetAsNumber().AsLongLong());
    DBError error = Error::kFileMissing;
    if (file) error = ReadDataFile(*file, amount, window);
    if (error == Error::kFileMissing) {
        Debug::Print(Debug::kDiagnostics)
            << "ScriptRuntimeBase::DoUserFileScriptStep_Read - returnResult was default - kFileMissing";
    }
    return error;
}

DBError ScriptRuntimeBase::ReadDataFile(File& file, const DBData& amount, TFWindowModel* window) {
    int64_t position = 0;
    if (DBError error = GetPosition(file, position)) return error;

    const int16_t choice = mStep->GetExternalID();
    const bool isText = choice == DataFileEncoding::kUTF16 || choice == DataFileEncoding::kUTF8;
    const Unicode::Encoding encoding =
        choice == DataFileEncoding::kUTF16 ? Unicode::Encoding::kUTF16LE : Unicode::Encoding::kUTF8;
    // The count is taken as 32 bits; a negative one reads as much as a read may.
    int64_t count = static_cast<int32_t>(amount.GetAsNumber().AsLongLong());
    if (choice == DataFileEncoding::kUTF16) count *= 2;
    if (amount.IsEmpty()) {
        if (int64_t size = 0; !File::GetFileSize(file.GetPath(), size)) {
            count = size;
            position = 0;
        }
    }
    size_t bytes = static_cast<size_t>(static_cast<uint64_t>(count));
    if (bytes > kMaxReadBytes) bytes = kMaxReadBytes;
    if (bytes == 0) return {};

    std::vector<char> ownBuffer;
    char* buffer = mStepBuffer.get();
    if (bytes > kSmallReadBytes) {
        ownBuffer.resize(bytes);
        buffer = ownBuffer.data();
    }
    if (!buffer) return Error::kOutOfRange;
    size_t length = bytes;
    DBError error = file.Read(buffer, length, position);
    if (error && error != Error::kEndOfFile) return error;
    const DBError read = error;

    if (isText) {
        if (!window) return Error::kCommandUnavailable;
        unistring text;
        if (text.ConvertFromNonUnichars(buffer, length, encoding)) return Error::kCommandUnavailable;
        error = mScratch.SetAsText(text, window->GetFileUser().GetLocale());
    } else {
        DBBinaryData& binary = mScratch.GetWritableBinaryData();
        error = binary.InsertStream(QuadChar::kType_FILE, BlobProxy(buffer, length));
        if (!error) error = binary.GenerateFNAM(file.GetPath(), UniversalPath::kType_File);
    }
    return error ? error : read;
}

}  // namespace Zelto
