#include "datacore/resource/Logger.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "basekit/io/File.h"
#include "basekit/io/FileStream.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {
namespace {

/// "2020-01-31 13:05:09.250 +0100"
std::string TimeStamp() {
    using namespace std::chrono;
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::time_t seconds = milliseconds / 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char clock[32], zone[8], text[64];
    std::strftime(clock, sizeof clock, "%Y-%m-%d %H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);
    std::snprintf(text, sizeof text, "%s.%03d %s", clock, static_cast<int>(milliseconds % 1000), zone);
    return text;
}

}  // namespace

Logger::Logger() : Logger(UniversalPath()) {}

Logger::Logger(const UniversalPath& path, bool replace)
    : mPath(path.GetPosixPath()), mStream(std::make_unique<FileOStream>()), mReplace(replace) {}

Logger::~Logger() = default;

void Logger::WriteLine(const unistring& text) {
    unistring blanked = text;
    blanked.ReplaceAllNewLines(u' ');
    // The tabs part the columns; any other control character of what a column quotes (a document's item name, a
    // script's value) is shown as an escape, so that reading the log writes no control sequence to the terminal.
    unistring line;
    line.reserve(blanked.size());
    const unistring::View view(blanked);
    for (size_t start = 0;;) {
        const size_t tab = view.find(u'\t', start);
        line += unistring::ShowingControls(view.substr(start, tab == unistring::View::npos ? tab : tab - start));
        if (tab == unistring::View::npos) break;
        line += u'\t';
        start = tab + 1;
    }
    const std::scoped_lock lock(mMutex);
    if (!OpenLocked()) return;
    if (mTimeStamps) *mStream << TimeStamp();
    *mStream << line.ToUTF8() << '\n';
    if (mFlushEachLine) mStream->flush();
}

Error Logger::Open() {
    const std::scoped_lock lock(mMutex);
    if (mPath.empty()) return Error::kFileNotFound;
    return OpenLocked() ? Error() : File::ErrorFromErrno(errno);
}

bool Logger::IsOpen() const {
    const std::scoped_lock lock(mMutex);
    return mStream->IsOpen();
}

void Logger::Flush() {
    const std::scoped_lock lock(mMutex);
    mStream->flush();
}

void Logger::Close() {
    const std::scoped_lock lock(mMutex);
    mStream->Close();
}

std::ostream& Logger::GetOStream() { return *mStream; }

bool Logger::OpenLocked() {
    // A full disk may have room again for the next line.
    mStream->clear();
    if (mStream->IsOpen()) return true;
    if (mPath.empty() || !PrepareFileLocked()) return false;
    // A log lies beside the file that it tells of, in a folder that others may write: a link planted at its name
    // would have the lines written into whatever file of this user's it names.
    mStream->Open(mPath, std::ios::binary | (mReplace ? std::ios::trunc : std::ios::app | std::ios::ate),
                  FileOStream::Links::kNotFollowed);
    if (!mStream->IsOpen()) return false;
    mReplace = false;
    if (!mHeader.empty() && mStream->tellp() == 0) *mStream << mHeader.ToUTF8() << '\n';
    return true;
}

bool Logger::PrepareFileLocked() const {
    if (mPermissions == File::kAllPermissions) return true;
    // The file is made with the bits that it may have before the stream opens it. Lines that would be read by more
    // than may read them are better lost.
    return !File::PrepareLimited(UniversalPath::FromPosixPath(mPath), mPermissions);
}

}  // namespace Zelto
