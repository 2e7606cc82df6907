#pragma once

#include <memory>

#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/interfaces/ExtendedData.h"
#include "engine/layout/objects/interfaces/LayoutObjectExtendedAttrs.h"

namespace Zelto {

class DBFieldSpec;
class TFTextSymbolScanner;

/// A block of styled text, which may hold merge fields, variables and layout calculations.
class TextLayoutObject : public LayoutObject,
                         public IQuickFind,
                         public LayoutObjectExtendedAttrs,
                         public ITextFlags,
                         public ExtendedData {
public:
    /// The merge fields of a text in text order, repeated ones included.
    class FieldSpecIterator {
    public:
        explicit FieldSpecIterator(const TextLayoutObject& object);
        ~FieldSpecIterator();
        bool GetNextField(DBFieldSpec& field);

    private:
        const TextLayoutObject& mObject;
        std::unique_ptr<DBData> mText;
        std::unique_ptr<TFTextSymbolScanner> mScanner;
    };

    TextLayoutObject();

    LayoutObjectType GetType() const override { return LayoutObjectType::kText; }
    unistring GetTypeName() const override;
    unistring GetObjectDisplayName() const override;
    std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;
    bool Validate() const override;
    bool LetGoForRelease() override;
    std::string DebugStrDetailed() const override;

    /// Also stores the text's layout calculations, and tells the store's observers.
    void SaveData(const DBData& data) override;

    bool IsAllowedForQuickFind() const override;
    bool IsFastForQuickFind() const override;
    bool IsEnabledForQuickFind() const override;
    void EnableQuickFind(bool enable) override;
    void ResetQuickFindToDefault() override;

    /// Moves `rect` in to where the text lies, or out from there. `insets` gets the width of the border as its origin
    /// and that of the shadow as its size.
    static void CalcTextFrame(const ObjectStyle& style, const TLayoutObjectAttrs& attrs, bool inward, CoordRect& rect,
                              CoordRect* insets = nullptr);

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    Unknowns mUnknownFields;
};

}  // namespace Zelto
