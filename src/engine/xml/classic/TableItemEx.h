#pragma once

#include <map>

#include "datacore/calc/DBNameRemap.h"
#include "datacore/schema/DBFieldDefinition.h"
#include "engine/xml/classic/ItemEx.h"

namespace Zelto {

class DBFieldCatalog;
class DBFileUser;
class DBTableCatalog;

/// The names that imported tables got, by their names in the source. The first rename of a name stays.
class TFTableNameRemap : public DBTableFieldNameRemap {
public:
    void RemapTableName(unistring& name) const override;
    /// Calls of the functions of the same import follow their renames too; null for none.
    void SetFunctionRemap(const DBFunctionNameRemap* functions) { mFunctions = functions; }
    const DBFunctionNameRemap* GetFunctionRemap() const override { return mFunctions; }
    void RemapFieldName(const HBSerialKey<5>&, unistring&) const override {}
    /// False, changing nothing, when the name has an entry already.
    bool Add(const unistring& sourceName, const unistring& finalName) {
        return mNames.emplace(sourceName, finalName).second;
    }
    const std::map<unistring, unistring>& GetNames() const { return mNames; }

private:
    std::map<unistring, unistring> mNames;
    const DBFunctionNameRemap* mFunctions = nullptr;
};

/// The names that fields imported into one base table got. A field name is renamed when it is seen through an
/// occurrence of that table in this file, or through no occurrence. The host sets the table and the file.
class TFFieldNameRemap : public DBTableFieldNameRemap {
public:
    TFFieldNameRemap(const DBFileUser& file, const HBSerialKey<5>& table) : mFile(&file), mTable(table) {}

    void RemapTableName(unistring&) const override {}
    void RemapFieldName(const HBSerialKey<5>& tableOccurrence, unistring& name) const override;
    void SetFunctionRemap(const DBFunctionNameRemap* functions) { mFunctions = functions; }
    const DBFunctionNameRemap* GetFunctionRemap() const override { return mFunctions; }
    bool Add(const unistring& sourceName, const unistring& finalName) {
        return mNames.emplace(sourceName, finalName).second;
    }
    const std::map<unistring, unistring>& GetNames() const { return mNames; }

private:
    std::map<unistring, unistring> mNames;
    const DBFileUser* mFile;
    HBSerialKey<5> mTable;
    const DBFunctionNameRemap* mFunctions = nullptr;
};

/// A base table.
class TableEx : public virtual CatalogMemberEx {
public:
    /// XML side: the tree and the element; null on the file side.
    virtual const RefCountedObjPtr<TF_XML_Results>* GetXMLResults() const = 0;
    virtual TF_XML_Result* GetItemNode() const = 0;
    virtual unistring GetDescription() const = 0;
};

/// A base table of a file. The host's subclass supplies its content, which is normally its fields, carried by
/// DBFieldEx and XMLFieldEx items.
class DBTableExBase : public DBCatalogMemberEx, public TableEx {
public:
    DBTableExBase(DBTableCatalog& catalog, const HBSerialKey<5>& key);
    /// For an import: renames are recorded in `remap`, which may be null.
    DBTableExBase(DBTableCatalog& catalog, TFTableNameRemap* remap, ItemImportEventLogger* logger);

    /// Adds an empty table under a name that no table and no occurrence has, logs a rename, calls CreateTableContent
    /// and commits. The host makes the table's first occurrence, which its fields need as their context.
    DBError Create(const ItemEx& source) override;
    /// Takes the source's UUID and calls ReadTableContent; the table is neither opened nor committed.
    DBError Read(const ItemEx& source) override;
    /// Deletes the table's first occurrence, then the table.
    DBError Delete() override;
    unistring GetName() const override;
    unistring GetDescription() const override;
    DBCatalog& GetParentCatalog() const override;
    const RefCountedObjPtr<TF_XML_Results>* GetXMLResults() const override { return nullptr; }
    TF_XML_Result* GetItemNode() const override { return nullptr; }

protected:
    /// The host: create the content of the new, still uncommitted table from `source` (its fields' Create pass).
    /// An error is returned from Create after the table is committed.
    virtual DBError CreateTableContent(const TableEx& source) = 0;
    /// The host: read the content's definitions from `source` (its fields' Read pass); the error is Read's.
    virtual DBError ReadTableContent(const TableEx& source) = 0;

