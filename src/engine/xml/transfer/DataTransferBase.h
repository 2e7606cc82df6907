#pragma once

#include <cstdint>
#include <memory>

#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"
#include "datacore/store/Keys.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/TransferSharedState.h"

namespace Zelto {

class DBCatalog;
class DotStringsManager;
class Task;
class TF_XML_Result;
class TF_XML_Results;

/// The base of the objects that move record data through transfer documents. It shares the name map and the progress
/// of the object transfers, except that without a task it counts as aborted, so record data needs a task attached.
/// Made for one operation and used by one thread at a time; the catalog belongs to the caller.
class DataTransferBase {
public:
    explicit DataTransferBase(uint32_t type) : mType(type), mMemberKey(KNull) {}
    virtual ~DataTransferBase();

    uint32_t GetType() const { return mType; }
    void SetCatalogs(DBCatalog* catalog) { mCatalog = catalog; }
    DBCatalog* GetCatalog() const { return mCatalog; }
    /// Null stores the null key.
    virtual void SetCatalogMemberKey(const HBAbstractKey* key);
    const HBAbstractKey& GetCatalogMemberKey() const { return mMemberKey; }
    void SetTask(std::shared_ptr<Task> task) { mProgress.SetTask(std::move(task)); }
    const std::shared_ptr<Task>& GetTask() const { return mProgress.GetTask(); }

    virtual bool SerializeToXML(TF_XML_Results& /*xml*/, TF_XML_Result* /*element*/) { return false; }
    virtual bool DeserializeFromXML(TF_XML_Results& /*xml*/, TF_XML_Result* /*element*/) { return false; }
    /// A "TFDynamicTemplate" root of version "1" with an empty "membercount", which the subclass fills.
    virtual TF_XML_Result* PrepNewXML(TF_XML_Results& xml);
    virtual unistring GetXMLParentTag() const { return {}; }
    /// The element named by GetXMLParentTag below the document's root, when that is any known root; else null.
    virtual TF_XML_Result* LocateFirstItemNode(TF_XML_Results& xml);

    // Localised names, as those of ObjectTransferBase, with the same crossed questions of HasMapKey and HasMapValue.

    void SetStringsManager(std::shared_ptr<DotStringsManager> manager) {
        mStrings.SetStringsManager(std::move(manager));
    }
    std::shared_ptr<DotStringsManager> GetStringsManager() const { return mStrings.GetStringsManager(); }
    unistring GetValueFromMap(const unistring& id) const { return mStrings.GetValueFromMap(id); }
    unistring SetValueToMap(const unistring& key, const unistring& value, bool add) {
        return mStrings.SetValueToMap(key, value, add);
    }
    bool UpdateMapValue(const unistring& key, const unistring& value) { return mStrings.UpdateMapValue(key, value); }
    bool HasMapKey(const unistring& text) const { return mStrings.HasMapKey(text); }
    bool HasMapValue(const unistring& text) const { return mStrings.HasMapValue(text); }
    unistring GetKeyFromMap(const unistring& text) const { return mStrings.GetKeyFromMap(text); }

    // Progress. Without a task IncrementTaskStep answers false and TaskIsAborted true.

    void BeginTask(const unistring& text) { mProgress.BeginTask(text); }
    void EndTask() { mProgress.EndTask(); }
    bool IncrementTaskStep() { return mProgress.IncrementTaskStep(); }
    bool TaskIsAborted() const { return mProgress.TaskIsAborted(); }

private:
    uint32_t mType;
    DBCatalog* mCatalog = nullptr;
    HBAbstractKey mMemberKey;
    TransferProgress mProgress{false};
    TransferStringMap mStrings;
};

}  // namespace Zelto
