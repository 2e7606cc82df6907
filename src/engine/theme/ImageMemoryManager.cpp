/*
 * Counts the pictures used by a list of styles and passes the changes on to the library as
 * differences. CreateReferenceMap does the counting, and mReferences holds what the library has
 * been told so far. An edit runs from TakeSnapshot through any number of GetKey calls and
 * RetainForCommit to PostProcessForCommit, which leaves the snapshot equal to the styles it was
 * given.
 */
#include "engine/theme/ImageMemoryManager.h"

#include <string>

#include "basekit/crypto/ConversionUtils.h"
#include "basekit/io/UniversalPath.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/library/DBLibraryRecoverer.h"
#include "engine/style/store/IStyle.h"
#include "engine/style/values/background/Image.h"

namespace Zelto {
namespace {

using ReferenceMap = ImageMemoryManager::ReferenceMap;

// Adds one use for each image that ProcessImages hands it. The map belongs to the caller and must
// outlive the functor.
class MemoryManagerFunctor final : public TFStyle::Image::ImageFunctor {
public:
    explicit MemoryManagerFunctor(ReferenceMap& references) : mReferences(references) {}

    void operator()(const TFStyle::Image& image) override {
        ImageMemoryManager::IncrementKey(&mReferences, image.libraryKey);
    }

private:
    ReferenceMap& mReferences;
};

}  // namespace

ReferenceMap ImageMemoryManager::CreateReferenceMap(const StyleList& styles) {
    ReferenceMap references;
    MemoryManagerFunctor count(references);
    for (const IStyle* style : styles) {
        // Null entries in the list are skipped.
        if (style) TFStyle::Image::ProcessImages(*style, count);
    }
    return references;
}

void ImageMemoryManager::TakeSnapshot(const StyleList& styles) {
    mReferences = std::make_unique<ReferenceMap>(CreateReferenceMap(styles));
}

void ImageMemoryManager::RetainForCommit(const StyleList& styles) {
    if (!mReferences) return;
    for (const auto& [key, uses] : CreateReferenceMap(styles)) {
        std::uint32_t& held = (*mReferences)[key];
        // Only increases are handled here. With 1 held and 3 used, 2 are added and 3 are then
        // held, so PostProcessForCommit finds no difference. If the styles go back to 1 use, it
        // takes the 2 away again.
        if (uses <= held) continue;
        DBLibrary::AdjustReferenceCount(mFile, KUnknown, key, uses - held);
        held = uses;
    }
}

void ImageMemoryManager::PostProcessForCommit(const StyleList& styles) {
    if (!mReferences) return;
    ReferenceMap used = CreateReferenceMap(styles);
    std::map<HBSerialKey<>, std::int64_t> differences(used.begin(), used.end());
    // A picture found only in the snapshot starts at 0 here and goes negative: held 2 and no
    // longer used gives -2. The signed 64-bit type leaves room for that.
    for (const auto& [key, held] : *mReferences) differences[key] -= held;
    for (const auto& [key, difference] : differences) {
        if (difference != 0) DBLibrary::AdjustReferenceCount(mFile, KUnknown, key, difference);
    }
    *mReferences = std::move(used);
}

void ImageMemoryManager::PostProcessForDelete(const StyleList& styles) {
    for (const auto& [key, uses] : CreateReferenceMap(styles)) {
        // Widened before the minus sign, since negating the unsigned 32-bit count would wrap to a
        // large positive number.
        DBLibrary::AdjustReferenceCount(mFile, KUnknown, key, -std::int64_t{uses});
    }
    mReferences.reset();
}

void ImageMemoryManager::Recover(RecoverInfo& info) const {
    if (!mReferences || !info.libraryRecoverer) return;
    for (const auto& [key, uses] : *mReferences) info.libraryRecoverer->AddReference(key, uses);
}

Error ImageMemoryManager::GetKey(const UniversalPath& file, HBSerialKey<>& key) {
    DBBinaryData picture;
    if (Error error = picture.LoadImageFromFile(file)) return error;

    unistring name = file.GetName();
    name.ReplaceAll(u';', u'_');
    // The picture is loaded under its real name above; only this copy of the path takes the
    // changed one.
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
    // "svg+xml" becomes "svg". Without a plus sign, find answers npos and the whole extension is
    // kept.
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
    // Counted only after a successful save, so that the snapshot never claims a reference that the
    // library lacks.
    IncrementKey(key);
    return {};
}

}  // namespace Zelto
