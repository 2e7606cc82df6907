#pragma once

#include <memory>
#include <vector>

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBTable;
class ObjectTransferFields;

/// The transfer of base tables: one "BaseTable" element per table under "BaseTableCatalog", with the table's fields
/// nested in it unless the caller leaves them to a catalog element of their own, and for a shadow table its ODBC data
/// source and the names of the external table.
class ObjectTransferTables : public ObjectTransferMemberBase {
public:
    ObjectTransferTables();
    ~ObjectTransferTables() override;

    /// Whether the fields travel inside their table. On at first; off when a whole file is saved.
    bool GetIncludeFields() const { return mIncludeFields; }
    void SetIncludeFields(bool include) { mIncludeFields = include; }
    /// Set from the director's white-box option before tables are read. Tables carry no flag of the storage engine
    /// that a read would clear around its first commit, so nothing else depends on it.
    bool GetKeepTableFlag() const { return mKeepTableFlag; }
    void SetKeepTableFlag(bool keep) { mKeepTableFlag = keep; }
    /// Whether the formulas of the fields that did not read when their table was read are set again only once the rest
    /// of the document is in (Replay_ProcessList), so that they find the table occurrences and relationships that the
    /// document brings after the tables; off at first, when each table's fields are set again after its last field.
    void SetFormulasAfterward(bool afterward) { mFormulasAfterward = afterward; }

    /// Sets again the formulas of the fields read with SetFormulasAfterward, which stand committed; one that still
    /// does not read stays a comment and is named. The list of waiting formulas is empty afterwards.
    void Replay_ProcessList() override;
    void Replay_ClearList() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_BaseTableCatalog_Tag); }
    /// Writes the table of the catalog member key; true when its element was added.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one "BaseTable" into the open catalog; another element, or a closed catalog, reads nothing. False only
    /// without an element.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the table of replacement key B.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

private:
    void EmbedShadowSource(TF_XML_Results& xml, TF_XML_Result* element, const DBTable& table);
    void EmbedFields(TF_XML_Results& xml, TF_XML_Result* element, const DBTable& table);
    void ExtractShadowSource(TF_XML_Results& xml, const TF_XML_Result* element, DBTable& table);
    void ExtractFields(TF_XML_Results& xml, const TF_XML_Result* element, DBTable& table);

    bool mIncludeFields = true;
    bool mKeepTableFlag = false;
    bool mFormulasAfterward = false;
    /// The readers of the tables' fields whose formulas wait for the rest of the document, each with its catalog.
    std::vector<std::unique_ptr<ObjectTransferFields>> mWaitingFields;
};

}  // namespace Zelto
