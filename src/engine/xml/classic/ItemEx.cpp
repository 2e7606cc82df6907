/*
 * Holds the steps that the file-side items share, and reads attributes, keys and flags for the XML
 * side. A definition read opens the member, lets the source supply an element, reads the member
 * from it and commits, aborting when the commit fails. Each name pushed to the log here is popped
 * before the method returns, on the error paths too. The logger is optional, and without one the
 * same steps run silently.
 */
#include "engine/xml/classic/ItemEx.h"

#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBUniqueName.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/Vocabulary.h"
#include "engine/xml/classic/XMLCalc.h"

namespace Zelto {

void DBCatalogMemberEx::SetLogItemName(const unistring& name, bool push) const {
    if (mLogger) mLogger->SetItemName(name, push);
}

void DBCatalogMemberEx::PopLogItemName() const {
    if (mLogger) mLogger->PopItemName();
}

void DBCatalogMemberEx::LogItemImportedAs(ResourceId message, const unistring& sourceName,
                                          const unistring& finalName) const {
    if (mLogger) mLogger->LogItemImportedAs(message.id, sourceName, finalName);
}

void DBCatalogMemberEx::LogError(const DBError& error, const unistring& param) const {
    if (mLogger) mLogger->LogError(error, param, false);
}

void DBCatalogMemberEx::MakeUniqueName(unistring& name, const M_DBNameList* names, const HBAbstractKey& key,
                                       const M_DBNameList* moreNames, const HBAbstractKey& moreKey) {
    // Without a first list the name stays as it is, even when a second one is given.
    if (!names) return;
    DBCatalogUniqueName(*names, key, moreNames, moreKey, DBUniqueName::kDefaultMaxLength).MakeName(name, false);
}

void DBCatalogMemberExMakeUniqueName(unistring& name, const M_DBNameList* names, const HBAbstractKey& key,
                                     const M_DBNameList* moreNames, const HBAbstractKey& moreKey) {
    DBCatalogMemberEx::MakeUniqueName(name, names, key, moreNames, moreKey);
}

std::unique_ptr<DBCatalogMember> DBCatalogMemberEx::GetCatalogMember() const {
    std::unique_ptr<DBCatalogMember> member = GetParentCatalog().MakeMember(KUnknown);
    if (member) member->SetKey(mKey);
    return member;
}

DBError DBCatalogMemberEx::Delete(DBCatalogMember& member) const {
    if (!member.Exists()) return {};
    SetLogItemName(member.GetName(), true);
    DBError result = member.Delete(nullptr);
    // The commit runs whatever the delete returned, and its error replaces the delete's.
    const DBError committed = member.Commit(false, nullptr);
    LogError(result, {});
    LogError(committed, {});
    if (committed) {
        member.Abort();
        result = committed;
    }
    PopLogItemName();
    return result;
}

DBError DBCatalogMemberEx::ReadDefinition(DBCatalogMember& member, const ItemEx& source, uint32_t outputFlags,
                                          bool designReport, const SourceWriter& write, const DefinitionReader& read,
                                          const std::function<void()>& whileOpen) const {
    SetLogItemName(member.GetName(), true);
    DBError result = member.Open(false);
    if (result) {
        LogError(result, {});
        PopLogItemName();
        return result;
    }
    if (whileOpen) whileOpen();
    auto tree = MakeRefCounted<TF_XML_Results>(outputFlags);
    TF_XML_Result* root = SetupDestinationXMLDocument(tree);
    // This switch is static, so it reaches calculations at any depth of the write without being
    // passed along; it is off again before the read.
    XMLCalc::sDDR1Processing = designReport;
    const TF_XML_Result* element = write(tree, root);
    XMLCalc::sDDR1Processing = false;
    result = read(tree, element);
    // An element read in place already bears its marks, and a file-side source has no document
    // element, so only a copy needs this step.
    if (const TF_XML_Result* original = source.GetDocumentElement(); original && original != element) {
        TF_XML_Results::TakeReadMarks(element, original);
    }
    // The commit runs even when the read reported an error. That error is returned but not logged
    // here, and a commit error takes its place.
    if (const DBError committed = member.Commit(true, nullptr)) {
        member.Abort();
        result = committed;
        LogError(committed, {});
    }
    PopLogItemName();
    return result;
}

DBError DBCatalogMemberEx::SetMemberName(DBCatalogMember& member, unistring& name,
                                         const std::function<DBError(const unistring&)>& setName,
                                         const ItemEx* source) const {
    const DBError error = setName(name);
    if (!error) return error;
    const TF_XML_Result* element = source ? source->GetDocumentElement() : nullptr;
    // With the attributes id=5 and nmae=Total, the name is empty; id is passed over and the unread
    // nmae is reported. When no unread attribute is left, the parameter is empty.
    if (name.empty() && element && mLogger) {
        // Read through the node's own links: asking the tree would mark the attributes read.
        const TF_XML_Result* stray = element->firstAttribute;
        while (stray && (stray->IsRead() || stray->name == sNameAttr || stray->name == sIdAttr)) stray = stray->next;
        mLogger->LogError(element->name, error, stray ? stray->name : unistring());
    } else {
        LogError(error, name);
    }
    // The caller goes on with the name the member really has, so its log and remap entries match
    // the catalog.
    name = member.GetName();
    return error;
}

DBError DBCatalogMemberEx::CommitMember(DBCatalogMember& member) const {
    const DBError error = member.Commit(false, nullptr);
    if (error) {
        LogError(error, {});
        member.Abort();
    }
    return error;
}

unistring XMLItemBinding::GetAttribute(std::u16string_view name) const {
    unistring value;
    if (mElement) XMLGetNodeAttribute(mResults, mElement, name, value, false);
    return value;
}

TF_XML_Result* XMLItemBinding::Write(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent) const {
    if (!results || !mElement) return nullptr;
    return results->DuplicateNode(mElement, parent);
}

const HBSerialKey<5>& XMLItemBinding::GetKey() const {
    // KNull marks a key not yet read. Without an element nothing is cached, so the id can still be
    // read once a later Read binds one.
    if (mKey == KNull && mElement) {
        mKey = HBAbstractKey::FromSerial(static_cast<uint64_t>(GetAttribute(sIdAttr).StringToNum()));
    }
    return mKey;
}

void XMLItemBinding::UseSnippetRootAsParent() {
    if (!mParent) mParent = SetupDestinationXMLDocument(mResults);
}

uint64_t GetXMLItemMemberFlags(const XMLItemBinding& item) {
    const TF_XML_Result* element = item.GetElement();
    uint64_t flags = 0;
    // A Group is a folder start even if it also has groupEnd. With groupCollapsed True and
    // includeInMenu False, it gets kFolderStart, kCollapsed and kHidden together.
    if (element && element->name == kTFXML_Group) {
        flags = DBCatalogMember::kFolderStart;
        if (item.GetAttribute(sGroupCollapsed) == kTFXML_True) flags |= DBCatalogMember::kCollapsed;
    } else if (item.GetAttribute(sGroupEnd) == kTFXML_True) {
        flags = DBCatalogMember::kFolderEnd;
    }
    const unistring inMenu = item.GetAttribute(sIncludeInMenu);
    // A missing attribute reads as empty and must not hide the member.
    if (!inMenu.empty() && inMenu != kTFXML_True) flags |= DBCatalogMember::kHidden;
    return flags;
}

}  // namespace Zelto
