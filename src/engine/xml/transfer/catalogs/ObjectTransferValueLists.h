#pragma once

#include "datacore/schema/valuelists/DBValueList.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBValueListCatalog;

/// The transfer of value lists: one "ValueList" element per list under "ValueListCatalog", with where its values come
/// from: typed values, one or two fields, another file's list, or a calculation. A pasted list keeps the name it
/// brings. Value lists travel in whole-file documents, add-ons and patches only: a clipboard copy of them writes
/// nothing.
class ObjectTransferValueLists : public ObjectTransferMemberBase {
public:
    ObjectTransferValueLists();
    ~ObjectTransferValueLists() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_ValueListCatalog_Tag); }
    /// The name of a list's source; a calculation is named, though read back as typed values; empty for a number
    /// that names none.
    static unistring GetValueListTypeString(DBValueList::ValueListType type);
    /// The source of a name, ignoring case; typed values for any other text.
    static DBValueList::ValueListType GetValueListType(const unistring& name);

    /// Writes the list of the catalog member key. False in every case: callers do not look at it.
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Reads one list, opening the catalog when it is not open (and committing it afterwards). False only without an
    /// element. A list without a source, or another file's list in a document before the grammar's second version,
    /// is not made.
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    /// Rewrites the list of replacement key B; kUnknown when its name or a commit was refused.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;

protected:
    explicit ObjectTransferValueLists(uint16_t type);

    /// The value list catalog when the element is a "ValueList" whose source may be read, with the source's name.
    DBValueListCatalog* AcceptedCatalog(TF_XML_Results& xml, const TF_XML_Result* element, unistring& source) const;
    /// Reads where the values come from, by the name of the "Source" child, into the list, opening it as needed.
    void XMLDeserialize_ValueListBySource(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list,
                                          const unistring& source);
    /// Opens the list unless it is open; the error of Open.
    static Error OpenIfNeeded(DBValueList& list);

private:
    Error Replace_ValueList(TF_XML_Results& xml, TF_XML_Result* element);
    void ReadMember(TF_XML_Results& xml, TF_XML_Result* element, DBValueListCatalog& catalog, const unistring& source);

    void XMLSerialize_Source(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list);
    void XMLSerialize_ValueListBySource(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list);
    void WriteCalculation(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list);
    void WriteCustomValues(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list);
    void WriteFields(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list);
    void XMLSerialize_FieldSpec(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list, bool primary);
    void WriteExternal(TF_XML_Results& xml, TF_XML_Result* element, const DBValueList& list);

    /// The list's type from the name of its source, when the list exists.
    void XMLDeserialize_Source(DBValueList& list, const unistring& source);
    void ReadCustomValues(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list);
    void ReadExternal(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list);
    void ReadFields(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list);
    void XMLDeserialize_FieldSpec(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list, bool primary);
    void XMLDeserialize_ShowRelated(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list);
    void ReadCalculation(TF_XML_Results& xml, TF_XML_Result* element, DBValueList& list);
};

}  // namespace Zelto
