/*
 * Keeps a tab-separated error log on disk that is opened by the first line written and closed when
 * the last file that enabled it is disabled. Enable and Disable maintain a map from file to
 * optional calculation, which the runtime reads through GetStatus before it builds a line. Write
 * first lets CheckLogRollover close a log that has grown too large or cannot be measured, then
 * opens a new one if needed. Closing the writer is thus the one signal that makes the next Write
 * choose the path and header again.
 */
#include "engine/runtime/errors/ScriptErrorLog.h"

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/process/ApplicationInfo.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/Logger.h"
#include "strings/scripts.h"

namespace Zelto {

namespace {

constexpr int64_t kMegabyte = 1 << 20;
constexpr int64_t kUsualMegabytes = 40;
// The columns after the time stamp must match the order in which ScriptRuntimeBase::LogErrorState
// adds them.
constexpr char16_t kHeader[] = u"Timestamp\tSessionID\tFilename\tUsername\tScript Name\tScript Step\tError Code";

/// Empty for an application that is no server, or keeps no log.
unistring GetServerLogName() {
    switch (ApplicationInfo::GetApplicationType()) {
        case ApplicationType::kWebClient: return u"wpeScriptErrors.log";
        case ApplicationType::kServer: return Localized(StringId::kServerScriptErrorLogName);
        case ApplicationType::kDataAPI: return u"tfdapiScriptErrors.log";
        default: return {};
    }
}

}  // namespace

// Defined here rather than in the header because the unique_ptr member needs the complete Logger
// type, which the header only declares.
ScriptErrorLog::ScriptErrorLog() = default;

ScriptErrorLog::~ScriptErrorLog() = default;

bool ScriptErrorLog::IsAvailable() {
    const ApplicationType type = ApplicationInfo::GetApplicationType();
    return type == ApplicationType::kBasicDesktop || type == ApplicationType::kDesktop ||
           type == ApplicationType::kMobile || !GetServerLogName().empty();
}

void ScriptErrorLog::PrepareStepErrorLogFile(UniversalPath& path, unistring& header) {
    const unistring serverName = GetServerLogName();
    const bool isServer = !serverName.empty();
    const Directory folder =
        isServer ? Directory::GetDirectory(DirectoryType::kProgram).GetParent().GetParent().GetChild(u"Logs")
                 : Directory::GetDirectory(DirectoryType::kDocuments);
    folder.CreateIfNotExists(true);
    path = folder.MakeUniversalPath(isServer ? serverName : Localized(StringId::kScriptErrorLogName));
    header = isServer ? kHeader : u"";
}

void ScriptErrorLog::Enable(const DBFileUser& file, RefCountedObjPtr<DBCalcFormula> calculation) {
    // Enabling a file again replaces its calculation, and a null one removes it.
    mFiles[file.GetID()].calculation = std::move(calculation);
}

void ScriptErrorLog::Disable(const DBFileUser& file) {
    mFiles.erase(file.GetID());
    if (mFiles.empty()) mWriter.reset();
}

const ScriptErrorLog::PerFileLogStatus* ScriptErrorLog::GetStatus(const DBFileUser& file) const {
    const auto found = mFiles.find(file.GetID());
    return found != mFiles.end() ? &found->second : nullptr;
}

void ScriptErrorLog::Write(const unistring& columns) {
    // Has to come before the test of mWriter, since it may reset it; the line then goes to the
    // newly opened log.
    CheckLogRollover();
    if (!mWriter) {
        unistring header;
        PrepareStepErrorLogFile(mPath, header);
        mWriter = std::make_unique<Logger>(mPath);
        mWriter->SetHeader(header);
        mWriter->SetFlushEachLine(true);
    }
    mWriter->WriteLine(columns);
}

void ScriptErrorLog::CheckLogRollover() {
    if (!mWriter) return;
    int64_t size = 0;
    // If the size cannot be read, the writer is dropped so that Write opens the log anew.
    if (File::GetFileSize(mPath, size)) return mWriter.reset();
    const bool isServer = ApplicationInfo::GetApplicationType() == ApplicationType::kServer;
    // The limit itself still fits: with 1 megabyte, 1048576 bytes stay and 1048577 roll over.
    if (size <= (isServer ? mServerMegabytes : kUsualMegabytes) * kMegabyte) return;
    // The writer is closed before the rename so that it does not hold the file under its old name.
    mWriter.reset();
    File(mPath).Rename(mPath.GetBasename() + u".1.log", true);
}

}  // namespace Zelto
