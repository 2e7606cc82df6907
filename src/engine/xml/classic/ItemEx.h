#pragma once

#include <functional>
#include <memory>

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/resource/DBResource.h"
#include "datacore/store/DBError.h"
#include "datacore/store/Keys.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/classic/Vocabulary.h"

// The items with which schema members travel between a file and a classic document. Each kind has a file-side item,
// for a member of a file's catalog, and an XML-side item, for an element of a document; an item is always filled from
// an item of its own kind. Exporting reads an XML-side item from a file-side one. Importing runs two passes over the
// pairs, which the host drives: `Create` on every file-side item (an empty member under a unique name, with renames
// logged and recorded in the remaps), then `Read` on every one (the full definition, whose references the remaps
// resolve). `Delete` takes back what an import made. The host chooses the order of the kinds and supplies the
// subclasses of the classes whose names end in "Base".

namespace Zelto {

class DBCatalog;
class ItemImportEventLogger;
class M_DBNameList;

/// Any item.
class ItemEx {
public:
    virtual ~ItemEx() = default;

    /// XML-side items: whether bound to an element of their kind's name.
    virtual bool IsValid() const { return true; }
    /// Fills this item from `source`. A source of another kind changes nothing and is no error.
    virtual DBError Read(const ItemEx& source) = 0;
    /// File-side items delete their member; XML-side ones do nothing.
    virtual DBError Delete() { return {}; }
    /// False for folder end markers.
    virtual bool IsUserVisible() const { return true; }
    /// XML-side items: the element of the document that they stand for; null for file-side ones. A read of a copy of
    /// it gives the element the copy's marks of what was read (`TF_XML_Results::TakeReadMarks`).
    virtual const TF_XML_Result* GetDocumentElement() const { return nullptr; }
};

/// An item that stands for a member of a catalog.
class CatalogMemberEx : public ItemEx {
public:
    /// File side: adds an empty member named after `source`. A source of another kind changes nothing.
    virtual DBError Create(const ItemEx&) { return {}; }
    /// File side: the member's name. XML side: the element's "name"; empty without one.
    virtual unistring GetName() const = 0;
};

/// What the file-side items share: the key of their member (KUnknown until one is created) and the log of an import.
class DBCatalogMemberEx : public virtual CatalogMemberEx {
public:
    /// For an export or a delete.
    explicit DBCatalogMemberEx(const HBSerialKey<5>& key) : mKey(key) {}
    /// For an import.
    explicit DBCatalogMemberEx(ItemImportEventLogger* logger) : mLogger(logger) {}

    virtual DBCatalog& GetParentCatalog() const = 0;
    const HBSerialKey<5>& GetStoredKey() const { return mKey; }

    // These pass on to the log when there is one.
    void SetLogItemName(const unistring& name, bool push) const;
    void PopLogItemName() const;
    void LogItemImportedAs(ResourceId message, const unistring& sourceName, const unistring& finalName) const;
    void LogError(const DBError& error, const unistring& param) const;

