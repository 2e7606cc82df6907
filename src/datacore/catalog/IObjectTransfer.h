#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "basekit/text/unistring.h"

namespace Zelto {

class DBCatalog;
class DBCatalogItemList;
class DotStringsManager;
class HBAbstractKey;
class TF_XML_Result;
class TF_XML_Results;

// The engine defines these; catalogs and item lists only pass them on.
class ObjectTransferXMLVersion;
class ObjectTransfer_ReferenceMapper;
struct DynTempXML_ProcessingInfo;

/// The object that moves the members of one catalog, or the items of one list, to and from an object-transfer
/// document. Members and item lists call back into it for names, owner ids, the grammar version and progress while
/// they write or read themselves. Used by one thread at a time.
class IObjectTransfer {
public:
    using KeyList = std::vector<HBAbstractKey>;
    using IndexList = std::vector<uint32_t>;
    using Results = RefCountedObjPtr<TF_XML_Results>;

    virtual ~IObjectTransfer() = default;

    /// Null: no transfer object stands behind another.
    virtual IObjectTransfer* GetObjectTranfer() = 0;
    /// Write, or read back, the content of the member that the member key names, below `element`, on behalf of
    /// `caller`. False when nothing was done.
    virtual bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) = 0;
    virtual bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) = 0;

    /// Names the member that the next call is about; null stores the null key.
    virtual void SetCatalogMemberKey(const HBAbstractKey* key) = 0;
    virtual const HBAbstractKey& GetCatalogMemberKey() const = 0;
    /// Set while the maker's own templates are generated.
    virtual void CreatingTFITemplates(bool creating) = 0;

    // Localised names, through the strings manager of a template or an add-on. Each works without one.

    virtual void SetStringsManager(std::shared_ptr<DotStringsManager> manager) = 0;
    virtual std::shared_ptr<DotStringsManager> GetStringsManager() const = 0;
    /// The text of a string id; the argument itself when it is empty, unknown or there is no manager.
    virtual unistring GetValueFromMap(const unistring& id) const = 0;
    /// What to write in place of `value` (DotStringsManager::SetValueToMap).
    virtual unistring SetValueToMap(const unistring& key, const unistring& value, bool add) = 0;
    virtual bool UpdateMapValue(const unistring& key, const unistring& value) = 0;
    /// Whether the manager holds the text as an id. The names of these two are crossed, and callers rely on that.
    virtual bool HasMapValue(const unistring& text) const = 0;
    /// Whether the manager holds the text as a value.
    virtual bool HasMapKey(const unistring& text) const = 0;
    /// Empty without a manager.
    virtual unistring GetKeyFromMap(const unistring& text) const = 0;

    /// Stamped on created members whose element brings none.
    virtual void SetOwnerID(const unistring& owner) = 0;
    virtual unistring GetOwnerID() const = 0;

    /// Replacement mode: `item` inside the member (may be null) and the member `member` rewritten in place. The keys
    /// must outlive the transfer.
    virtual void SetReplacementMode(const HBAbstractKey* item, const HBAbstractKey* member) = 0;
    /// kUnknown where a transfer cannot replace in place.
    virtual Error Replace(TF_XML_Results& xml, TF_XML_Result* element) = 0;

    /// The template director's state for the operation; not owned, may be null.
    virtual void SetProcessingInfo(DynTempXML_ProcessingInfo* info) = 0;
    virtual DynTempXML_ProcessingInfo* GetProcessingInfo() const = 0;
    virtual void GetActionCounts(uint64_t& first, uint64_t& second, uint64_t& third) const = 0;

    // Replay of field changes; only the field transfer acts on them.

    virtual void Replay_NoteContext(const HBAbstractKey& first, const HBAbstractKey& second, uint64_t value) = 0;
    virtual void Replay_NoteStringData(const unistring& text) = 0;
    virtual void Replay_FinalizeContext() = 0;
    virtual void Replay_ClearList() = 0;
    virtual void Replay_ProcessList() = 0;
    /// A calculation at `where` in the document that could not be kept as written, for whatever reason (a name that
    /// does not resolve here, or more than any file keeps), which is kept as a comment so that its text is stored: the
    /// log says where and why, and the reading goes on.
    virtual void CommentOutCalculation(const unistring& where, const Error& why) = 0;

    virtual void SetXMLVersion(const ObjectTransferXMLVersion& version) = 0;
    virtual const ObjectTransferXMLVersion& GetXMLVersion() const = 0;
    /// Neither is owned; both must outlive the transfer.
    virtual void SetCatalogs(DBCatalog* catalog, DBCatalog* second) = 0;

    /// Copy and paste of whole members, through the clipboard. False only when they cannot start.
    virtual bool TransferFromSource(KeyList* keys) = 0;
    virtual bool TransferToDestination(KeyList* keys) = 0;
    /// Copy and paste of the items of a list, into or from `element` of `xml`, or through the clipboard when neither
    /// is given; a tree made here is handed back in `xml`.
    virtual bool TransferFromSource(IndexList* indexes, Results& xml, TF_XML_Result* element, bool toClipboard) = 0;
    virtual bool TransferToDestination(IndexList* indexes, Results& xml, TF_XML_Result* element) = 0;
    virtual bool CanTransfer(bool copying) = 0;

    virtual DBCatalogItemList* GetCatalogItemListPtr() const = 0;
    virtual ObjectTransfer_ReferenceMapper& GetReferenceMapper() = 0;
    /// Not owned; must outlive the transfer.
    virtual void SetKeys(KeyList* keys) = 0;
    virtual void SetIndexes(IndexList* indexes) = 0;

    /// Write all selected members below `element`; read the members from `element` on.
    virtual bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) = 0;
    virtual bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) = 0;
    /// Writes the document's root and header, and returns the root.
    virtual TF_XML_Result* PrepNewXML(TF_XML_Results& xml) = 0;
    /// The element that encloses this transfer's members.
    virtual unistring GetXMLParentTag() const = 0;
    /// That element below the document's root, or null.
    virtual TF_XML_Result* LocateFirstItemNode(TF_XML_Results& xml) = 0;
    /// Whether the clipboard holds a document with this transfer's members.
    virtual bool RelevantXMLOnClipboard() = 0;
};

}  // namespace Zelto
