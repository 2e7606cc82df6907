/*
 * Declares the picture object, which joins the layout tree's interface with those for extended
 * data and picture format. The key, format and colour are stored and copied with the object, and
 * the key decides where LoadData looks for the picture.
 */
#pragma once

#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/interfaces/ExtendedData.h"

namespace Zelto {

/// A picture: a counted reference into the file's library, or a value of the object's own.
class GraphicLayoutObject : public LayoutObject,
                            public ExtendedData,
                            public IPictFormat,
                            public IIconEmbededLayoutObject {
public:
    GraphicLayoutObject();

    LayoutObjectType GetType() const override { return LayoutObjectType::kGraphic; }
    unistring GetTypeName() const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;
    bool Validate() const override;
    LayoutObject* Clone(LayoutObjectStore* destination) const override;
    void PrepareForDelete() override;

    void LoadData(DBData& data) const override;
    /// Binary data goes to the library; when that fails, nothing changes.
    void SaveData(const DBData& data) override;
    const HBAbstractKey& GetLibraryKey() const override { return mLibraryKey; }
    // Replaces the key and nothing else: no reference is acquired or released, so a caller has to
    // keep the library's counts right.
    void SetLibraryKey(const HBAbstractKey& key) override { mLibraryKey = key; }
    uint16_t GetPictFormat() const override { return mPictFormat; }
    void SetPictFormat(uint16_t format) override { mPictFormat = format; }
    int32_t GetMixColor() const { return mMixColor; }
    void SetMixColor(int32_t color) { mMixColor = color; }

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    // Also remains in force when a stored object carries no format.
    static constexpr uint16_t kDefaultPictFormat = 3;

    HBAbstractKey mLibraryKey;
    uint16_t mPictFormat = kDefaultPictFormat;
    int32_t mMixColor = 0;
    // Handed to the release in PrepareForDelete, so that a repeated call does not give back the
    // reference twice.
    bool mReleaseRecorded = false;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
