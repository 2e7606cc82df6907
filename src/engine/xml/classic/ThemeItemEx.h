#pragma once

#include "engine/xml/classic/ItemEx.h"

namespace Zelto {

class TFThemeCatalog;

/// A theme. On import a theme either replaces an existing one, whose key it carries, or is added beside the others.
class ThemeEx : public virtual CatalogMemberEx {
public:
    virtual HBSerialKey<5> GetKey() const = 0;
    /// The theme that this one replaces.
    virtual HBSerialKey<5> GetReplaceKey() const = 0;
    virtual TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const = 0;
    virtual bool ShouldReplace() const = 0;
    /// Whether an added theme is kept as a custom theme of its own.
    virtual bool ShouldKeep() const = 0;
    /// Told when the import gave it another display name.
    virtual void SetRenamed(bool renamed) const = 0;
    virtual unistring GetDisplayName() const = 0;
    /// Whether a read leaves the names and the group of the theme it writes into.
    virtual bool IgnoreThemeAttributes() const = 0;
};

/// A theme of a file.
class DBThemeEx : public DBCatalogMemberEx, public ThemeEx {
public:
    enum ImportOperation : uint32_t { kNone = 0, kReplace = 1, kKeep = 2 };

    DBThemeEx(TFThemeCatalog& catalog, const HBSerialKey<5>& key, ImportOperation operation);
    DBThemeEx(TFThemeCatalog& catalog, ItemImportEventLogger* logger);

    /// A source that replaces makes nothing, and this item takes its replace key. Otherwise a theme is added (a
    /// custom one when the source keeps) under a display name that no theme of the catalog has.
    DBError Create(const ItemEx& source) override;
    /// Writes what the source writes into the theme.
    DBError Read(const ItemEx& source) override;
    DBError Delete() override;
    unistring GetName() const override;
    unistring GetDisplayName() const override;
    HBSerialKey<5> GetKey() const override { return mKey; }
    HBSerialKey<5> GetReplaceKey() const override { return mReplaceKey; }
    /// The host sets it for an item made to replace.
    void SetReplaceKey(const HBSerialKey<5>& key) { mReplaceKey = key; }
    bool ShouldReplace() const override { return mOperation == kReplace; }
    bool ShouldKeep() const override { return mOperation == kKeep; }
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override;
    void SetRenamed(bool renamed) const override { mRenamed = renamed; }
    bool IgnoreThemeAttributes() const override { return false; }
    DBCatalog& GetParentCatalog() const override;

private:
    TFThemeCatalog& mCatalog;
    uint32_t mOperation = kNone;
    mutable bool mRenamed = false;
    HBSerialKey<5> mReplaceKey = KNull;
};

/// A "Theme" element. It always keeps its theme and never replaces one.
class XMLThemeEx : public ThemeEx {
public:
    XMLThemeEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element);
    XMLThemeEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool);
    explicit XMLThemeEx(const RefCountedObjPtr<TF_XML_Results>& results);

    bool IsValid() const override { return mXML.IsBoundTo(kTFXML_Theme); }
    DBError Read(const ItemEx& source) override;
    unistring GetName() const override { return mXML.GetAttribute(kTFXML_Name); }
    unistring GetDisplayName() const override { return mXML.GetAttribute(kTFXML_Name); }
    HBSerialKey<5> GetKey() const override { return mXML.GetKey(); }
    /// The key once GetKey has read it; KNull before.
    HBSerialKey<5> GetReplaceKey() const override { return mXML.GetCachedKey(); }
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override {
        return mXML.Write(results, parent);
    }
    bool ShouldReplace() const override { return false; }
    bool ShouldKeep() const override { return true; }
    void SetRenamed(bool) const override {}
    bool IgnoreThemeAttributes() const override { return true; }
    TF_XML_Result* GetElement() const { return mXML.GetElement(); }
    const TF_XML_Result* GetDocumentElement() const override { return mXML.GetElement(); }

private:
    XMLItemBinding mXML;
};

}  // namespace Zelto
