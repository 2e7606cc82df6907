/*
 * Implements a picture object whose content is either an entry in the file's library, named by a
 * key, or a value kept through ExtendedData. LoadData and SaveData choose between the two. Since
 * library entries are counted, a clone acquires one more reference, deletion releases it once, and
 * storing a new picture hands both the old and the new key to the layout's deferred bin.
 */
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"

#include "datacore/calc/DBData.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/PictureReferences.h"
#include "strings/style.h"

namespace Zelto {

GraphicLayoutObject::GraphicLayoutObject() : ExtendedData(static_cast<LayoutObject&>(*this)) {}

unistring GraphicLayoutObject::GetTypeName() const { return Localized(StringId::kStyledPicture); }

std::unique_ptr<LayoutObject> GraphicLayoutObject::Create() const { return std::make_unique<GraphicLayoutObject>(); }

bool GraphicLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!LayoutObject::Serialize(message)) return false;
    TFLayoutPB::GraphicLayoutObject& stored = *message.mutable_graphicobj();
    // A null key is left out, so that a reader keeps the key it starts with.
    if (mLibraryKey != KNull) stored.set_librarykey(mLibraryKey.GetSerialKeyValue());
    stored.set_pictformat(mPictFormat);
    stored.set_mixcolor(mMixColor);
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool GraphicLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!LayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::GraphicLayoutObject& stored = message.graphicobj();
    if (stored.has_librarykey()) mLibraryKey.SetSerialKeyValue(stored.librarykey());
    if (stored.has_pictformat()) mPictFormat = static_cast<uint16_t>(stored.pictformat());
    if (stored.has_mixcolor()) mMixColor = stored.mixcolor();
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void GraphicLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    LayoutObject::CopyImpl(source, context);
    const auto* original = source.As<GraphicLayoutObject>();
    if (!original) return;
    mLibraryKey = original->mLibraryKey;
    mPictFormat = original->mPictFormat;
    mMixColor = original->mMixColor;
    mReleaseRecorded = original->mReleaseRecorded;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

bool GraphicLayoutObject::Validate() const { return mLibraryKey.empty() || mLibraryKey.IsValidSerialKey(); }

LayoutObject* GraphicLayoutObject::Clone(LayoutObjectStore* destination) const {
    // The clone will hold the same key, so the count is raised in the layout of the destination,
    // which may differ from this one.
    AcquirePicture(GetCountingLayout(destination), mLibraryKey);
    return LayoutObject::Clone(destination);
}

void GraphicLayoutObject::PrepareForDelete() {
    ReleasePictureOnce(GetLayoutObjectStore(), mLibraryKey, mReleaseRecorded);
}

void GraphicLayoutObject::LoadData(DBData& data) const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    // Without a store there is no file to read from, and without a key no library entry.
    if (!store || mLibraryKey == KNull) return ExtendedData::LoadData(data);
    data.Clear();
    // Reset returns an error, so the picture is handed over on success alone. A failed read leaves
    // the value empty, as it was cleared before.
    if (DBBinaryData picture; !picture.Reset(store->GetFileUser(), KUnknown, mLibraryKey)) data.SetBinaryData(picture);
}

void GraphicLayoutObject::SaveData(const DBData& data) {
    if (!data.HasBinaryData()) return ExtendedData::SaveData(data);
    const LayoutObjectStore* store = GetLayoutObjectStore();
    DBBinaryData picture = data.GetBinaryData();
    if (!store || picture.Save(store->GetFileUser())) return;

    // Saving has counted the new reference.
    if (TFLayout* layout = GetCountingLayout(store)) {
        // Has to come before the member takes the new key, because the old one is still read from
        // it here.
        layout->PutInDeferredBin(mLibraryKey, false);
        layout->PutInDeferredBin(picture.GetLibraryKey(), true);
    }
    mLibraryKey = picture.GetLibraryKey();
}

}  // namespace Zelto
