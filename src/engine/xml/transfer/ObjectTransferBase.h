#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "basekit/text/unistring.h"
#include "datacore/catalog/IObjectTransfer.h"
#include "datacore/store/HBAbstractKey.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/ObjectTransfer_ReferenceMapper.h"
#include "engine/xml/transfer/TransferSharedState.h"

namespace Zelto {

class DBLogger;
class Task;

/// The state and the answers that every transfer object shares. Made by the factory for one copy, one paste or one
/// series of member calls, configured by its owner, and used by one thread at a time. The catalogs, the lists of keys
/// and indexes, the item list, the replacement keys and the processing information belong to the caller and must
/// outlive the transfer; the strings manager, task and logger are shared.
class ObjectTransferBase : public IObjectTransfer {
public:
    explicit ObjectTransferBase(uint16_t type);
    ~ObjectTransferBase() override;

    uint16_t GetType() const { return mType; }
    DBCatalog* GetCatalog() const { return mCatalog; }
    DBCatalog* GetSecondCatalog() const { return mSecondCatalog; }
    void SetCatalogItemList(DBCatalogItemList* list) { mItemList = list; }
    KeyList* GetKeys() const { return mKeys; }
    IndexList* GetIndexes() const { return mIndexes; }
    const HBAbstractKey* GetReplacementItemKey() const { return mReplacementItem; }
    const HBAbstractKey* GetReplacementMemberKey() const { return mReplacementMember; }
    /// The processing mode of the processing information; kUnknown without one.
    uint32_t GetProcessingMode() const;
    bool IsCreatingTFITemplates() const { return mCreatingTemplates; }
    /// Whether the document that members are written into is only written out, so that a member may leave its long
    /// lists of children to be made as the writer reaches them; nothing then walks or searches them. The transfer
    /// must then stay alive until the document is written.
    bool IsWrittenAsItGoes() const { return mWrittenAsItGoes; }
    void SetWrittenAsItGoes(bool asItGoes) { mWrittenAsItGoes = asItGoes; }

    /// Where list transfers insert pasted items; -1 appends.
    int16_t GetInsertionIndex() const { return mInsertionIndex; }
    void SetInsertionIndex(int16_t index) { mInsertionIndex = index; }
    /// Members created under the id that the document gives, and the failures of the reading: members refused because
    /// that id was taken or cannot be kept.
    uint32_t GetCreatedCount() const { return mCreatedCount; }
    uint32_t GetClashCount() const { return mClashCount; }

    void SetXMLDeserializeLogger(std::shared_ptr<DBLogger> logger) { mLogger = std::move(logger); }
    const std::shared_ptr<DBLogger>& GetXMLDeserializeLogger() const { return mLogger; }
    void SetTask(std::shared_ptr<Task> task) { mProgress.SetTask(std::move(task)); }
    const std::shared_ptr<Task>& GetTask() const { return mProgress.GetTask(); }

    // Progress. Without a task, nothing happens: IncrementTaskStep answers true and TaskIsAborted false.

    /// Begins the task and re-arms it with the text.
    void BeginTask(const unistring& text) { mProgress.BeginTask(text); }
    void EndTask() { mProgress.EndTask(); }
    /// Advances the task by one; false when it is cancelled or refuses.
    bool IncrementTaskStep() { return mProgress.IncrementTaskStep(); }
    bool TaskIsAborted() const { return mProgress.TaskIsAborted(); }

    // IObjectTransfer

