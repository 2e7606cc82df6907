#include "datacore/store/LogMark.h"

#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <initializer_list>
#include <optional>
#include <random>
#include <vector>

namespace Zelto::LogMark {
namespace {

/// The row that a clean close leaves, under a number that is no file's inode, with a number of that close's own.
constexpr int64_t kClosedRow = 0;
/// The row of the number of the file's state, which its writer sets with its mark.
constexpr int64_t kStateRow = -1;
/// The row of the number of the state that the log was begun on, which the log's first commit writes.
constexpr int64_t kBegunRow = -2;

/// What a log holds before its frames, and before each frame's page.
constexpr size_t kLogHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
/// The first word of a log; its lowest bit says that its checksums add up words of the highest byte first.
constexpr uint32_t kLogMagic = 0x377f0682;
constexpr uint32_t kLogFormat = 3007000;
/// A page size of this word stands for 65536 bytes.
constexpr uint32_t kLargestPageWord = 1;

/// What a file, read alone or with its log, says in its marks.
struct Marks {
    bool isTable = false;
    /// The mark of the file itself, of its inode.
    std::optional<std::string> own;
    std::optional<std::string> closed;
    std::optional<std::string> state;
    std::optional<std::string> begun;
    /// Whether any writer's mark is there, the file's own or a copied one.
    bool hasWriters = false;
};

/// The text of the row for the file, or none.
std::optional<std::string> ReadRow(SqlDatabase& database, int64_t file) {
    SqlStatement select = database.Prepare("SELECT log FROM log_mark WHERE file = ?");
    if (!select.Bind(1, file).Step()) return std::nullopt;
    return std::string(select.GetText(0));
}

Marks ReadMarks(SqlDatabase& database, uint64_t inode) {
    Marks marks;
    marks.isTable = database.GetTableKind(kTable) == SqlDatabase::TableKind::kOrdinary;
    if (!marks.isTable) return marks;
    marks.own = ReadRow(database, static_cast<int64_t>(inode));
    marks.closed = ReadRow(database, kClosedRow);
    marks.state = ReadRow(database, kStateRow);
    marks.begun = ReadRow(database, kBegunRow);
    marks.hasWriters = database.Prepare("SELECT 1 FROM log_mark WHERE file NOT IN (?, ?, ?) LIMIT 1")
                           .Bind(1, kClosedRow)
                           .Bind(2, kStateRow)
                           .Bind(3, kBegunRow)
                           .Step();
    return marks;
}

/// A number that no other mark or close has, in the text of its row.
std::string MakeNumber(std::string_view kind) {
    std::random_device random;
    const uint64_t number = (uint64_t{random()} << 32) | random();
    return std::string(kind) + " " + std::to_string(number);
}

Error WriteRows(SqlDatabase& database, std::initializer_list<std::pair<int64_t, std::string_view>> rows) {
    SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
    Error error = transaction.GetError();
    if (!error)
        error = database.Execute("CREATE TABLE IF NOT EXISTS log_mark (file INTEGER PRIMARY KEY, log TEXT NOT NULL)");
    for (const auto& [file, text] : rows) {
        if (error) break;
        error = database.Prepare("INSERT OR REPLACE INTO log_mark (file, log) VALUES (?, ?)")
                    .Bind(1, file)
                    .BindText(2, text)
                    .Run();
    }
    return error ? error : transaction.Commit();
}

uint32_t ReadWord(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

/// The running checksum of a log, over pairs of words of the byte order that the log's first word gives.
struct Checksum {
    bool isBigEndian = false;
    std::array<uint32_t, 2> sums{};

    void Add(const unsigned char* bytes, size_t size) {
        for (size_t at = 0; at + 8 <= size; at += 8) {
            uint32_t first = ReadWord(bytes + at);
            uint32_t second = ReadWord(bytes + at + 4);
            if (!isBigEndian) {
                first = __builtin_bswap32(first);
                second = __builtin_bswap32(second);
            }
            sums[0] += first + sums[1];
            sums[1] += second + sums[0];
        }
    }
    bool Matches(const unsigned char* stored) const {
        return ReadWord(stored) == sums[0] && ReadWord(stored + 4) == sums[1];
    }
};

/// Reads exactly `size` bytes at `offset`; false at the end of the file or on a failure.
bool ReadAt(int descriptor, unsigned char* bytes, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t read = pread(descriptor, bytes, size, offset);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return false;
        bytes += read;
        size -= static_cast<size_t>(read);
        offset += read;
    }
    return true;
}

}  // namespace

Error FoldWhole(SqlDatabase& database) {
    SqlStatement fold = database.Prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!fold.Step()) return fold.GetError() ? fold.GetError() : Error(Error::kIOFailed);
    // Its first column tells of a fold that another connection kept from its end, which the file's lock rules out.
    return fold.GetInteger(0) == 0 ? Error() : Error(Error::kFileInUse);
}

Error Read(const std::string& path, uint64_t inode, std::string& log) {
    log.clear();
    SqlDatabase file;
    // What SQLite cannot read of the file is judged by the opening that reads it with its log.
    if (file.Open(path, SqlDatabase::Access::kFileAlone)) return {};
    switch (file.GetTableKind(kTable)) {
        case SqlDatabase::TableKind::kMissing: return {};
        case SqlDatabase::TableKind::kOther: return Error::kFileDamaged;
        case SqlDatabase::TableKind::kOrdinary: break;
    }
    log = ReadRow(file, static_cast<int64_t>(inode)).value_or("");
    return {};
}

