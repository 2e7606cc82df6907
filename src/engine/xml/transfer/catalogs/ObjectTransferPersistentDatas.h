#pragma once

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBData;
class DBPersistentStore;

/// The transfer of the persistent data store: one "PersistentStore" element per value under "PersistentStoreCatalog",
/// with its name, instance id and value, whose type is named. Values that are numbers, dates or times travel in the
/// canonical locale; container values as the file's library data. The store travels in whole-file documents, add-ons
/// and patches only.
class ObjectTransferPersistentDatas : public ObjectTransferMemberBase {
public:
    ObjectTransferPersistentDatas();
    ~ObjectTransferPersistentDatas() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_PStoreCatalog_Tag); }
    /// Writes the value of the catalog member key. False in every case: callers do not look at it.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one value. False in every case: callers learn the outcome from the key list and the counts.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the value of replacement key B. kNone also when there is no such value; kUnknown when it could not be
    /// stored.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

private:
    Error Replace_PersistentData(TF_XML_Results& xml, TF_XML_Result* element);
    void WriteValue(TF_XML_Results& xml, TF_XML_Result* element, const DBPersistentStore& store);
    /// False for a type that the document does not name, which leaves the value as it is.
    bool ReadValue(TF_XML_Results& xml, TF_XML_Result* element, const DBPersistentStore& store, DBData& value);
};

}  // namespace Zelto
