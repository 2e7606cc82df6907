#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "basekit/core/Error.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

class Task;

/// One file on disk, with a position and a write buffer. Not thread-safe.
///
/// An open file holds a shared `flock`, so it is "in use" for whoever asks for an exclusive one, here or in another
/// process. Destruction closes the file; call `Close` to learn whether the last bytes were written.
class File {
public:
    enum class Permission {
        kRead = 0,
        kAppend = 1,      ///< Read and write; the position starts at the end, and all writes go there.
        kReadWrite = 2,   ///< Read and write.
        kExclusive = 3,   ///< Read and write; fails while the file is in use, and keeps others out.
        kSharedRead = 4,  ///< Read, even while another holds the file exclusively.
    };
    enum class SeekMode { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };

    /// As the position of `Read` or `Write`: where the last transfer ended.
    static constexpr int64_t kCurrentPosition = -1;

    File() = default;
    explicit File(const UniversalPath& path);
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    ~File();

    /// Names a new file in this process's temporary folder, for `PlatformCreate`. It outlives the object and is
    /// removed with that folder when the process ends.
    static File Temporary(const unistring& extension = {});

    const UniversalPath& GetPath() const { return mPath; }
    std::string StdioPath() const { return mPath.GetPosixPath(); }

    /// Makes the file, or empties an existing one unless it is held exclusively. Does not open it. A file that it makes
    /// has no permission bits beyond `permissions` from the start; one that stood there keeps its own.
    Error PlatformCreate(uint32_t permissions = kAllPermissions);
    /// Opens an existing file, closing it first when it is open.
    Error Open(Permission permission);
    bool IsOpen() const { return mDescriptor >= 0; }
    /// Writes what is buffered and closes. Closing a closed file succeeds.
    Error Close();

    /// Reads up to `length` bytes and sets `length` to the number read. When the file ends first, the answer is the
    /// end-of-file error and the bytes are still delivered. Leaves the position after them.
    Error Read(void* buffer, size_t& length, int64_t position = kCurrentPosition);
    /// Writes all the bytes and leaves the position after them.
    Error Write(const void* bytes, size_t length, int64_t position = kCurrentPosition);
    /// Writes at the position; cheap for single bytes. A failure may only show in a later call.
    Error BufferedWrite(const void* bytes, size_t length) {
        // Most writes only add to the buffer. One that failed leaves it fuller than its size, and what follows waits
        // behind its bytes.
        if (mBuffered >= kBufferSize || length >= kBufferSize - mBuffered || mPending.size() < kBufferSize ||
            !mWritable || !IsOpen()) {
            return WriteBeyondBuffer(bytes, length);
        }
        // Single bytes, the delimiters of most formats, are not worth a call.
        if (length == 1) {
            mPending[mBuffered] = *static_cast<const char*>(bytes);
        } else {
            std::memcpy(mPending.data() + mBuffered, bytes, length);
        }
        mBuffered += length;
        mPosition += length;
        return {};
    }
    Error BufferedWrite(std::string_view bytes) { return BufferedWrite(bytes.data(), bytes.size()); }
    /// Hands the buffered bytes to the operating system.
    Error Flush();
    /// For a file that is synced once it is complete: its bytes start for the disk as each mebibyte of them is
    /// written, so that the sync has little left to wait for. Lasts until the file is closed.
    void StartWritesEarly() { mWritesEarly = true; }
    /// Flushes and waits until the bytes are on the disk.
    Error Sync();
    /// Waits until the entries of the folder that holds the path, links resolved, are on the disk, so that a file
    /// just created or renamed there keeps its name after a crash. A file system that cannot sync a folder, or a
    /// folder that may not be opened to be synced, passes; a sync that fails is the failed write that it is
    /// (kWriteFailed, kDiskFull): the name may be gone after a crash.
    [[nodiscard]] static Error SyncFolderOf(const UniversalPath& path);
    /// The error of a write or a sync that failed with `number`: EIO is the disk's failure to write (kWriteFailed).
    static Error ErrorFromFailedWrite(int number);
    /// Whether the error is that of a disk that did not take a write: full (kDiskFull), past the size that the process
    /// may write (kFileTooLarge) or failing (kWriteFailed). Such an error is told as it is, never as another's.
    static bool IsDiskFailure(const Error& error) {
        return error == Error::kDiskFull || error == Error::kFileTooLarge || error == Error::kWriteFailed;
    }
    /// Closes descriptors, some of them of files whose names are gone. The last to let go of a removed file frees its
    /// room on the disk and waits for that, a while for a large file and for any file on a busy disk: a removed file
    /// that takes much room, or any room when `hurried`, is let go of on the thread of `DiskWork`, so that nothing here
    /// waits for the disk. The first failure of a close made here, nothing for those handed on.
    static Error CloseRemoved(std::span<const int> descriptors, bool hurried);