    DBTableCatalog& mCatalog;
    TFTableNameRemap* mRemap = nullptr;
};

/// A "BaseTable" element. Tables keep a missing parent: their element then is a new top-level node.
class XMLTableExBase : public TableEx {
public:
    XMLTableExBase(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element) : mXML(results, element) {}
    XMLTableExBase(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool)
        : mXML(results, parent, true) {}
    explicit XMLTableExBase(const RefCountedObjPtr<TF_XML_Results>& results) : mXML(results) {}

    bool IsValid() const override;
    /// Writes a "BaseTable" element with the source's name and comment (and a file-side source's UUID), then calls
    /// WriteTableContent. Always no error; the item stays unbound.
    DBError Read(const ItemEx& source) override;
    unistring GetName() const override;
    unistring GetDescription() const override;
    const RefCountedObjPtr<TF_XML_Results>* GetXMLResults() const override { return &mXML.GetResults(); }
    TF_XML_Result* GetItemNode() const override { return mXML.GetElement(); }
    const TF_XML_Result* GetDocumentElement() const override { return mXML.GetElement(); }

protected:
    /// The host: write the source's content (its fields) under the table's element. What it returns is dropped.
    virtual DBError WriteTableContent(TF_XML_Result* tableElement, const TableEx& source) = 0;

    XMLItemBinding mXML;
};

/// A field.
class FieldEx : public virtual CatalogMemberEx {
public:
    virtual HBSerialKey<5> GetKey() const = 0;
    virtual DBFieldDefinition::FieldType GetFieldType() const = 0;
    virtual bool IsGlobal() const = 0;
    virtual TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const = 0;
};

/// A field of a file. The remap's kind tells how Create goes: a TFTableNameRemap means that the field comes with its
/// table and keeps its key where it can; a TFFieldNameRemap means that it joins an existing table and its rename is
/// recorded there.
class DBFieldEx : public DBCatalogMemberEx, public FieldEx {
public:
    DBFieldEx(DBFieldCatalog& catalog, const HBSerialKey<5>& key);
    DBFieldEx(DBFieldCatalog& catalog, DBTableFieldNameRemap* remap, ItemImportEventLogger* logger);

    /// Adds a global or non-global number field under a unique name; kWrongFieldType for a table that takes only
    /// calculated and summary fields.
    DBError Create(const ItemEx& source) override;
    /// Reads the full definition from what the source writes.
    DBError Read(const ItemEx& source) override;
    DBError Delete() override;
    unistring GetName() const override;
    HBSerialKey<5> GetKey() const override { return mKey; }
    DBFieldDefinition::FieldType GetFieldType() const override;
    bool IsGlobal() const override;
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override;
    DBCatalog& GetParentCatalog() const override;

private:
    DBFieldCatalog& mCatalog;
    DBTableFieldNameRemap* mRemap = nullptr;
};

/// A "Field" element in full form.
class XMLFieldEx : public FieldEx {
public:
    XMLFieldEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element);
    XMLFieldEx(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool);
    explicit XMLFieldEx(const RefCountedObjPtr<TF_XML_Results>& results);

    bool IsValid() const override;
    DBError Read(const ItemEx& source) override;
    unistring GetName() const override { return mXML.GetAttribute(sNameAttr); }
    HBSerialKey<5> GetKey() const override { return mXML.GetKey(); }
    DBFieldDefinition::FieldType GetFieldType() const override;
    /// Whether its "Storage" child has "global" exactly "True".
    bool IsGlobal() const override;
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const override {
        return mXML.Write(results, parent);
    }
    TF_XML_Result* GetElement() const { return mXML.GetElement(); }
    const TF_XML_Result* GetDocumentElement() const override { return mXML.GetElement(); }

private:
    XMLItemBinding mXML;
};

}  // namespace Zelto
