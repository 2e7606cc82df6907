/*
 * Transfers base directory entries one at a time between a DBBaseDirectoryCatalog and XML. The
 * writer puts out the identity, relative flag, id and name of the entry that the catalog member
 * key selects. The reader can be called with the catalog open or closed: when closed, it opens it,
 * lets ReadMember obtain, fill and commit the entry, and then commits the catalog too. A failure
 * inside ReadMember abandons that entry but does not keep the catalog from being committed.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferBaseDirectory.h"

#include "basekit/text/DotStringsManager.h"
#include "basekit/text/Unicode.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {

namespace {

DBBaseDirectoryCatalog* AsDirectoryCatalog(DBCatalog* catalog) {
    return dynamic_cast<DBBaseDirectoryCatalog*>(catalog);
}

/// The "id" attribute as a 32-bit entry id; a text that is too large keeps its low 32 bits.
HBInt32Key DocumentEntryKey(const TF_XML_Results& xml, const TF_XML_Result* element) {
    // The cast drops the upper half of a larger number: 4294967301, which is 2^32 + 5, becomes the
    // id 5.
    return HBInt32Key(
        static_cast<uint32_t>(Unicode::StringToNumber(xml.GetAttribute(kXMLEngine_id_Attribute, element))));
}

}  // namespace

ObjectTransferBaseDirectory::ObjectTransferBaseDirectory()
    : ObjectTransferMemberBase(kObjectTransferType_BaseDirectories, TransferClashKind::kBaseDirectories) {}

ObjectTransferBaseDirectory::~ObjectTransferBaseDirectory() = default;

bool ObjectTransferBaseDirectory::IsValidUnicodeChar(char16_t c) {
    // Surrogates, U+D800 to U+DFFF, fail the test, so a character beyond U+FFFF is refused in both
    // of its halves. U+FFFE and U+FFFF fail as well.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

bool ObjectTransferBaseDirectory::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    DBBaseDirectoryCatalog* catalog = AsDirectoryCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_BaseDirectory_Tag, {}, element);
    DBBaseDirectoryEntry entry(*catalog, KUnknown);
    entry.SetKey(GetCatalogMemberKey());

    EmbedMemberIdentity(xml, node, entry, false);
    xml.SetAttribute(kXMLEngine_relativeTo_Attribute, BoolText(entry.GetRelative()), node);
    unistring id;
    DBKeyToUnistring(entry.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, node);
    xml.SetAttribute(kXMLEngine_name_Attribute, MapName(kDotStringsBaseDirectory, entry.GetName()), node);
    return false;
}

bool ObjectTransferBaseDirectory::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                         IObjectTransfer*) {
    if (!element) return false;
    BeginMemberRead();
    DBBaseDirectoryCatalog* catalog = AsDirectoryCatalog(GetCatalog());
    if (!IsNamed(element, kXMLEngine_BaseDirectory_Tag) || !catalog) return true;
    // Remembers whether this call opened the catalog. Only then is it committed below; a catalog
    // that the caller opened stays open, and its commit remains the caller's.
    const bool opened = !catalog->IsOpen();
    if (opened && catalog->Open(false)) return true;
    ReadMember(xml, element, *catalog);
    // A commit that fails is followed by Abort, since no caller would otherwise end the session
    // that was begun here.
    if (opened && catalog->Commit(true, nullptr)) catalog->Abort();
    return true;
}

void ObjectTransferBaseDirectory::ReadMember(TF_XML_Results& xml, TF_XML_Result* element,
                                             DBBaseDirectoryCatalog& catalog) {
    // Tested before an entry is obtained, so a nameless element leaves no entry to abandon.
    if (RefuseNameless(xml, element)) return;
    DBBaseDirectoryEntry entry(catalog, KUnknown);
    if (ObtainMember(xml, element, entry, DocumentEntryKey(xml, element))) return;
    entry.SetRelative(IsTrue(xml, element, kXMLEngine_relativeTo_Attribute));
    const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    // kAsGiven asks for the name exactly as the document has it, whereas external data sources ask
    // for kUnique.
    if (Error error = NameMember(xml, element, entry, name, TransferNaming::kAsGiven)) {
        AbandonNamedMember(entry, name, error);
        // The member goes in no further, as a whole: what it holds is not named apart.
        xml.MarkReadWhole(element);
        return;
    }
    DoPreCommitProcessing(&xml, element, entry);
    // The key is listed only after the entry's own commit has succeeded, so an abandoned entry
    // never appears among the keys read.
    if (entry.Commit(true, nullptr)) {
        AbandonMember(entry);
        return;
    }
    ListMemberKey(entry.GetKey());
}

Error ObjectTransferBaseDirectory::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBBaseDirectoryEntry>(xml, element, AsDirectoryCatalog(GetCatalog()));
}

}  // namespace Zelto
