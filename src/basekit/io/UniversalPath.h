#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"

namespace Zelto {

/// The place of a file or folder, as three texts: a type ("file"), a directory part that ends in a separator, and a
/// file name. A folder's path has no name, a relative path's directory part does not begin with a separator, and a
/// path with three empty texts is unset. A network path's first folder level is its host.
class UniversalPath {
public:
    static constexpr char16_t kCharPathSeparator = u'/';
    static constexpr const char16_t* kParentFolder = u"..";

    static constexpr const char16_t* kType_File = u"file";
    static constexpr const char16_t* kType_FilePlatform = u"filelinux";
    static constexpr const char16_t* kType_Image = u"image";
    static constexpr const char16_t* kType_Movie = u"movie";
    static constexpr const char16_t* kType_TFNet = u"tfnet";

    UniversalPath() = default;
    UniversalPath(const unistring& type, const unistring& directory, const unistring& name);

    /// A path of type "file" from the operating system's form. What follows the last separator is the name. Bytes
    /// that are not UTF-8 have no text of their own, so such a path is not valid and no file operation takes it: it
    /// would lead to the file whose name has U+FFFD in their place.
    static UniversalPath FromPosixPath(const std::string& path);
    /// The bytes as text for a message, each byte that is not UTF-8 shown as an escape such as "\xE9".
    static unistring ShowingBytes(std::string_view bytes);
    /// Whether FromPosixPath made the path of bytes that are not UTF-8, which no file operation takes.
    bool IsNotUTF8() const { return !mBytesNotUTF8.empty(); }
    /// The path for a message: for one made of bytes that are not UTF-8, those bytes as ShowingBytes shows them; else
    /// the command line format. Never a path to open.
    unistring GetShownFormat() const;
    static UniversalPath FromUserEntryFormat(const unistring& text);
    static UniversalPath FromHostAndName(const unistring& host, const unistring& name);

    const unistring& GetType() const { return mType; }
    const unistring& GetDirectoryPart() const { return mDirectory; }
    const unistring& GetName() const { return mName; }
    void SetType(const unistring& type) { mType = type; }
    /// Adds the closing separator when a text that is not empty lacks it.
    void SetDirectoryPart(const unistring& directory);
    void SetName(const unistring& name) { mName = name; }
    void Reset() { *this = {}; }

    /// The name without its extension.
    unistring GetBasename() const;
    /// The name from its last period on (".txt"); empty when it has none.
    unistring GetExtension() const;
    /// Replaces or adds the extension, which is given with its period.
    void SetExtension(const unistring& extension);
    /// Inserts text before the extension.
    void AppendToName(const unistring& text);
    /// The levels of the directory part, outermost first.
    std::vector<unistring> GetFolders() const;

    /// Drops the file name and goes one folder up. The root is its own parent.
    void SetToParent();
    /// Drops the file name and enters a subfolder; `kParentFolder` goes up.
    void SetToChild(const unistring& child);
    /// Makes a relative path absolute against the folder of `base`, and resolves "." and "..". An absolute path stays
    /// as it is. Fails, changing nothing, when `base` is not absolute either.
    Error SetAbsoluteFrom(const UniversalPath& base);

    bool IsEmpty() const;
    bool IsAbsolute() const;
    bool IsNetwork() const;
    /// Whether the type is one of this machine's file system: not the network and not another platform's.
    bool IsLocal() const;
    /// False for an unset path, for one made from bytes that are not UTF-8, and for one that holds a null character or
    /// has a separator in its name. No file
    /// operation accepts such a path, so a name from outside cannot lead out of its folder.
    bool IsValid() const;
    /// Whether a file can have this name.
    static bool PlatformCheckName(const unistring& name);

    /// "type:folder/name", or "folder/name" without a type. Setting a text and getting it gives the same text.
    unistring GetUserEntryFormat() const;
    void SetUserEntryFormat(const unistring& text);
    /// The operating system's form, unquoted, whether or not the file exists. Empty unless valid and local.
    unistring GetCommandLineFormat() const;
    void SetCommandLineFormat(const unistring& text);
    /// `GetCommandLineFormat` in UTF-8, ready to be opened.
    std::string GetOSCommandLineFormat() const;
    std::string GetPosixPath() const { return GetOSCommandLineFormat(); }

    /// Whether a file or folder is there.
    bool Exists() const;
    /// Whether both paths lead to one file, through links too. A name without an extension is given the default one.
    bool SameFile(const UniversalPath& other, const unistring& defaultExtension = {}) const;
    /// Moves the file or folder into the folder of `destination`, under that path's name when it has one, and makes
    /// this the new path. Replaces nothing.
    Error MoveTo(const UniversalPath& destination);

    /// Compares the three texts exactly, and whether the path came from bytes that are not UTF-8.
    bool operator==(const UniversalPath& other) const;

private:
    unistring mType;
    unistring mDirectory;
    unistring mName;
    /// The bytes that FromPosixPath made the path of, where they are not UTF-8; else empty.
    std::string mBytesNotUTF8;
};

using UniversalPathList = std::vector<UniversalPath>;

}  // namespace Zelto