    IObjectTransfer* GetObjectTranfer() override { return nullptr; }
    bool CallSerializeToXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) override { return false; }
    bool CallDeserializeFromXML(TF_XML_Results&, TF_XML_Result*, IObjectTransfer*) override { return false; }
    void SetCatalogMemberKey(const HBAbstractKey* key) override;
    const HBAbstractKey& GetCatalogMemberKey() const override { return mMemberKey; }
    void CreatingTFITemplates(bool creating) override { mCreatingTemplates = creating; }
    void SetStringsManager(std::shared_ptr<DotStringsManager> manager) override {
        mStrings.SetStringsManager(std::move(manager));
    }
    std::shared_ptr<DotStringsManager> GetStringsManager() const override { return mStrings.GetStringsManager(); }
    unistring GetValueFromMap(const unistring& id) const override { return mStrings.GetValueFromMap(id); }
    unistring SetValueToMap(const unistring& key, const unistring& value, bool add) override {
        return mStrings.SetValueToMap(key, value, add);
    }
    bool UpdateMapValue(const unistring& key, const unistring& value) override {
        return mStrings.UpdateMapValue(key, value);
    }
    bool HasMapValue(const unistring& text) const override { return mStrings.HasMapValue(text); }
    bool HasMapKey(const unistring& text) const override { return mStrings.HasMapKey(text); }
    unistring GetKeyFromMap(const unistring& text) const override { return mStrings.GetKeyFromMap(text); }
    void SetOwnerID(const unistring& owner) override { mOwnerID = owner; }
    unistring GetOwnerID() const override { return mOwnerID; }
    void SetReplacementMode(const HBAbstractKey* item, const HBAbstractKey* member) override;
    Error Replace(TF_XML_Results&, TF_XML_Result*) override { return Error::kUnknown; }
    void SetProcessingInfo(DynTempXML_ProcessingInfo* info) override { mProcessingInfo = info; }
    DynTempXML_ProcessingInfo* GetProcessingInfo() const override { return mProcessingInfo; }
    void GetActionCounts(uint64_t& first, uint64_t& second, uint64_t& third) const override;
    void Replay_NoteContext(const HBAbstractKey&, const HBAbstractKey&, uint64_t) override {}
    void Replay_NoteStringData(const unistring&) override {}
    void Replay_FinalizeContext() override {}
    void Replay_ClearList() override {}
    void Replay_ProcessList() override {}
    /// Logged, and noted in the processing info, or handed to the transfer that `ReportCalculationsTo` names.
    void CommentOutCalculation(const unistring& where, const Error& why) override;
    /// For a transfer made to read a part of what `owner` reads: its formulas kept as comments are the owner's. Not
    /// owned.
    void ReportCalculationsTo(IObjectTransfer* owner) { mCalculationsOwner = owner; }
    void SetXMLVersion(const ObjectTransferXMLVersion& version) override { mVersion = version; }
    const ObjectTransferXMLVersion& GetXMLVersion() const override { return mVersion; }
    void SetCatalogs(DBCatalog* catalog, DBCatalog* second) override;
    bool TransferFromSource(KeyList*) override { return false; }
    bool TransferToDestination(KeyList*) override { return false; }
    bool TransferFromSource(IndexList*, Results&, TF_XML_Result*, bool) override { return false; }
    bool TransferToDestination(IndexList*, Results&, TF_XML_Result*) override { return false; }
    bool CanTransfer(bool) override { return false; }
    DBCatalogItemList* GetCatalogItemListPtr() const override { return mItemList; }
    ObjectTransfer_ReferenceMapper& GetReferenceMapper() override { return mMapper; }
    void SetKeys(KeyList* keys) override { mKeys = keys; }
    void SetIndexes(IndexList* indexes) override { mIndexes = indexes; }
    bool SerializeToXML(TF_XML_Results&, TF_XML_Result*) override { return false; }
    bool DeserializeFromXML(TF_XML_Results&, TF_XML_Result*) override { return false; }
    /// A "TFObjectTransfer" root of version "1", with the file's header when a catalog is set.
    TF_XML_Result* PrepNewXML(TF_XML_Results& xml) override;
    unistring GetXMLParentTag() const override { return {}; }
    /// The first element named by GetXMLParentTag below the first "TFObjectTransfer" element.
    TF_XML_Result* LocateFirstItemNode(TF_XML_Results& xml) override;
    bool RelevantXMLOnClipboard() override { return false; }

protected:
    /// The counters that subclasses increase; which action each counts is theirs to say.
    std::array<uint64_t, 3> mActionCounts{};
    uint32_t mCreatedCount = 0;
    uint32_t mClashCount = 0;

private:
    uint16_t mType;
    IObjectTransfer* mCalculationsOwner = nullptr;
    DBCatalog* mCatalog = nullptr;
    DBCatalog* mSecondCatalog = nullptr;
    DBCatalogItemList* mItemList = nullptr;
    int16_t mInsertionIndex = -1;
    HBAbstractKey mMemberKey;
    unistring mOwnerID;
    KeyList* mKeys = nullptr;
    IndexList* mIndexes = nullptr;
    const HBAbstractKey* mReplacementItem = nullptr;
    const HBAbstractKey* mReplacementMember = nullptr;
    DynTempXML_ProcessingInfo* mProcessingInfo = nullptr;
    ObjectTransfer_ReferenceMapper mMapper;
    TransferProgress mProgress{true};
    bool mCreatingTemplates = false;
    bool mWrittenAsItGoes = false;
    TransferStringMap mStrings;
    ObjectTransferXMLVersion mVersion = kTamrinXMLVersion;
    std::shared_ptr<DBLogger> mLogger;
};

}  // namespace Zelto