    Error PlatformGetSeek(int64_t& position) const;
    Error PlatformSetSeek(int64_t offset, SeekMode mode = SeekMode::kFromStart);
    Error PlatformGetEOF(int64_t& length);
    Error PlatformSetEOF(int64_t length);

    /// Closes and removes the file.
    Error Delete();
    /// Gives the file another name in its folder.
    Error Rename(const unistring& name, bool replace = false);

    /// True for anything but a folder.
    static bool Exists(const UniversalPath& path);
    static Error GetFileSize(const UniversalPath& path, int64_t& size);
    /// 0 when the file is missing.
    static uint32_t GetHardLinkCount(const UniversalPath& path);
    /// The permission bits (0777) that a new file starts from, before the process's umask takes its own from them.
    static constexpr uint32_t kAllPermissions = 0777;
    /// The permission bits that a file made of `source`'s contents may have at most, so that it lets nobody read or
    /// write it whom `source` does not: the source's own bits. kAllPermissions when there is no source to ask.
    static uint32_t GetPermissionsOf(const UniversalPath& source);
    /// The same for a folder that holds such files: the search bit with each read bit.
    static uint32_t GetFolderPermissionsFor(uint32_t filePermissions);
    /// Takes from the file or folder every permission bit (of 0777) beyond `permissions`.
    static Error LimitPermissions(const UniversalPath& path, uint32_t permissions);
    /// Makes the file, empty, where there is none, without any permission bit beyond `permissions`, and takes those
    /// bits from one that is there: a file that is opened to be written after this lets nobody read any of its bytes
    /// whom `permissions` does not. A symbolic link at the path is not followed: it fails with kFileNotFound (ELOOP),
    /// so that a link planted at a log's name beside a file changes no file that it names.
    static Error PrepareLimited(const UniversalPath& path, uint32_t permissions);

    /// What tells whether a file is still the one that it was: its place on the disk, its size and when it or its
    /// entry last changed. A path whose identity is the same at two times held the same bytes at both.
    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedSeconds = 0;
        int64_t modifiedNanoseconds = 0;
        int64_t changedSeconds = 0;
        int64_t changedNanoseconds = 0;
        /// False for a file that could not be looked at, whose identity matches none.
        bool known = false;

        bool Matches(const Identity& other) const { return known && *this == other; }
        auto operator<=>(const Identity&) const = default;
    };
    /// The identity of the file at `path`, links followed.
    static Identity GetIdentity(const UniversalPath& path);
    /// Replaces the target's content. Copying a file onto itself changes nothing. A task hears of each block copied,
    /// as its length added to the progress; a task that is stopped ends the copy with kUserCanceled and the target cut
    /// short.
    static Error Copy(const UniversalPath& source, const UniversalPath& target, Task* task = nullptr);
    /// Copy into a file that the caller holds open for writing, which it empties first and leaves open.
    static Error CopyInto(const UniversalPath& source, int descriptor);
    static Error CreateHardLink(const UniversalPath& existing, const UniversalPath& link);
    /// How `Share` made its target.
    enum class Sharing {
        kClone,  ///< A file of its own, which shares the source's blocks on the disk until either is written.
        kLink,   ///< Another name of the source itself, so that a change of either in place is a change of both.
    };
    /// Makes `target`, which must not exist yet, hold the source's bytes without copying them: a clone where the file
    /// system makes copy-on-write clones, else a hard link. kNotSupported where neither can be made, as across file
    /// systems; the target is then not there.
    static Error Share(const UniversalPath& source, const UniversalPath& target, Sharing& made);
    /// `target` is stored as it is given.
    static Error CreateSymbolicLink(const unistring& target, const UniversalPath& link);
    static Error ReadSymbolicLink(const UniversalPath& link, unistring& target);

    static Error ReadAll(const UniversalPath& path, std::string& bytes);
    /// Makes the file or replaces its content.
    static Error WriteAll(const UniversalPath& path, std::string_view bytes);
    /// Replaces the target's content through a `FileReplacement`: on any failure the target is as it was.
    static Error ReplaceAll(const UniversalPath& path, std::string_view bytes);

    /// The error that stands for a value of `errno`.
    static Error ErrorFromErrno(int number);

