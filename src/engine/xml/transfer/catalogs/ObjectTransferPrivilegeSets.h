#pragma once

#include <initializer_list>
#include <string_view>

#include "datacore/security/DBAccess.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBFileUser;
class DBPrivileges;
class DBPrivilegesCatalog;
class TFFileUser;

// How the document names the levels of access. The parsers ignore case.

/// 1 "ReadWrite", 2 "Calculation", any other "NoAccess".
std::u16string_view RowLevelToString(DBAccess::RowLevel level);
/// 3 "ReadWrite", 2 "ReadOnly", any other "NoAccess".
std::u16string_view AccessLevelToString(DBAccessLevel level);
std::u16string_view FieldAccessLevelToString(DBAccessLevel level);
/// "ReadWrite" all records, "Calculation" limited, any other text none.
DBAccess::RowLevel StringToRowLevel(const unistring& text);
/// "ReadOnly", "ReadWrite", any other text no access.
DBAccessLevel StringToAccessLevel(const unistring& text);
/// The "Calculation" child of the action element with the set's condition for the table and action; null when the set
/// has none, or without a file user, element or transfer.
TF_XML_Result* EmbedAccessCalculation(IObjectTransfer* transfer, TF_XML_Results& xml, const DBPrivileges& privileges,
                                      const HBAbstractKey& table, DBAccess::Selector selector,
                                      TF_XML_Result* actionElement, const DBFileUser* file);

/// The transfer of privilege sets: one "PrivilegeSet" element each, with its options, password rules and the access it
/// gives to records, fields, layouts, value lists and scripts. Items are named by reference and found again in the
/// destination; access to items that the destination lacks is left out. The three predefined sets are written but
/// never read.
class ObjectTransferPrivilegeSets : public ObjectTransferMemberBase {
public:
    ObjectTransferPrivilegeSets();
    ~ObjectTransferPrivilegeSets() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_PrivilegeSetsCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;

    /// The element under which entries go: the kind element for a uniform access, which it states, else the new
    /// "ObjectList" of its "Custom" child.
    static TF_XML_Result* CreateAccessNode_COMMON(TF_XML_Results& xml, bool allDefaulted, bool create, bool view,
                                                  bool edit, bool remove, TF_XML_Result* kindElement);
    /// The kind element when it states a uniform access, with the four flags filled; else its custom "ObjectList",
    /// null when that is missing.
    static TF_XML_Result* ProcessAccessNode_COMMON(TF_XML_Results& xml, TF_XML_Result* kindElement, bool& create,
                                                   bool& view, bool& edit, bool& remove);

private:
    void CreateAccessNode_Script(TF_XML_Results& xml, TF_XML_Result* access, const DBPrivileges& set);
    void CreateAccessNode_ValueList(TF_XML_Results& xml, TF_XML_Result* access, const DBPrivileges& set);
    void CreateAccessNode_Layout(TF_XML_Results& xml, TF_XML_Result* access, const DBPrivileges& set);
    void CreateAccessNode_Record(TF_XML_Results& xml, TF_XML_Result* access, const DBPrivileges& set);
    void CreateAccessNode_Record_FIELDS(TF_XML_Results& xml, const DBPrivileges& set, TF_XML_Result* tableElement,
                                        const HBAbstractKey& table, const TFFileUser* file);

    void ProcessAccessNode_Record(TF_XML_Results& xml, TF_XML_Result* access, DBPrivileges& set);
    void ProcessAccessNode_Layout(TF_XML_Results& xml, TF_XML_Result* access, DBPrivileges& set);
    void ProcessAccessNode_ValueList(TF_XML_Results& xml, TF_XML_Result* access, DBPrivileges& set);
    void ProcessAccessNode_Script(TF_XML_Results& xml, TF_XML_Result* access, DBPrivileges& set);
    void ProcessAccessNode_Record_FIELDS(TF_XML_Results& xml, DBPrivileges& set, DBAccess& tableAccess,
                                         const HBAbstractKey& table, TF_XML_Result* fields, const TFFileUser* file);
    void ProcessAccessNode_Record_INTERNAL(TF_XML_Results& xml, DBPrivileges& set, DBAccess& tableAccess,
                                           const HBAbstractKey& table, TF_XML_Result* action, const TFFileUser& file);
    /// The file options and password rules of "Other".
    static void ProcessOtherNode(TF_XML_Results& xml, TF_XML_Result* access, DBPrivileges& set);

    Error Replace_PrivilegeSet(TF_XML_Results& xml, TF_XML_Result* element);
    /// Checks the value of `attribute` on `element` against `words` (compared without regard to case, `type`
    /// exactly). A level that is none of them is no access, and is noted with the set, the place and the word
    /// (TF_XML_Results::NoteTakenAs); a type that is none of them would make a per-field right one for the whole
    /// table, and is kept as the reason that refuses the set being read.
    /// The `type` and `access` of an entry of a kind's list.
    void CheckEntryWords(const TF_XML_Results& xml, const TF_XML_Result* entry);
    void CheckWord(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute,
                   std::initializer_list<std::u16string_view> words);

    unistring mSetName;
    Error mUnknownWord;
};

}  // namespace Zelto
