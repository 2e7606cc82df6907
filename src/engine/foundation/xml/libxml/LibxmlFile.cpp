#include "engine/foundation/xml/libxml/LibxmlFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "datacore/store/DBError.h"

namespace Zelto {
namespace {

constexpr unsigned char kGzipMagic[] = {0x1F, 0x8B};
/// Window bits that have zlib read a gzip wrapper.
constexpr int kGzipWindow = MAX_WBITS + 16;
constexpr size_t kPackedChunk = size_t{1} << 16;
/// What libxml2 tells the encoding of a document by.
constexpr int kEncodingBytes = 4;

/// How long a read on a pipe waits between two looks at whether it should stop.
constexpr int kStopCheckMilliseconds = 50;

constexpr std::string_view kCutMessage = "The file is cut short: its gzip data ends before its end";
constexpr std::string_view kDamagedMessage = "The file is damaged: its gzip data does not unpack";

thread_local LibxmlFile::Watch* sInnermostWatch = nullptr;

/// An open file and, once its first bytes show it packed, the state of its unpacking.
class Source {
public:
    Source(int descriptor, bool pipe, LibxmlFile::Stopped stopped)
        : mDescriptor(descriptor), mPipe(pipe), mStopped(std::move(stopped)) {}
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source() {
        if (mForm == Form::kPacked) inflateEnd(&mStream);
        close(mDescriptor);
    }

    uint64_t StoredBytes() const { return mStoredBytes; }

    /// A failure ends the file for good, after the bytes that came before it in the same call.
    int Read(char* buffer, int length) {
        if (mFailure) return Failed();
        if (length <= 0) return 0;
        if (mForm == Form::kUnknown && !Recognise()) return Fail(errno);
        const int count = mForm == Form::kPacked ? Unpack(buffer, length) : Pass(buffer, length);
        return count > 0 || !mFailure ? count : -1;
    }

private:
    enum class Form { kUnknown, kPlain, kPacked };

    /// Keeps the failure; answers -1.
    int Fail(int error, std::string_view reason = {}) {
        mFailure = error ? error : EIO;
        mReason = reason.empty() ? "The file could not be read: " + std::string(std::strerror(mFailure)) : reason;
        return Failed();
    }
    /// Each answer of a failure tells the watches of the thread that reads, but for a stop, which is no fault of the
    /// file's.
    int Failed() const {
        if (mFailure != ECANCELED) LibxmlFile::Watch::Note(mReason);
        errno = mFailure;
        return -1;
    }

    /// A pipe, or any file but a plain one, is open without blocking, and waited on until it has bytes or its writer
    /// has gone: read at once, a pipe that no writer has opened yet would seem to end.
    ssize_t ReadDescriptor(void* buffer, size_t length) {
        for (;;) {
            if (mPipe && !WaitForBytes()) return -1;
            const ssize_t count = read(mDescriptor, buffer, length);
            if (count > 0) mStoredBytes += static_cast<uint64_t>(count);
            if (count >= 0 || (errno != EINTR && errno != EAGAIN)) return count;
        }
    }