private:
    /// The most bytes that are held before they are written.
    static constexpr size_t kBufferSize = 64 * 1024;

    friend class FileCopies;

    /// Copy, which tells `told` of each block copied, with `context`; false from it ends the copy with
    /// kUserCanceled.
    static Error CopyTelling(const UniversalPath& source, const UniversalPath& target,
                             bool (*told)(void* context, size_t count), void* context);
    /// The bytes of the rest of `from` to `to`, which stays open.
    static Error CopyOpen(File& from, File& to, bool (*told)(void* context, size_t count), void* context);

    /// BufferedWrite, when the buffer cannot simply take the bytes.
    Error WriteBeyondBuffer(const void* bytes, size_t length);
    Error WriteThrough(const char* bytes, size_t length, int64_t position);
    /// With StartWritesEarly, starts the run of written bytes for the disk once it is long enough.
    void StartForDisk(int64_t position, size_t length);

    UniversalPath mPath;
    int mDescriptor = -1;
    bool mWritable = false;
    int64_t mPosition = 0;
    /// Its first `mBuffered` bytes are buffered, and end at `mPosition`.
    std::string mPending;
    size_t mBuffered = 0;
    bool mWritesEarly = false;
    /// The bytes written since the last start for the disk, where StartWritesEarly asked for it.
    int64_t mUnstartedFrom = 0;
    int64_t mUnstartedEnd = 0;
    static constexpr int64_t kEarlyWriteSize = int64_t{1} << 20;
};

/// While it lives, the files that a FileReplacement writes in `folder`, or below it, are written as they stand, with
/// no sync of their own: the folder is a hidden one whose files take their places together once all are written, or
/// go with it. Any thread may make one and write meanwhile.
class WrittenWhole {
public:
    explicit WrittenWhole(std::string folder);
    ~WrittenWhole();
    WrittenWhole(const WrittenWhole&) = delete;
    WrittenWhole& operator=(const WrittenWhole&) = delete;

    /// Whether the file at the absolute path `path` lies in a folder of a WrittenWhole that lives.
    static bool Holds(std::string_view path);

private:
    std::string mFolder;
};

/// A new file beside a target, that takes the target's place, with the permissions of the file that it replaces, only
/// on `Commit`: until then, and whenever something fails, the target is as it was and the new file goes with this
/// object. A target that cannot be written, or is in use, stays as it is; a device or a pipe is written as it stands,
/// and so is a file in the folder of a WrittenWhole. The new file never has a permission bit (of 0777) beyond those
/// given to `Begin`, whatever the file that it replaces allowed, as for a copy of what not everybody may read.
class FileReplacement {
public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    Error Begin(const UniversalPath& target, uint32_t permissions = File::kAllPermissions);
    Error Write(std::string_view bytes);
    /// Waits until the bytes are on the disk, then puts the new file in place.
    Error Commit();

private:
    std::string mTarget;
    std::string mFolder;
    std::string mStaged;  ///< Empty once the file is in place, or when the target is written as it stands.
    int mDescriptor = -1;
    uint64_t mWritten = 0;
    /// Writes at least this long go to the disk at once.
    static constexpr size_t kEarlySyncSize = size_t{1} << 20;
};

}  // namespace Zelto
