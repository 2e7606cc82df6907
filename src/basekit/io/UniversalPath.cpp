/*
 * Keeps a path as type, directory and name, and works on these texts without touching the disk,
 * except in `Exists`, `SameFile` and `MoveTo`. Setters accept any text; `IsValid` judges it later,
 * and `GetCommandLineFormat` gives an empty text for a path that is invalid or not local. The disk
 * operations get their system path through that check, so a bad path reaches the system as an
 * empty name, which it refuses.
 */
#include "basekit/io/UniversalPath.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/text/Unicode.h"

namespace Zelto {
namespace {

constexpr char16_t kSeparator = UniversalPath::kCharPathSeparator;

struct PathType {
    const char16_t* name;
    bool local;
};

// Only these count as a type, so that "notes:1.txt" stays a file name.
constexpr PathType kPathTypes[] = {
    {UniversalPath::kType_File, true},
    {UniversalPath::kType_FilePlatform, true},
    {UniversalPath::kType_Image, true},
    {u"imagelinux", true},
    {UniversalPath::kType_Movie, true},
    {u"movielinux", true},
    {UniversalPath::kType_TFNet, false},
    {u"filemac", false},
    {u"filewin", false},
    {u"imagemac", false},
    {u"imagewin", false},
    {u"moviemac", false},
    {u"moviewin", false},
};

// Ignores case. Null means that the text is no known type.
const PathType* FindType(const unistring& name) {
    for (const PathType& type : kPathTypes) {
        if (name.CaseInsensitiveEqual(type.name)) return &type;
    }
    return nullptr;
}

/// The length of a name without its extension. A leading period only hides a file.
size_t StemLength(const unistring& name) {
    // "a.tar.gz" gives 5, so its extension is ".gz"; ".profile" gives its whole length and has no
    // extension.
    const size_t period = name.rfind(u'.');
    return period == unistring::npos || period == 0 ? name.size() : period;
}

/// The directory part without empty levels, "." and every ".." that has a level to take back.
unistring Normalized(const unistring& directory) {
    // Works on the text alone and follows no links. "../a/../../b" becomes "../../b/": the second
    // ".." takes back "a", while the third finds only ".." before it and is kept. In an absolute
    // path such a ".." is dropped, so "/../x" becomes "/x/". A relative path whose levels cancel
    // out becomes empty.
    const bool absolute = directory.starts_with(kSeparator);
    std::vector<unistring> levels;
    for (unistring& level : directory.Split(kSeparator)) {
        if (level.empty() || level == u".") continue;
        if (level != UniversalPath::kParentFolder) {
            levels.push_back(std::move(level));
        } else if (!levels.empty() && levels.back() != UniversalPath::kParentFolder) {
            levels.pop_back();
        } else if (!absolute) {
            levels.push_back(std::move(level));
        }
    }
    unistring result(absolute ? 1 : 0, kSeparator);
    for (const unistring& level : levels) result += level + kSeparator;
    return result;
}

/// Renames without replacing, also on file systems that cannot do that in one step.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL comes from file systems without the flag. EXDEV goes on as well, so that an existing
    // target is reported before anything is copied; otherwise the plain rename gives EXDEV again,
    // which tells `MoveTo` to copy.
    if (errno != EINVAL && errno != EXDEV) return errno;
    // lstat does not follow links, so a dangling link at the target also counts as existing.
    if (struct stat status; lstat(to.c_str(), &status) == 0) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The source is deleted only after the whole copy succeeded. If the deletion fails, its error is
// returned and the copy stays.
Error MoveAcrossVolumes(const std::string& from, const std::string& to) {
    if (const Directory folder = Directory::FromPosixPath(from); folder.Exists()) {
        if (Error error = folder.CopyTo(Directory::FromPosixPath(to))) return error;
        return folder.DeleteAll();
    }
    const UniversalPath source = UniversalPath::FromPosixPath(from);
    if (Error error = File::Copy(source, UniversalPath::FromPosixPath(to))) return error;
    return File(source).Delete();
}

// "/a/b/" becomes "/a/b", and "/" stays as it is.
std::string WithoutClosingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

UniversalPath::UniversalPath(const unistring& type, const unistring& directory, const unistring& name)
    : mType(type), mName(name) {
    SetDirectoryPart(directory);
}

UniversalPath UniversalPath::FromPosixPath(const std::string& path) {
    UniversalPath result;
    result.SetCommandLineFormat(unistring(path));
    // Must come after `SetCommandLineFormat`, which assigns the whole path anew and would clear
    // these bytes.
    if (!Unicode::IsValidUTF8(path)) result.mBytesNotUTF8 = path;
    return result;
}

unistring UniversalPath::GetShownFormat() const {
    return IsNotUTF8() ? ShowingBytes(mBytesNotUTF8) : GetCommandLineFormat();
}

unistring UniversalPath::ShowingBytes(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string shown;
    // Each round copies the good bytes before the bad one, writes the bad one as two hex digits
    // and goes on right behind it. For 0xE9 the halves are 14 and 9, which gives "\xE9". A
    // backslash in the input is not escaped, so the result cannot be turned back into bytes
    // reliably.
    for (size_t bad; (bad = Unicode::FindInvalidUTF8(bytes)) != std::string_view::npos; bytes.remove_prefix(bad + 1)) {
        const auto byte = static_cast<unsigned char>(bytes[bad]);
        shown.append(bytes.substr(0, bad));
        shown += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
    }
    shown.append(bytes);
    return unistring::FromUTF8(shown);
}

UniversalPath UniversalPath::FromUserEntryFormat(const unistring& text) {
    UniversalPath result;
    result.SetUserEntryFormat(text);
    return result;
}

UniversalPath UniversalPath::FromHostAndName(const unistring& host, const unistring& name) {
    return {kType_TFNet, kSeparator + host + kSeparator, name};
}

void UniversalPath::SetDirectoryPart(const unistring& directory) {
    mDirectory = directory;
    // An empty text stays empty: a separator would turn "no folder" into the root.
    if (!mDirectory.empty() && !mDirectory.ends_with(kSeparator)) mDirectory += kSeparator;
}

unistring UniversalPath::GetBasename() const { return mName.substr(0, StemLength(mName)); }

unistring UniversalPath::GetExtension() const { return mName.substr(StemLength(mName)); }

void UniversalPath::SetExtension(const unistring& extension) { mName = GetBasename() + extension; }

// "a.txt" with "-1" becomes "a-1.txt"; a name without an extension gets the text at its end.
void UniversalPath::AppendToName(const unistring& text) { mName.insert(StemLength(mName), text); }

std::vector<unistring> UniversalPath::GetFolders() const { return mDirectory.Tokenize({&kCharPathSeparator, 1}); }

void UniversalPath::SetToParent() {
    mName.clear();
    // The directory ends in a separator or is empty, so ".." forms a level of its own. "a/b/"
    // becomes "a/", and an empty directory becomes "../".
    mDirectory = Normalized(mDirectory + kParentFolder);
}

void UniversalPath::SetToChild(const unistring& child) {
    if (child == kParentFolder) return SetToParent();
    // Cleared before `child` is read, so `child` must not refer to this path's own name.
    mName.clear();
    SetDirectoryPart(mDirectory + child);
}

Error UniversalPath::SetAbsoluteFrom(const UniversalPath& base) {
    if (IsAbsolute()) return {};
    if (!base.IsAbsolute()) return Error::kFileNotFound;
    mDirectory = Normalized(base.mDirectory + mDirectory);
    // A path without a type takes the base's. Type "file" gives way to a network base only, since
    // the joined directory then begins with the host; other types are kept.
    if (mType.empty() || (base.IsNetwork() && mType.CaseInsensitiveEqual(kType_File))) mType = base.mType;
    return {};
}

bool UniversalPath::IsEmpty() const { return mType.empty() && mDirectory.empty() && mName.empty(); }

bool UniversalPath::IsAbsolute() const { return mDirectory.starts_with(kSeparator); }

bool UniversalPath::IsNetwork() const { return mType.CaseInsensitiveEqual(kType_TFNet); }

bool UniversalPath::IsLocal() const {
    const PathType* type = FindType(mType);
    // No type counts as local, an unknown type does not.
    return type ? type->local : mType.empty();
}

bool UniversalPath::IsValid() const {
    if (IsNotUTF8() || (mDirectory.empty() && mName.empty())) return false;
    return !mDirectory.contains(u'\0') && !mName.contains(u'\0') && !mName.contains(kSeparator);
}

bool UniversalPath::PlatformCheckName(const unistring& name) {
    if (name.empty() || name == u"." || name == kParentFolder) return false;
    // The limit counts UTF-8 bytes, not characters: with the 255 of Linux, 128 times "é" makes 256
    // bytes and is refused.
    return !name.contains(u'\0') && !name.contains(kSeparator) && name.ToUTF8().size() <= NAME_MAX;
}

unistring UniversalPath::GetUserEntryFormat() const {
    return (mType.empty() ? mType : mType + u':') + mDirectory + mName;
}

void UniversalPath::SetUserEntryFormat(const unistring& text) {
    const size_t colon = text.find(u':');
    const bool typed = colon != unistring::npos && FindType(text.substr(0, colon));
    const unistring type = typed ? text.substr(0, colon) : unistring();
    SetCommandLineFormat(typed ? text.substr(colon + 1) : text);
    // Set last, because `SetCommandLineFormat` puts in "file". A text without a known type ends up
    // with an empty type, so that reading it back adds no prefix.
    mType = type;
}

unistring UniversalPath::GetCommandLineFormat() const {
    return IsValid() && IsLocal() ? mDirectory + mName : unistring();
}

void UniversalPath::SetCommandLineFormat(const unistring& text) {
    // Without a separator, npos + 1 wraps to 0 and the whole text is the name. "a/b" splits at 2
    // into "a/" and "b"; "/a/" leaves the name empty.
    const size_t nameStart = text.rfind(kSeparator) + 1;
    *this = {text.empty() ? u"" : kType_File, text.substr(0, nameStart), text.substr(nameStart)};
}

std::string UniversalPath::GetOSCommandLineFormat() const { return GetCommandLineFormat().ToUTF8(); }

bool UniversalPath::Exists() const {
    struct stat status;
    // stat follows links, so a dangling link does not exist here. An invalid or non-local path
    // gives an empty name, for which stat fails.
    return stat(GetPosixPath().c_str(), &status) == 0;
}

bool UniversalPath::SameFile(const UniversalPath& other, const unistring& defaultExtension) const {
    if (!IsValid() || !other.IsValid()) return false;
    UniversalPath a = *this;
    UniversalPath b = other;
    // Only the copies get the default extension; folder paths, which have no name, are left alone.
    for (UniversalPath* path : {&a, &b}) {
        if (!path->mName.empty() && path->GetExtension().empty()) path->mName += defaultExtension;
    }
    // Nothing can be looked up on this machine for such paths, so their texts decide, regardless
    // of case.
    if (!a.IsLocal() || !b.IsLocal()) return a.GetUserEntryFormat().CaseInsensitiveEqual(b.GetUserEntryFormat());

    struct stat first, second;
    if (stat(a.GetPosixPath().c_str(), &first) == 0 && stat(b.GetPosixPath().c_str(), &second) == 0) {
        // An inode number is unique only within its device, so both must match.
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    // When either file is missing, the texts decide, with case. Types are not compared, and a
    // relative path does not match its absolute form.
    return a.mName == b.mName && Normalized(a.mDirectory) == Normalized(b.mDirectory);
}

Error UniversalPath::MoveTo(const UniversalPath& destination) {
    const bool namesFolder = mName.empty();
    unistring name = destination.mName;
    // A destination without a name keeps the present one, which for a folder is its last level:
    // moving "/a/b/" to "/c/" gives "/c/b".
    if (name.empty()) name = namesFolder ? Directory(*this).GetChildName() : mName;
    if (!PlatformCheckName(name)) return Error::kInvalidName;

    UniversalPath target(destination.mType, destination.mDirectory, name);
    const std::string from = WithoutClosingSeparator(GetPosixPath());
    const std::string to = target.GetPosixPath();
    const int failure = RenameWithoutReplacing(from, to);
    // A failed move returns here, before this path is changed, so it still names the source.
    if (Error error = failure == EXDEV ? MoveAcrossVolumes(from, to) : File::ErrorFromErrno(failure)) return error;

    // The folder was named like a file for the rename; this turns "/c/b" back into the folder form
    // "/c/b/".
    if (namesFolder) target.SetToChild(name);
    *this = target;
    return {};
}

// Exact even in the type, whose case other methods ignore. The bytes are compared because
// different invalid bytes can become the same replacement characters in the texts.
bool UniversalPath::operator==(const UniversalPath& other) const {
    return mName == other.mName && mDirectory == other.mDirectory && mType == other.mType &&
           mBytesNotUTF8 == other.mBytesNotUTF8;
}

}  // namespace Zelto
