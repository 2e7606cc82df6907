#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "basekit/io/File.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class FileCopies;
class Task;
class UniversalPath;
class tf_xar;
class tf_xar_iter;
struct tf_xar_file;

/// An open xar archive, its iterators and its entries. An archive is opened either for reading or for writing, and
/// belongs to one thread at a time. Entry handles and iterators must not outlive their archive.
using xar_t = tf_xar*;
using xar_iter_t = tf_xar_iter*;
using xar_file_t = tf_xar_file*;

/// What a folder entry is added with; the archive stores no modes from it.
struct XarEntryStatus {
    uint32_t mode = 0;
};

/// Groups of files known to hold the same bytes, such as a file and the copies just made of it, each file by the
/// identity that it had when that was known.
struct XarSameFiles {
    std::vector<std::vector<File::Identity>> groups;
    /// Copies still being made of a file of the groups, whose identity there is `copied`; none when there are none.
    /// The archive waits for each before it adds it, and counts it then among that file's group, if the file is still
    /// as it was. Not owned.
    FileCopies* copies = nullptr;
    File::Identity copied;
};

/// The algorithms of the archive's digests, as stored in its header and named in its table of contents.
enum class XarChecksum : int32_t { kInvalid = -1, kNone = 0, kSHA1 = 1, kMD5 = 2, kSHA256 = 3, kSHA512 = 4 };

/// The algorithm of a checksum "style" text, ignoring case; kInvalid for any other text.
XarChecksum StringToAlgorithm(std::u16string_view style);

/// What the name of an archive being written takes while the archive is made from its heap, which is then deleted; in a
/// folder written whole (`WrittenWhole`) the heap stays for the folder's removal.
inline constexpr std::string_view kXarHeapSuffix = ".heap";

/// The largest table of contents that an archive may declare: a reader makes nothing larger from a damaged header.
inline constexpr uint64_t kXarMaxTableOfContentsSize = 64ULL << 20;

/// Opens an archive. For reading, the header, the table of contents and its digest must be sound; for writing, the
/// file is made or emptied, and holds only file data until `xar_close`. Null on any failure, which `failure` takes.
xar_t xar_open(const UniversalPath& path, bool write, Error* failure = nullptr);
/// The task of an archive being written: it hears of each stretch of a file's bytes as they are compressed, their
/// length added to its progress, and once it is stopped, adding a file and closing the archive fail. None at first;
/// the archive does not own it.
void xar_set_task(xar_t archive, Task* task);
/// Tells an archive being written of files known to hold the same bytes. Once a file of a group was added while it
/// was as known, a later one that is still as known takes that one's stored bytes, without being read. The copies that
/// `same` names must outlive the archive's writing.
void xar_set_same_files(xar_t archive, const XarSameFiles& same);
/// Destroys the archive. In write mode it first builds the archive file, which is incomplete when this fails.
/// 0, or -1 on failure, whose cause goes to `failure` when one is given.
int32_t xar_close(xar_t archive, Error* failure = nullptr);

xar_iter_t xar_iter_new();
/// Null is allowed.
void xar_iter_free(xar_iter_t iterator);
/// The first top-level entry, and the following ones depth-first in the order stored; null at the end.
xar_file_t xar_file_first(xar_t archive, xar_iter_t iterator);
xar_file_t xar_file_next(xar_iter_t iterator);

/// The entry's names from the top level down, joined by "/"; null when it has none.
std::unique_ptr<unistring> xar_get_path(xar_file_t file);
/// "file", "directory", "symlink" or what else the archive says; null when missing or empty.
std::unique_ptr<unistring> xar_get_type(xar_t archive, xar_file_t file);
/// The size that a file entry declares for its data once extracted, which extracting never writes past; 0 for an
/// entry that declares none.
uint64_t xar_get_size(xar_t archive, xar_file_t file);
/// Sets the text of one of the entry's properties, replacing the one it has. 0, or -1 without an entry.
int32_t xar_prop_set(xar_file_t file, std::u16string_view key, std::u16string_view value);

/// Writes the entry at `destination`: a folder is made, a file written whole after its digests have been checked. An
/// entry of any other type (a link, a hard link, a fifo, a device, a socket) is refused and never made, and so is a
/// destination that is a link. A failed file leaves nothing at `destination`. 0, or -1 on failure.
int32_t xar_extract_tofile(xar_t archive, xar_file_t file, const UniversalPath& destination);

/// Adds a folder entry under `parent`, or at the top level without one. Null on failure.
xar_file_t xar_add_folder(xar_t archive, xar_file_t parent, const unistring& name, const XarEntryStatus* status);
/// Adds the whole file at `source` as an entry under `parent`, compressed when that makes it shorter. Null on failure.
xar_file_t xar_add_frompath(xar_t archive, xar_file_t parent, const unistring& name, const UniversalPath& source);
/// Why the last `xar_add_frompath` on the archive answered null, or the last `xar_extract_tofile` -1, such as
/// kDiskFull; kNone after one that succeeded.
Error xar_get_error(xar_t archive);

}  // namespace Zelto
