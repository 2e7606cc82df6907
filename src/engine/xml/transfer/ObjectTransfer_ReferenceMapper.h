#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"

namespace Zelto {

class DBCatalog;
class ObjectTransferCatalogBase;
class TF_XML_Result;
class TF_XML_Results;

/// The index of the members that a copy holds, and on paste the keys of the members made for them, so that references
/// among pasted members reach the new members. Ids are the decimal serial numbers of the keys in the source file,
/// ordered by their UTF-16 code units ("10" before "9"). Used by one thread at a time.
class ObjectTransfer_ReferenceMapper {
public:
    using References = std::map<unistring, uint64_t>;

    /// The catalog is not owned and may be null.
    explicit ObjectTransfer_ReferenceMapper(DBCatalog* catalog = nullptr) : mCatalog(catalog) {}

    void SetCatalog(DBCatalog* catalog) { mCatalog = catalog; }
    DBCatalog* GetCatalog() const { return mCatalog; }
    const References& GetReferences() const { return mReferences; }
    void Clear() { mReferences.clear(); }

    /// Records the id with no new key yet; an id recorded before is reset so. The name is not kept.
    void AddReference(const unistring& name, const unistring& id);
    /// Records the id with the key of the member made for it.
    void SetReference(const unistring& id, const HBAbstractKey& key) {
        mReferences.insert_or_assign(id, key.GetSerialKeyValue());
    }
    /// Writes "PasteIndexList" as the first child of the element, with one "Object" per id in id order.
    void SaveReferences(TF_XML_Results& xml, TF_XML_Result* element) const;
    /// Records the ids of the "PasteIndexList" below the element.
    void LoadReferences(const TF_XML_Results& xml, const TF_XML_Result* element);
    /// Records the "id" of each child of `members` that has one: the index of a document that brings none.
    void IndexMembers(const TF_XML_Results& xml, const TF_XML_Result* members);
    /// Forgets the ids that no child of `members` carries as its "id", so that nothing is reserved for a member that
    /// the document lacks.
    void KeepReferencesOf(const TF_XML_Results& xml, const TF_XML_Result* members);
    /// Empties `keys`, then has the transfer object make one new member per id, in id order, appending each key to
    /// `keys`. kCommandInvalid without a transfer object or a catalog; the first error of the transfer object ends the
    /// work, and the ids already done keep their keys.
    Error CreateObjects(ObjectTransferCatalogBase* transfer, std::vector<HBAbstractKey>& keys);
    /// The key of the member made for an indexed id (KUnknown when none was made); for any other id, the member of
    /// the catalog that matches the id and name.
    HBAbstractKey GetReferenceKey(const unistring& name, const unistring& id) const;

private:
    References mReferences;
    DBCatalog* mCatalog;
};

}  // namespace Zelto
