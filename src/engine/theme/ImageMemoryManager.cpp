#include "engine/theme/ImageMemoryManager.h"

#include <string>

#include "basekit/crypto/ConversionUtils.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/library/DBBinaryData.h"

namespace Zelto {

Error ImageMemoryManager::GetKey(const UniversalPath& file, HBSerialKey<>& key) {
    DBBinaryData picture;
    if (Error error = picture.LoadImageFromFile(file)) return error;

    unistring name = file.GetName();
    name.ReplaceAll(u';', u'_');
    UniversalPath named = file;
    named.SetName(name);
    if (Error error = picture.GenerateFNAM(named, UniversalPath::kType_Image)) return error;
    return Store(picture, key);
}

Error ImageMemoryManager::GetKey(BlobProxy bytes, QuadChar type, const UniversalPath& path, HBSerialKey<>& key) {
    DBBinaryData picture;
    if (Error error = picture.LoadImageFromMemory(bytes, type, path)) return error;
    return Store(picture, key);
}

Error ImageMemoryManager::GetKey(std::string_view base64, std::string_view extension, const UniversalPath& path,
                                 HBSerialKey<>& key) {
    std::string bytes;
    if (!ConversionUtils::ConvertFromBase64(base64, bytes)) return Error::kWrongFileType;
    const unistring withoutSuffix(extension.substr(0, extension.find('+')));
    return GetKey(bytes, QuadChar::GetTypeFromFileExtension(withoutSuffix), path, key);
}

void ImageMemoryManager::IncrementKey(const HBSerialKey<>& key) { IncrementKey(mReferences.get(), key); }

void ImageMemoryManager::IncrementKey(ReferenceMap* references, const HBSerialKey<>& key) {
    if (references) ++(*references)[key];
}

Error ImageMemoryManager::Store(DBBinaryData& picture, HBSerialKey<>& key) {
    if (Error error = picture.Save(mFile)) return error;
    key = picture.GetLibraryKey();
    IncrementKey(key);
    return {};
}

}  // namespace Zelto
