#pragma once

#include <cstdint>

#include "basekit/io/ForEachFileFunctor.h"
#include "basekit/io/UniversalPath.h"

namespace Zelto {

enum class DirectoryType {
    kProgram = 0,       ///< Holds the libraries; its parent is the application folder.
    kApplication = 1,   ///< Holds "Resources".
    kUserData = 2,      ///< The user's application data.
    kTemporary = 3,     ///< Private to this process, and removed when it ends.
    kLocalization = 4,  ///< "Resources/en.lproj" in the application folder.
    kDesktop = 5,
    kDocuments = 6,
};

/// The path of a folder, with the operations on folders.
class Directory : public UniversalPath {
public:
    /// As the depth of `ProcessFiles`.
    static constexpr uint16_t kDirectChildren = 1;
    static constexpr uint16_t kAllLevels = 0xFFFF;

    Directory() = default;
    /// The folder that `path` names or, when it has a file name, the folder that holds the file.
    explicit Directory(const UniversalPath& path);
    /// The folder that the whole text names, with or without a closing separator.
    static Directory FromPosixPath(const std::string& path);

    /// A standard folder. Apart from the temporary one it need not exist.
    static Directory GetDirectory(DirectoryType type);
    /// Redirects a standard folder for the whole process; an unset path restores the default. The program and
    /// localization folders follow a redirected application folder.
    static void SetDirectory(DirectoryType type, const Directory& directory);
    static Directory GetTemporaryDirectory() { return GetDirectory(DirectoryType::kTemporary); }

    /// The folder's own name.
    unistring GetChildName() const;
    Directory GetChild(const unistring& name) const;
    Directory GetParent() const;
    /// The path of a file in this folder.
    UniversalPath MakeUniversalPath(const unistring& name) const;

    bool Exists() const;
    /// Whether the folder exists and its name has an extension, as a plug-in's has.
    bool IsPackage() const;

    /// Fails when the folder exists or its parent does not.
    Error Create() const;
    /// Makes whatever is missing of the folder and its parents.
    Error CreateAll() const { return CreateIfNotExists(true); }
    Error CreateIfNotExists(bool withParents) const;
    /// Removes the folder when it is empty.
    Error Delete() const;
    /// Removes the folder with everything in it, following no links. Does nothing for an unset path or a missing
    /// folder, and refuses the root.
    Error DeleteAll() const;
    /// Gives the folder another name in its parent, and makes this the new path. Replaces nothing.
    Error Rename(const unistring& name);
    /// Copies everything in this folder into `target`, which is made when missing. Links are copied as links.
    Error CopyTo(const Directory& target) const;

    /// Replaces `entries` with the folder's direct entries in order of name; folders come as paths without a name.
    Error EnumerateContents(UniversalPathList& entries,
                            ForEachFileFunctor::FilterType filter = ForEachFileFunctor::FilterType::kAll) const;
    /// Walks down to `depth` levels, a folder before its content. Linked folders are presented but not entered.
    Error ProcessFiles(ForEachFileFunctor& functor, uint16_t depth = kDirectChildren) const;
};

}  // namespace Zelto
