#pragma once

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class DBPrivilegeExtensionsCatalog;

/// The transfer of extended privileges: one "ExtendedPrivilege" element each, naming the privilege sets that hold it,
/// which the reader finds again by name in the destination.
class ObjectTransferExtendedPrivileges : public ObjectTransferMemberBase {
public:
    ObjectTransferExtendedPrivileges();
    ~ObjectTransferExtendedPrivileges() override;

    /// Whether the catalog-wide reader first deletes every extended privilege of the destination. Off until set.
    bool GetDeleteExisting() const { return mDeleteExisting; }
    void SetDeleteExisting(bool deleteExisting) { mDeleteExisting = deleteExisting; }

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_ExtendedPrivilegesCatalog_Tag); }
    bool CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    bool CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* caller) override;
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;

private:
    Error Replace_ExtendedPrivilege(TF_XML_Results& xml, TF_XML_Result* element);
    /// Names the set of `reference`, which neither the document nor the file has, as left out of the privilege.
    void NameMissingSet(const TF_XML_Results& xml, const unistring& name, const TF_XML_Result* reference);

    bool mDeleteExisting = false;
};

}  // namespace Zelto