    /// Changes `name` until neither list has it, except for the members of the two keys.
    static void MakeUniqueName(unistring& name, const M_DBNameList* names, const HBAbstractKey& key,
                               const M_DBNameList* moreNames, const HBAbstractKey& moreKey);
    /// A new handle on the stored key, owned by the caller; null when the catalog makes none.
    std::unique_ptr<DBCatalogMember> GetCatalogMember() const;
    /// Deletes the member and commits that, logging each failure under the member's name. No error when it is gone.
    DBError Delete(DBCatalogMember& member) const;
    using CatalogMemberEx::Delete;

protected:
    /// The log of the import; null without one.
    ItemImportEventLogger* GetLogger() const { return mLogger; }
    /// Writes the source under the snippet root of a new tree, reads the open member's definition from the element,
    /// and commits it; see the Read of each kind. `designReport` lets calculations be read back unparsed.
    using SourceWriter = std::function<TF_XML_Result*(RefCountedObjPtr<TF_XML_Results>&, TF_XML_Result* root)>;
    using DefinitionReader = std::function<DBError(RefCountedObjPtr<TF_XML_Results>&, const TF_XML_Result*)>;
    /// What the read took of the copy of an XML-side source, it took of the source's element.
    DBError ReadDefinition(DBCatalogMember& member, const ItemEx& source, uint32_t outputFlags, bool designReport,
                           const SourceWriter& write, const DefinitionReader& read,
                           const std::function<void()>& whileOpen = {}) const;
    /// Sets a name that `SetName` may refuse: logged with the name, and `name` becomes the member's own. An empty
    /// name is logged with the element of `source`, naming an attribute that nothing has read of it, as a misspelt
    /// "name" would be.
    DBError SetMemberName(DBCatalogMember& member, unistring& name,
                          const std::function<DBError(const unistring&)>& setName,
                          const ItemEx* source = nullptr) const;
    /// Commits; a failure is logged and aborts the member.
    DBError CommitMember(DBCatalogMember& member) const;

    HBSerialKey<5> mKey = KUnknown;
    ItemImportEventLogger* mLogger = nullptr;
};

/// The free form of MakeUniqueName.
void DBCatalogMemberExMakeUniqueName(unistring& name, const M_DBNameList* names, const HBAbstractKey& key,
                                     const M_DBNameList* moreNames, const HBAbstractKey& moreKey);

/// An item that stands for one step of a script.
class ScriptStepEx : public ItemEx {
public:
    /// Writes the step's element under `parent` and returns it.
    virtual TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const = 0;
};

/// What every XML-side item holds: its tree, the parent it writes under and its own element. Made from an element,
/// it is bound to it; made from a parent, or from nothing, it is bound once a Read has written its element.
class XMLItemBinding {
public:
    XMLItemBinding(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* element)
        : mResults(results), mParent(element ? element->parent : nullptr), mElement(element) {}
    XMLItemBinding(const RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent, bool)
        : mResults(results), mParent(parent) {}
    explicit XMLItemBinding(const RefCountedObjPtr<TF_XML_Results>& results) : mResults(results) {}

    const RefCountedObjPtr<TF_XML_Results>& GetResults() const { return mResults; }
    TF_XML_Result* GetParent() const { return mParent; }
    TF_XML_Result* GetElement() const { return mElement; }

    /// Whether the element has that name.
    bool IsBoundTo(std::u16string_view name) const { return mElement && mElement->name == name; }
    /// The attribute's value; empty when it is missing.
    unistring GetAttribute(std::u16string_view name) const;
    /// Writes `source` under the parent and binds this item to what it wrote.
    template <class Source>
    DBError ReadFrom(const Source& source) {
        mElement = source.Write(mResults, mParent);
        return {};
    }
    /// Binds the item to an element that it wrote itself.
    void Bind(TF_XML_Result* element) { mElement = element; }
    /// Copies the element under `parent` in `results`, as its first child.
    TF_XML_Result* Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const;
    /// The "id" attribute as a serial key, read once.
    const HBSerialKey<5>& GetKey() const;
    const HBSerialKey<5>& GetCachedKey() const { return mKey; }
    /// A missing parent becomes the snippet root, which is made on an empty tree.
    void UseSnippetRootAsParent();

private:
    RefCountedObjPtr<TF_XML_Results> mResults;
    TF_XML_Result* mParent = nullptr;
    TF_XML_Result* mElement = nullptr;
    mutable HBSerialKey<5> mKey = KNull;
};

/// The member flags of a function or script element: a "Group" begins a folder (collapsed with "groupCollapsed"),
/// "groupEnd" ends one, and "includeInMenu" other than "True" keeps it out of the menu.
uint64_t GetXMLItemMemberFlags(const XMLItemBinding& item);

}  // namespace Zelto
