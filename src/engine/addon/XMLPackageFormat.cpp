#include <algorithm>
#include <array>

#include "basekit/io/Directory.h"
#include "basekit/io/File.h"
#include "datacore/store/FileFormat.h"
#include "engine/addon/IXMLPackageCreator.h"

namespace Zelto {

namespace {

constexpr size_t kShortestTestedFile = 4;

struct ByteMark {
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
constexpr size_t kDatabaseTestSize = kApplicationIdOffset + 4;

bool IsDatabaseFile(std::string_view head) {
    if (head.size() < kDatabaseTestSize || head.substr(0, kDatabaseHeader.size()) != kDatabaseHeader) return false;
    uint32_t id = 0;
    for (size_t i = 0; i < 4; ++i) id = (id << 8) | static_cast<unsigned char>(head[kApplicationIdOffset + i]);
    return id == FileFormat::kApplicationID;
}

constexpr std::u16string_view kUserFolderPath[] = {u"Tessaform", u"Extensions"};
constexpr std::u16string_view kDynamicTemplatesFolder = u"DynamicTemplates";
constexpr std::u16string_view kAddonModulesFolder = u"AddonModules";

Directory UserPackageFolder(std::u16string_view last) {
    Directory folder = Directory::GetDirectory(DirectoryType::kUserData);
    for (std::u16string_view level : kUserFolderPath) folder = folder.GetChild(unistring(level));
    folder = folder.GetChild(unistring(last));
    (void)folder.CreateAll();
    return folder;
}

}  // namespace

IXMLPackageCreator::TextEncoding IXMLPackageCreator::GetEncodingBasedOnBOM(const UniversalPath& path) {
    int64_t size = 0;
    if (!File::Exists(path) || File::GetFileSize(path, size) || size < static_cast<int64_t>(kShortestTestedFile)) {
        return kEncodingUnknown;
    }
    File file(path);
    if (file.Open(File::Permission::kRead)) return kEncodingUnknown;
    std::array<char, kDatabaseTestSize> buffer{};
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
