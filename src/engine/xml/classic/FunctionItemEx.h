#pragma once

#include "datacore/calc/DBNameRemap.h"
#include "engine/xml/classic/ItemEx.h"

namespace Zelto {

class DBFunctionCatalog;
class DBValueListCatalog;

/// A custom function, or a folder marker among them.
class FunctionEx : public virtual CatalogMemberEx {
public:
    virtual TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const = 0;
    virtual uint64_t GetMemberFlags() const = 0;
    virtual int16_t GetArity() const = 0;
};

/// A custom function of a file. Functions named "-" and folder ends keep their names; the other functions' names are
/// recorded in the remap, renamed or not, for the bodies and formulas read later.
class DBFunctionEx : public DBCatalogMemberEx, public FunctionEx {
public:
    DBFunctionEx(DBFunctionCatalog& catalog, const HBSerialKey<5>& key);
    DBFunctionEx(DBFunctionCatalog& catalog, DBFunctionNameRemap* remap, ItemImportEventLogger* logger);

    DBError Create(const ItemEx& source) override;
    /// Takes the source's member flags and reads the full definition from what the source writes.
    DBError Read(const ItemEx& source) override;
    DBError Delete() override;
    bool IsUserVisible() const override { return (GetMemberFlags() & DBCatalogMember::kFolderEnd) == 0; }
    unistring GetName() const override;
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override;
    int16_t GetArity() const override;
    HBSerialKey<5> GetKey() const { return mKey; }
    uint64_t GetMemberFlags() const override;
    DBCatalog& GetParentCatalog() const override;

private:
    DBFunctionCatalog& mCatalog;
    DBFunctionNameRemap* mRemap = nullptr;
};

/// A "CustomFunction" element, or the "Group" element of a folder.
class XMLFunctionEx : public FunctionEx {
public:
    XMLFunctionEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element);
    XMLFunctionEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool);

    bool IsValid() const override { return mXML.IsBoundTo(sCustomFunctionElem); }
    DBError Read(const ItemEx& source) override;
    unistring GetName() const override { return mXML.GetAttribute(sNameAttr); }
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override {
        return mXML.Write(results, parent);
    }
    uint64_t GetMemberFlags() const override { return GetXMLItemMemberFlags(mXML); }
    /// "functionArity".
    int16_t GetArity() const override;
    TF_XML_Result* GetElement() const { return mXML.GetElement(); }
    const TF_XML_Result* GetDocumentElement() const override { return mXML.GetElement(); }

private:
    XMLItemBinding mXML;
};

/// A value list.
class ValueListEx : public virtual CatalogMemberEx {
public:
    virtual HBSerialKey<5> GetKey() const = 0;
    virtual TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const = 0;
};

/// A value list of a file.
class DBValueListEx : public DBCatalogMemberEx, public ValueListEx {
public:
    DBValueListEx(DBValueListCatalog& catalog, const HBSerialKey<5>& key);
    DBValueListEx(DBValueListCatalog& catalog, ItemImportEventLogger* logger);

    DBError Create(const ItemEx& source) override;
    DBError Read(const ItemEx& source) override;
    DBError Delete() override;
    unistring GetName() const override;
    HBSerialKey<5> GetKey() const override { return mKey; }
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override;
    DBCatalog& GetParentCatalog() const override;

private:
    DBValueListCatalog& mCatalog;
};

/// A "ValueList" element in full form.
class XMLValueListEx : public ValueListEx {
public:
    XMLValueListEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element);
    XMLValueListEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool);
    explicit XMLValueListEx(const RefCountedObjPtr<TF_XML_Results>& results);

    bool IsValid() const override { return mXML.IsBoundTo(sValueListElem); }
    DBError Read(const ItemEx& source) override;
    unistring GetName() const override { return mXML.GetAttribute(sNameAttr); }
    HBSerialKey<5> GetKey() const override { return mXML.GetKey(); }
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override {
        return mXML.Write(results, parent);
    }
    TF_XML_Result* GetElement() const { return mXML.GetElement(); }
    const TF_XML_Result* GetDocumentElement() const override { return mXML.GetElement(); }
    const RefCountedObjPtr<TF_XML_Results>& GetResults() const { return mXML.GetResults(); }

private:
    XMLItemBinding mXML;
};

}  // namespace Zelto