    bool WaitForBytes() const {
        for (;;) {
            if (mStopped && mStopped()) {
                errno = ECANCELED;
                return false;
            }
            pollfd pipe{.fd = mDescriptor, .events = POLLIN, .revents = 0};
            const int ready = poll(&pipe, 1, kStopCheckMilliseconds);
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    }

    /// Fills the input with up to as many bytes as the magic has, which a short file or a pipe may give in pieces.
    bool Recognise() {
        while (mHeld < sizeof kGzipMagic) {
            const ssize_t count = ReadDescriptor(mInput.data() + mHeld, sizeof kGzipMagic - mHeld);
            if (count < 0) return false;
            if (count == 0) break;
            mHeld += static_cast<size_t>(count);
        }
        const bool packed = mHeld == sizeof kGzipMagic && std::memcmp(mInput.data(), kGzipMagic, mHeld) == 0;
        mForm = Form::kPlain;
        if (!packed) return true;
        mStream = {};
        if (inflateInit2(&mStream, kGzipWindow) != Z_OK) {
            errno = ENOMEM;
            return false;
        }
        mForm = Form::kPacked;
        mStream.next_in = mInput.data();
        mStream.avail_in = static_cast<uInt>(mHeld);
        return true;
    }

    /// The bytes held from the recognition first, with the file's after them in the same call: libxml2 tells the
    /// encoding from the first four bytes that it gets.
    int Pass(char* buffer, int length) {
        size_t given = 0;
        if (mOffset < mHeld) {
            given = std::min(mHeld - mOffset, static_cast<size_t>(length));
            std::memcpy(buffer, mInput.data() + mOffset, given);
            mOffset += given;
            if (given == static_cast<size_t>(length)) return length;
        }
        const ssize_t count = ReadDescriptor(buffer + given, static_cast<size_t>(length) - given);
        if (count < 0) {
            Fail(errno);
            return static_cast<int>(given);
        }
        return static_cast<int>(given + static_cast<size_t>(count));
    }

    /// Members that follow each other unpack as one document; what follows the last one that is not another is left
    /// unread, as zlib's own reader of such files leaves it. A file that ends inside a member, its trailer included,
    /// is cut, however much of the document it holds.
    int Unpack(char* buffer, int length) {
        mStream.next_out = reinterpret_cast<Bytef*>(buffer);
        mStream.avail_out = static_cast<uInt>(length);
        while (mStream.avail_out > 0 && !mEnded && !mFailure) {
            if (mStream.avail_in == 0 && !mEndOfFile && !Refill()) break;
            if (mStream.avail_in == 0 && mEndOfFile) {
                Fail(EIO, kCutMessage);
                break;
            }
            const int result = inflate(&mStream, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                NextMember();
            } else if (result == Z_MEM_ERROR) {
                Fail(ENOMEM);
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                Fail(EIO, kDamagedMessage);
            }
            // What was made is handed over at once, so that a pipe that pauses does not hold it back, once it is
            // enough for libxml2 to tell the encoding by.
            if (length - static_cast<int>(mStream.avail_out) >= std::min(length, kEncodingBytes)) break;
        }
        return length - static_cast<int>(mStream.avail_out);
    }

    bool Refill() {
        const ssize_t count = ReadDescriptor(mInput.data(), mInput.size());
        if (count < 0) {
            Fail(errno);
            return false;
        }
        mEndOfFile = count == 0;
        mStream.next_in = mInput.data();
        mStream.avail_in = static_cast<uInt>(count);
        return true;
    }

    /// After the end of a member: another one begins, or the document has ended.
    void NextMember() {
        while (mStream.avail_in < sizeof kGzipMagic && !mEndOfFile) {
            std::memmove(mInput.data(), mStream.next_in, mStream.avail_in);
            const size_t held = mStream.avail_in;
            const ssize_t count = ReadDescriptor(mInput.data() + held, mInput.size() - held);
            if (count < 0) {
                Fail(errno);
                return;
            }
            mEndOfFile = count == 0;
            mStream.next_in = mInput.data();
            mStream.avail_in = static_cast<uInt>(held + static_cast<size_t>(count));
        }
        const bool another =
            mStream.avail_in >= sizeof kGzipMagic && std::memcmp(mStream.next_in, kGzipMagic, sizeof kGzipMagic) == 0;
        if (!another) {
            mEnded = true;
            return;
        }
        if (inflateReset(&mStream) != Z_OK) Fail(EIO, kDamagedMessage);
    }

    const int mDescriptor;
    const bool mPipe;
    const LibxmlFile::Stopped mStopped;
    Form mForm = Form::kUnknown;
    std::array<Bytef, kPackedChunk> mInput{};
    size_t mHeld = 0;
    size_t mOffset = 0;
    z_stream mStream{};
    bool mEndOfFile = false;
    bool mEnded = false;
    uint64_t mStoredBytes = 0;
    int mFailure = 0;  ///< The errno of the failure that ended the file.
    std::string mReason;
};

}  // namespace

LibxmlFile::Watch::Watch() : mOuter(std::exchange(sInnermostWatch, this)) {}

LibxmlFile::Watch::~Watch() { sInnermostWatch = mOuter; }

Error LibxmlFile::Watch::ParseError(const std::string& failure, Error::Code code) {
    if (code != Error::kXMLParseFailed) return code;
    if (failure.empty()) return Error::kXMLParseFailed;
    return ErrorString(Error::kXMLParseFailed, unistring::FromUTF8(failure));
}

void LibxmlFile::Watch::Note(const std::string& failure, Error::Code code) {
    for (Watch* watch = sInnermostWatch; watch; watch = watch->mOuter) {
        if (!watch->mFailure.empty()) continue;
        watch->mFailure = failure;
        watch->mCode = code;
    }
}

namespace {

/// A file that could not be opened for a limit of the process is told as that limit, not as a document that does not
/// read.
void NoteLimit(int number) {
    const Error error = File::ErrorFromErrno(number);
    if (error != Error::kTooManyOpenFiles && error != Error::kOutOfMemory) return;
    LibxmlFile::Watch::Note(DBError(error).GetErrorDescriptionString().ToUTF8(), error.GetCode());
}

}  // namespace

void* LibxmlFile::Open(const std::string& path, Stopped stopped) {
    // Opening a named pipe for reading would wait for its writer, deaf to a stop.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        NoteLimit(errno);
        return nullptr;
    }
    struct stat status {};
    const bool pipe = fstat(descriptor, &status) == 0 && !S_ISREG(status.st_mode);
    auto* file = new (std::nothrow) Source(descriptor, pipe, std::move(stopped));
    if (!file) {
        close(descriptor);
        NoteLimit(ENOMEM);
        errno = ENOMEM;
    }
    return file;
}

int LibxmlFile::Read(void* file, char* buffer, int length) { return static_cast<Source*>(file)->Read(buffer, length); }

uint64_t LibxmlFile::StoredBytesRead(const void* file) { return static_cast<const Source*>(file)->StoredBytes(); }

int LibxmlFile::Close(void* file) {
    delete static_cast<Source*>(file);
    return 0;
}

LibxmlInputBuffer LibxmlFile::OpenBuffer(const std::string& path, xmlCharEncoding encoding) {
    void* file = Open(path);
    if (!file) return nullptr;
    LibxmlInputBuffer buffer(xmlParserInputBufferCreateIO(&Read, &Close, file, encoding));
    if (!buffer) Close(file);
    return buffer;
}

}  // namespace Zelto