bool HoldsCommit(const std::string& log) {
    const int descriptor = open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return errno != ENOENT && errno != ENOTDIR;
    std::array<unsigned char, kLogHeaderSize> header{};
    bool holds = false;
    Checksum checksum;
    uint32_t pageSize = 0;
    if (ReadAt(descriptor, header.data(), header.size(), 0) && (ReadWord(header.data()) | 1) == (kLogMagic | 1) &&
        ReadWord(header.data() + 4) == kLogFormat) {
        checksum.isBigEndian = (ReadWord(header.data()) & 1) != 0;
        checksum.Add(header.data(), kLogHeaderSize - 8);
        const uint32_t word = ReadWord(header.data() + 8);
        pageSize = word == kLargestPageWord ? 65536 : word;
        if (!checksum.Matches(header.data() + kLogHeaderSize - 8) || pageSize < 512 || pageSize > 65536 ||
            (pageSize & (pageSize - 1)) != 0) {
            pageSize = 0;
        }
    }
    // A frame counts only after a whole run of valid ones from the header, and a commit is a frame that gives the
    // file's size.
    std::vector<unsigned char> frame(kFrameHeaderSize + pageSize);
    for (off_t offset = kLogHeaderSize; pageSize > 0 && !holds; offset += static_cast<off_t>(frame.size())) {
        if (!ReadAt(descriptor, frame.data(), frame.size(), offset)) break;
        if (ReadWord(frame.data()) == 0 || ReadWord(frame.data() + 8) != ReadWord(header.data() + 16) ||
            ReadWord(frame.data() + 12) != ReadWord(header.data() + 20)) {
            break;
        }
        checksum.Add(frame.data(), 8);
        checksum.Add(frame.data() + kFrameHeaderSize, pageSize);
        if (!checksum.Matches(frame.data() + 16)) break;
        holds = ReadWord(frame.data() + 4) != 0;
    }
    close(descriptor);
    return holds;
}

Verdict Judge(const std::string& path, uint64_t inode, const std::string& marked) {
    const std::string log = SqlDatabase::GetLogPath(path);
    if (!HoldsCommit(log)) return Verdict::kNoCommit;
    SqlDatabase alone;
    SqlDatabase logged;
    // Such a log may know of fewer pages than the file has, and the file's tables may lie past them.
    if (alone.Open(path, SqlDatabase::Access::kFileAlone) || logged.Open(path, SqlDatabase::Access::kSalvage)) {
        return Verdict::kOwn;
    }
    const Marks file = ReadMarks(alone, inode);
    const Marks read = ReadMarks(logged, inode);
    if (!read.isTable) return file.isTable ? Verdict::kOther : Verdict::kOwn;

    // The commit of a mark, which its writer folds before it commits anything else: the log that it begins holds the
    // number of the state first of all. Before states were kept, such a log marked itself, as the file did not.
    if (read.state ? read.state != read.begun : read.own == log && file.own != log) return Verdict::kNothingOfTheFile;
    // A close, which its writer commits once all else is folded in, and whose number is not the file's.
    if (!read.hasWriters && read.closed && read.closed != file.closed) return Verdict::kNothingOfTheFile;

    if (file.state || read.begun) return read.begun && read.begun == file.state ? Verdict::kOwn : Verdict::kOther;
    // Before states were kept, a log was the file's where it marked the same log as the file.
    return marked.empty() || read.own == marked ? Verdict::kOwn : Verdict::kOther;
}

Error Set(SqlDatabase& database, uint64_t inode, const std::string& log) {
    const std::string state = MakeNumber("state");
    if (Error error = WriteRows(database, {{static_cast<int64_t>(inode), log}, {kStateRow, state}})) return error;
    if (Error error = FoldWhole(database)) return error;
    return WriteRows(database, {{kBegunRow, state}});
}

bool IsMarked(SqlDatabase& database) {
    return database.GetTableKind(kTable) == SqlDatabase::TableKind::kOrdinary &&
           database.Prepare("SELECT 1 FROM log_mark WHERE file NOT IN (?, ?, ?) LIMIT 1")
               .Bind(1, kClosedRow)
               .Bind(2, kStateRow)
               .Bind(3, kBegunRow)
               .Step();
}

bool Clear(SqlDatabase& database) {
    // With the log folded in whole first, the commit that takes the mark away writes only the mark's own pages, so that
    // a log which a kill leaves behind it holds nothing that the file lacks, nor anything but the mark.
    if (FoldWhole(database)) return false;
    SqlTransaction transaction(database, SqlTransaction::Durability::kDeferred);
    if (transaction.GetError() ||
        database.Prepare("DELETE FROM log_mark WHERE file NOT IN (?, ?)").Bind(1, kStateRow).Bind(2, kBegunRow).Run()) {
        return false;
    }
    // A log that a kill leaves once the close is in the file is known to be older than the file by this number, where a
    // writer through another name has closed the file since.
    if (database.Prepare("INSERT INTO log_mark (file, log) VALUES (?, ?)")
            .Bind(1, kClosedRow)
            .BindText(2, MakeNumber("closed"))
            .Run()) {
        return false;
    }
    return !transaction.Commit();
}

}  // namespace Zelto::LogMark
