/*
 * Holds the file-level side of packages: it composes the JSON information texts, writes them with
 * a byte order mark, archives a finished folder and recognises a file's encoding from its first
 * bytes. The content functions only build strings, which `CreateUTFFile` then puts on disk.
 * Archiving measures the folder for the task's progress before handing it to the archiver. The
 * per-user package folders are created when they are asked for.
 */
#include <algorithm>
#include <array>
#include <filesystem>

#include "basekit/core/QuadChar.h"
#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "basekit/io/FileCopies.h"
#include "basekit/thread/Task.h"
#include "datacore/store/FileFormat.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/addon/IXMLPackageLoader.h"
#include "engine/addon/PluginHelper.h"
#include "engine/addon/XarArchive.h"

namespace Zelto {

namespace {

// Four bytes is the length of the longest byte order mark in the table, so each comparison has
// enough bytes to work with.
constexpr size_t kShortestTestedFile = 4;

/// The bytes of the files in the folder and below it; what cannot be read counts for nothing.
/// The bytes of the files in the folder, a copy still being made counted whole.
int64_t FolderSize(const Directory& folder, const FileCopies* copies) {
    namespace fs = std::filesystem;
    std::error_code failure;
    int64_t size = 0;
    // The error-code forms keep a vanished or unreadable folder from throwing. The walk then ends
    // and the sum so far is returned, which is enough for a progress total.
    for (fs::recursive_directory_iterator entry(folder.GetPosixPath(), failure), end; !failure && entry != end;
         entry.increment(failure)) {
        std::error_code ignored;
        if (!entry->is_regular_file(ignored)) continue;
        // A copy in progress may be shorter on disk than it will be. With a source of 10 MB of
        // which 3 MB are written, it counts as 10 MB, so the progress total does not fall short.
        if (copies && copies->Find(UniversalPath::FromPosixPath(entry->path().string())) != FileCopies::kNotATarget) {
            size += copies->GetSourceSize();
        } else {
            size += static_cast<int64_t>(entry->file_size(ignored));
        }
    }
    return size;
}

struct ByteMark {
    // Marks that contain zero bytes need an explicit length. Built from the bare literal, the view
    // would stop at the first zero: the UTF-32 big-endian mark would be empty and match every
    // file.
    std::string_view bytes;
    IXMLPackageCreator::TextEncoding encoding;
};
// The UTF-32 little-endian mark begins with the UTF-16 one, so it is tested first.
constexpr ByteMark kByteMarks[] = {
    {"\xEF\xBB\xBF", IXMLPackageCreator::kEncodingUTF8},
    {std::string_view("\xFF\xFE\x00\x00", 4), IXMLPackageCreator::kEncodingUTF32LE},
    {"\xFF\xFE", IXMLPackageCreator::kEncodingUTF16LE},
    {"\xFE\xFF", IXMLPackageCreator::kEncodingUTF16BE},
    {std::string_view("\x00\x00\xFE\xFF", 4), IXMLPackageCreator::kEncodingUTF32BE},
};

/// A database file of ours: the storage's own header, and our application id where that header keeps it.
constexpr std::string_view kDatabaseHeader{"SQLite format 3\0", 16};
constexpr size_t kApplicationIdOffset = 68;
// The application id is four bytes long, so 68 + 4 = 72 bytes are needed. A shorter file is never
// taken for a database.
constexpr size_t kDatabaseTestSize = kApplicationIdOffset + 4;

bool IsDatabaseFile(std::string_view head) {
    if (head.size() < kDatabaseTestSize || head.substr(0, kDatabaseHeader.size()) != kDatabaseHeader) return false;
    uint32_t id = 0;
    // Puts the id together with the highest byte first, whatever the machine's own order: the
    // bytes 01 02 03 04 give 0x01020304. The cast to unsigned keeps a byte of 0x80 or more from
    // being sign-extended over the bits already gathered.
    for (size_t i = 0; i < 4; ++i) id = (id << 8) | static_cast<unsigned char>(head[kApplicationIdOffset + i]);
    return id == FileFormat::kApplicationID;
}

constexpr std::u16string_view kUserFolderPath[] = {u"Tessaform", u"Extensions"};
constexpr std::u16string_view kDynamicTemplatesFolder = u"DynamicTemplates";
constexpr std::u16string_view kAddonModulesFolder = u"AddonModules";

// Walks down from the user data folder one level at a time and creates what is missing. A failure
// to create is not reported, so the returned folder may not exist.
Directory UserPackageFolder(std::u16string_view last) {
    Directory folder = Directory::GetDirectory(DirectoryType::kUserData);
    for (std::u16string_view level : kUserFolderPath) folder = folder.GetChild(unistring(level));
    folder = folder.GetChild(unistring(last));
    (void)folder.CreateAll();
    return folder;
}

constexpr std::u16string_view kTab = u"\t";
constexpr std::u16string_view kLineEnd = u"\n";
constexpr std::string_view kUTF8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUTF16LEMark = "\xFF\xFE";

/// The text as the content of a JSON string.
unistring EscapedForJSON(const unistring& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text.view()) {
        switch (c) {
            case u'"': out += u"\\\""; break;
            case u'\\': out += u"\\\\"; break;
            case u'\n': out += u"\\n"; break;
            case u'\r': out += u"\\r"; break;
            case u'\t': out += u"\\t"; break;
            case u'\b': out += u"\\b"; break;
            case u'\f': out += u"\\f"; break;
            default:
                if (c < 0x20) {
                    static constexpr char16_t kHex[] = u"0123456789abcdef";
                    out += u"\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return unistring(std::move(out));
}

/// One member "key" : "value" on its own line, ended by a comma unless it is the last.
void AppendMember(std::u16string& out, std::u16string_view key, const unistring& value, bool comma) {
    out += kTab;
    out += u"\"";
    out += key;
    out += u"\" : \"";
    out += EscapedForJSON(value).view();
    out += comma ? u"\"," : u"\"";
    out += kLineEnd;
}

/// A member whose value is a list that is written as it stands.
void AppendList(std::u16string& out, std::u16string_view key, const unistring& list, bool comma) {
    out += kTab;
    out += u"\"";
    out += key;
    out += u"\" :";
    out += kLineEnd;
    out += u"\t\t[";
    out += kLineEnd;
    out += u"\t\t\t";
    out += list.view();
    out += kLineEnd;
    out += comma ? u"\t\t]," : u"\t\t]";
    out += kLineEnd;
}

}  // namespace

unistring IXMLPackageCreator::CreateInfoJSONContent(const InfoValues& values) {
    std::u16string out = u"{\n";
    AppendMember(out, kXMLPC_Property_GUID, values.guid, true);
    AppendList(out, kXMLPC_Property_Clients, values.clients, true);
    AppendMember(out, kXMLPC_Property_Attribution, values.attribution, true);
    AppendMember(out, kXMLPC_Property_URL, values.url, true);
    AppendMember(out, kXMLPC_Property_Icon_Color, values.iconColor, true);
    AppendMember(out, kXMLPC_Property_Version, values.version, true);
    // The last member takes no comma, since JSON forbids a trailing one. A member added after it
    // must move the `false` along.
    AppendMember(out, kXMLPC_Property_Creation_BuildID, values.creationBuildId, false);
    out += u"}\n";
    return unistring(std::move(out));
}

unistring IXMLPackageCreator::CreateLocalizedInfoJSONContent(const LocalizedInfoValues& values) {
    std::u16string out = u"{\n";
    AppendMember(out, kXMLPC_Property_Title, values.title, true);
    out += kLineEnd;
    AppendMember(out, kXMLPC_Property_Description, values.description, true);
    out += kLineEnd;
    AppendMember(out, kXMLPC_Property_Category, values.category, true);
    out += kLineEnd;
    AppendList(out, kXMLPC_Property_Features, values.features, true);
    out += kLineEnd;
    AppendList(out, kXMLPC_Property_Optimized, values.optimized, false);
    out += u"}\n";
    return unistring(std::move(out));
}

Error IXMLPackageCreator::CreateUTFFile(const UniversalPath& path, const unistring& text, bool utf8) {
    // An existing file is left untouched and counts as success, so packaging again into the same
    // folder keeps the information files already there.
    if (path.Exists()) return {};
    std::string bytes(utf8 ? kUTF8Mark : kUTF16LEMark);
    if (!text.empty()) {
        if (utf8) {
            bytes += text.ToUTF8();
        } else {
            for (char16_t unit : text.view()) {
                // Low byte first, to agree with the mark FF FE written above: U+20AC becomes AC
                // 20.
                bytes.push_back(static_cast<char>(unit & 0xFF));
                bytes.push_back(static_cast<char>(unit >> 8));
            }
        }
    }
    if (Error error = File::WriteAll(path, bytes)) return error;
    // An empty text still leaves a file that holds only the mark, but is reported as an error.
    return text.empty() ? Error(Error::kCommandInvalid) : Error();
}

Error IXMLPackageCreator::CompressFolderAsPackage(const UniversalPath& folder, const unistring& extension, Task* task,
                                                  const XarSameFiles* same) {
    // Accepts the folder in two forms. A path with an empty name already denotes a directory,
    // while otherwise the name is its last level and is joined on as a child.
    const Directory directory(folder.GetName().empty() ? folder : Directory(folder).GetChild(folder.GetName()));
    if (!folder.IsValid() || !directory.Exists() || extension.empty()) return Error::kAPIInvalidValue;
    // The archive lands beside the folder under the same name, so it is never inside the tree
    // being archived.
    UniversalPath archive = directory.GetParent().MakeUniversalPath(directory.GetChildName());
    archive.SetExtension(extension);
    if (task) task->Reset(0, FolderSize(directory, same ? same->copies : nullptr));
    if (Error error = PluginHelper::CreateXarFile(directory, archive, task, same)) return error;
    // Only add-on packages get this check. It looks at the folder, not at the archive, which has
    // already been written by then.
    if (extension.CaseInsensitiveEqual(QuadChar::kType_TFAOP.GetFileExtension()) &&
        !AddonXMLPackageLoader().PackageLooksValid(directory)) {
        return Error::kPackageExtractionFailed;
    }
    return {};
}

// Missing, unreadable and very short files all give `kEncodingUnknown`, as does plain text without
// a mark. Byte order marks are tried before the database header.
IXMLPackageCreator::TextEncoding IXMLPackageCreator::GetEncodingBasedOnBOM(const UniversalPath& path) {
    int64_t size = 0;
    if (!File::Exists(path) || File::GetFileSize(path, size) || size < static_cast<int64_t>(kShortestTestedFile)) {
        return kEncodingUnknown;
    }
    File file(path);
    if (file.Open(File::Permission::kRead)) return kEncodingUnknown;
    std::array<char, kDatabaseTestSize> buffer{};
    // Reads at most 72 bytes, and less for a smaller file, so that the view below covers only
    // bytes that came from the file and not the buffer's zero filling.
    size_t length = std::min<size_t>(buffer.size(), static_cast<size_t>(size));
    if (file.Read(buffer.data(), length, 0)) return kEncodingUnknown;
    const std::string_view head(buffer.data(), length);
    for (const ByteMark& mark : kByteMarks) {
        if (head.substr(0, mark.bytes.size()) == mark.bytes) return mark.encoding;
    }
    return IsDatabaseFile(head) ? kEncodingDatabaseFile : kEncodingUnknown;
}

Directory XMLPackage_GetDynamicTemplateUserOverrideLocation() { return UserPackageFolder(kDynamicTemplatesFolder); }

Directory XMLPackage_GetAddonUserOverrideLocation() { return UserPackageFolder(kAddonModulesFolder); }

}  // namespace Zelto
