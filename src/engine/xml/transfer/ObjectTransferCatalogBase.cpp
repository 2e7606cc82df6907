/*
 * Moves members of a catalog through the clipboard as one XML document. Copying builds a tree in
 * memory, puts the reference index on its root, lets the subclass serialize the members and only
 * then touches the clipboard. Pasting parses the clipboard text, locates the first item, opens the
 * catalog if needed, reserves members through the shared reference mapper and lets the subclass
 * read them. The pre-commit methods then settle owner and UUIDs for each member or list item.
 */
#include "engine/xml/transfer/ObjectTransferCatalogBase.h"

#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/theme/ImageMemoryManager.h"
#include "engine/xml/transfer/ObjectTransferClipboardInterface.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

/// Comments and blanks between elements are dropped; DTDs are neither loaded nor required.
constexpr uint32_t kPasteParserOptions = TF_XML_Settings::kNoDTDValidation | TF_XML_Settings::kReserved |
                                         TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks;
constexpr uint32_t kCopyOutputFlags = TF_XML_Results::kClipboardForms;

bool ClipboardText(unistring& text) {
    ObjectTransferClipboardInterface* clipboard = ObjectTransferServicesBase::GetClipboard();
    Text content;
    if (!clipboard || !clipboard->Get(content)) return false;
    // Get answers with an Error, so success has to be asked for with IsOK; returned as it is, a
    // failure would read as true.
    return content.Get(text).IsOK();
}

}  // namespace

ObjectTransferCatalogBase::ObjectTransferCatalogBase(uint16_t type) : ObjectTransferBase(type) {}

ObjectTransferCatalogBase::~ObjectTransferCatalogBase() = default;

Error ObjectTransferCatalogBase::PrecreateCatalogMember(HBAbstractKey& /*key*/) { return Error::kCommandInvalid; }

void ObjectTransferCatalogBase::SetCatalogs(DBCatalog* catalog, DBCatalog* second) {
    ObjectTransferBase::SetCatalogs(catalog, second);
    // A null catalog leaves the earlier manager in place. A new catalog destroys it, so a pointer
    // taken from GetImageManager must not be kept across this call.
    if (catalog) mImageManager = std::make_unique<ImageMemoryManager>(catalog->GetFileUser());
}

bool ObjectTransferCatalogBase::CanTransfer(bool copying) { return copying || RelevantXMLOnClipboard(); }

bool ObjectTransferCatalogBase::RelevantXMLOnClipboard() {
    unistring text;
    if (!ClipboardText(text)) return false;
    // This is a plain text search, not a parse: a text that passes may still fail to parse. The
    // second search starts at the root tag, so a parent tag that occurs only before it does not
    // count.
    const size_t root = text.find(kXMLEngine_TFObjectTransfer_Root_Tag);
    return root != unistring::npos && text.find(GetXMLParentTag(), root) != unistring::npos;
}

void ObjectTransferCatalogBase::PutDocumentOnClipboard(const Results& xml) {
    ObjectTransferClipboardInterface* clipboard = ObjectTransferServicesBase::GetClipboard();
    Text document;
    // A failed write returns before Put, which leaves the clipboard's former content in place.
    if (!clipboard || TF_XML().WriteBuffer(xml, document, kTFXML_XMLHeader_UTF16NoBOM)) return;
    clipboard->Put(document);
}

void ObjectTransferCatalogBase::IndexCopiedMembers(TF_XML_Results& xml, TF_XML_Result* root, const KeyList& keys) {
    // Three copied keys give a count of "3"; the count comes from the key list, before any member
    // is serialized.
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(keys.size()), root);
    ObjectTransfer_ReferenceMapper& mapper = GetReferenceMapper();
    mapper.SetCatalog(GetCatalog());
    for (const HBAbstractKey& key : keys) {
        // Each entry pairs a member's name with its serial key as decimal text, so a member under
        // serial 12 is indexed as "12".
        mapper.AddReference(GetCatalog()->GetMemberName(key), unistring::NumToString(key.GetSerialKeyValue()));
    }
    mapper.SaveReferences(xml, root);
}

bool ObjectTransferCatalogBase::TransferFromSource(KeyList* keys) {
    if (!GetCatalog() || !ObjectTransferServicesBase::GetClipboard() || !CanTransfer(true)) return false;
    const Results xml = MakeRefCounted<TF_XML_Results>(kCopyOutputFlags);
    TF_XML_Result* root = PrepNewXML(*xml);
    // Without keys or a root there is nothing to write, yet the copy counts as started: the result
    // is true and the clipboard is unchanged.
    if (!keys || !root) return true;
    SetKeys(keys);
    IndexCopiedMembers(*xml, root, *keys);
    if (SerializeToXML(*xml, root)) PutDocumentOnClipboard(xml);
    return true;
}

bool ObjectTransferCatalogBase::ReadClipboardDocument(Results& xml, bool& parsed) {
    // Cleared first, so that each early exit below reports an unparsed document without setting it
    // again.
    parsed = false;
    TF_XML* support = ObjectTransferServicesBase::GetXMLSupport();
    ObjectTransferClipboardInterface* clipboard = ObjectTransferServicesBase::GetClipboard();
    Text content;
    if (!support || !clipboard || !clipboard->Get(content)) return false;

    const RefCountedObjPtr<TF_XML_Parser> parser = support->GetParser(TF_XML_Parser::kDOM);
    if (!parser) return true;
    RefCountedObjPtr<TF_XML_Settings> settings = parser->GetSettings();
    settings->SetOption(kPasteParserOptions, true);
    // Initialize and the text conversion below answer with an error that tests true on failure, so
    // these branches are the failing ones. They return true because the paste had its clipboard
    // content and thus counts as started.
    if (parser->Initialize(settings)) return true;
    unistring text;
    if (content.Get(text)) return true;
    // The input is built from a pointer into `text`, so the string must stay alive and unchanged
    // until GetResults has returned.
    const TF_XML_Parser::Input input = parser->GetInputSource(text.data(), text.size());
    if (!input) return true;
    // The caller's tree is replaced only here. After a failed parse it may be set all the same, so
    // callers must go by `parsed` and not by whether the tree is there.
    xml = MakeRefCounted<TF_XML_Results>(0);
    parsed = parser->GetResults(input, xml, MakeRefCounted<TF_XML_Errors>()).IsOK();
    return true;
}

