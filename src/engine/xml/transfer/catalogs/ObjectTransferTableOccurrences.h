#pragma once

#include "datacore/schema/DBTableAlias.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

/// The transfer of table occurrences: one "TableOccurrence" element per occurrence under "TableOccurrenceCatalog",
/// with its kind, its place and look in the relationship graph and the reference to its base table. Occurrences
/// travel without owner id.
class ObjectTransferTableOccurrences : public ObjectTransferMemberBase {
public:
    ObjectTransferTableOccurrences();
    ~ObjectTransferTableOccurrences() override;

    /// "Full", "Related" or "Collapse"; "Full" for any later state.
    static std::u16string_view GetViewStateValue(DBTableAlias::ViewState state);
    /// The state of such a text, ignoring case; kFull for any other text.
    static DBTableAlias::ViewState GetViewStateType(const unistring& text);

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_TableOccurrenceCatalog_Tag); }
    /// Writes the occurrence of the catalog member key. False in every case: callers do not look at it.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one occurrence. False, reading nothing, for a transfer of a grammar before 2.0.0.0 or without an
    /// occurrence catalog; the element's name is not looked at.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the occurrence of replacement key B.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

    /// With it on, an occurrence read gets an empty rectangle in the graph instead of the document's. Off when made.
    void SetIgnorePositions(bool ignore) { mIgnorePositions = ignore; }
    bool GetIgnorePositions() const { return mIgnorePositions; }

private:
    bool mIgnorePositions = false;
};

}  // namespace Zelto