// The order of the steps matters: references are loaded, then narrowed to the members present, and
// only then are objects made. With ids 4, 7 and 9 in the index and members 4 and 9 in the
// document, 7 is dropped and two members are asked for.
void ObjectTransferCatalogBase::PrecreateIndexedMembers(TF_XML_Results& xml, const TF_XML_Result* indexed,
                                                        const TF_XML_Result* members, KeyList& keys) {
    ObjectTransfer_ReferenceMapper& mapper = GetReferenceMapper();
    mapper.SetCatalog(GetCatalog());
    mapper.LoadReferences(xml, indexed);
    // A document written by hand may bring no index: its members' own ids stand for one.
    if (mapper.GetReferences().empty()) mapper.IndexMembers(xml, members);
    // An index may name members that the document does not hold; a member reserved for one would stay empty.
    mapper.KeepReferencesOf(xml, members);
    // Most classes cannot reserve members and answer with an error at once; they create each member as they read it.
    (void)mapper.CreateObjects(this, keys);
}

bool ObjectTransferCatalogBase::TransferToDestination(KeyList* keys) {
    if (!GetCatalog() || !ObjectTransferServicesBase::GetXMLSupport() || !ObjectTransferServicesBase::GetClipboard() ||
        !CanTransfer(true)) {
        return false;
    }
    Results xml;
    bool parsed = false;
    if (!ReadClipboardDocument(xml, parsed)) return false;
    if (!parsed) return true;
    TF_XML_Result* first = LocateFirstItemNode(*xml);
    if (!first) return true;
    // The catalog is opened before members are reserved, so that a failed read of a schema's catalog takes back the
    // reserved members along with those it read.
    DBCatalog& catalog = *GetCatalog();
    // Remembers who opened the catalog. One that was open already belongs to the caller, who must
    // commit or abort it; this method does neither then.
    const bool opened = !catalog.IsOpen();
    if (opened && catalog.Open(false)) return true;
    SetKeys(keys);
    // The index is looked up below the root element, whereas the members hang below the first item
    // node. Without a key list no member is reserved, and the read starts directly.
    if (keys) PrecreateIndexedMembers(*xml, xml->GetNextByName(kXMLEngine_TFObjectTransfer_Root_Tag), first, *keys);
    const bool read = DeserializeFromXML(*xml, first);
    // What this paste opened it also closes: a failed read is dropped, which for a schema's catalog takes back the
    // members committed since Open, so that the destination stays as it was.
    if (!opened) return true;
    // A failed read short-circuits, so Commit is not attempted after it; a Commit that returns an
    // error ends in Abort too.
    if (!read || catalog.Commit()) catalog.Abort();
    return true;
}

bool ObjectTransferCatalogBase::KeepsDocumentIdentities() const {
    // Plain kSaveAsXML does not count here, although both save modes share a root tag.
    return GetProcessingMode() == ObjectTransferProcessingMode::kSaveAsXMLForTools;
}

void ObjectTransferCatalogBase::DoPreCommitProcessing(TF_XML_Results* xml, const TF_XML_Result* element,
                                                      DBCatalogCommon& member) {
    if (!xml || !element) return;
    ObjectTransferUtility::ExtractAndSetTagList(this, *xml, element, &member);
    // An add-on's installation stamps its own owner id on everything it brings.
    if (GetProcessingMode() == ObjectTransferProcessingMode::kAddonInstall ||
        !ObjectTransferUtility::ExtractAndSetOwnerID(this, *xml, element, member)) {
        // Reached in an add-on installation, where the element's owner id is not even looked at,
        // or when the element yields none.
        member.SetOwnerID(GetOwnerID());
    }
    // Only a successful extraction ends here. If the element gives no UUIDs to keep, the member is
    // treated as in the other modes.
    if (KeepsDocumentIdentities() && ObjectTransferUtility::ExtractAndKeepUUIDs(this, *xml, element, member)) return;
    ObjectTransferUtility::ExtractUUIDAndSetSourceUUID(this, *xml, element, member);
}

void ObjectTransferCatalogBase::DoPreCommitProcessing_ObjList(TF_XML_Results* xml, const TF_XML_Result* element,
                                                              DBCatalogItemList* list, const HBAbstractKey& item) {
    if (!xml || !element || !list) return;
    if (!ObjectTransferUtility::ExtractAndSetOwnerID(this, *xml, element, *list, item)) {
        list->SetOwnerID(item, GetOwnerID());
    }
    if (KeepsDocumentIdentities() && ObjectTransferUtility::ExtractAndKeepUUIDs(this, *xml, element, *list, item)) {
        return;
    }
    // The extraction comes first because it also sets the source UUID; the test for an own UUID
    // runs only when it succeeded. An item that already has its own UUID therefore keeps it and
    // gains just the source.
    if (ObjectTransferUtility::ExtractUUIDAndSetSourceUUID(this, *xml, element, *list, item) &&
        !list->HasUUID(item, true)) {
        list->SetUUID(item, UUniqueID::Generate(), true);
    }
}

}  // namespace Zelto
