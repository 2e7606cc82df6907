#pragma once

#include <memory>

#include "engine/xml/transfer/ObjectTransferBase.h"

namespace Zelto {

class DBCatalogCommon;
class DBCatalogMember;
class ImageMemoryManager;
class Text;

/// The base of the transfers that copy and paste whole members of a catalog. A copy writes the header, an index of the
/// copied members and the members; a paste reads the clipboard, reserves a new member per indexed id where the class
/// can, opens the destination catalog and has the subclass read the members. Subclasses give each member they create
/// its identity through DoPreCommitProcessing before they commit it.
class ObjectTransferCatalogBase : public ObjectTransferBase {
public:
    explicit ObjectTransferCatalogBase(uint16_t type);
    ~ObjectTransferCatalogBase() override;

    /// Made anew for the catalog's file each time a catalog is set; null before.
    ImageMemoryManager* GetImageManager() const { return mImageManager.get(); }

    /// Reserves a new, empty member and fills its key. kCommandInvalid where the class cannot.
    virtual Error PrecreateCatalogMember(HBAbstractKey& key);
    /// Tidies a member after it was read.
    virtual void PostCatalogMemberCleanup(DBCatalogMember& /*member*/) {}
    /// Gives a pasted member its tags, owner id and source UUID from its element. Nothing without a tree or element.
    /// A file made from a saved document keeps the document's UUIDs as the member's own and source UUIDs instead, so
    /// that its save gives them again and a patch between saves of the two files matches the members.
    virtual void DoPreCommitProcessing(TF_XML_Results* xml, const TF_XML_Result* element, DBCatalogCommon& member);
    /// The same for an item of a list; an item that brought a UUID and has none of its own gets a new one.
    virtual void DoPreCommitProcessing_ObjList(TF_XML_Results* xml, const TF_XML_Result* element,
                                               DBCatalogItemList* list, const HBAbstractKey& item);

    void SetCatalogs(DBCatalog* catalog, DBCatalog* second) override;
    /// Copies the members to the clipboard. False when no catalog or clipboard is there or copying is refused; true
    /// once started, whatever happens later, and then the clipboard changes only when the whole document was written.
    bool TransferFromSource(KeyList* keys) override;
    /// Pastes the clipboard's members; `keys` receives the keys of pre-created members. False when no catalog,
    /// clipboard, XML toolkit or clipboard text is there or the transfer is refused; true once started. A catalog that
    /// the paste had to open is committed after a successful read and aborted after a failed one; with a catalog of a
    /// DBSchema a failed read therefore leaves it as it was.
    bool TransferToDestination(KeyList* keys) override;
    /// True for copying; for pasting, RelevantXMLOnClipboard.
    bool CanTransfer(bool copying) override;
    /// Whether the clipboard text holds "TFObjectTransfer" and, after it, this class's enclosing element.
    bool RelevantXMLOnClipboard() override;

    using ObjectTransferBase::TransferFromSource;
    using ObjectTransferBase::TransferToDestination;

    /// Reserves a new member for each id that the "PasteIndexList" below `indexed` names and one of the children of
    /// `members` has (without an index, for each id of those children), so that members that name each other find
    /// each other whatever their order; `keys` receives their keys. Nothing where the class cannot reserve members: it
    /// creates each as it reads it.
    /// Whether a member that the transfer reads keeps the UUIDs that its element gives: in a file made from a save.
    bool KeepsDocumentIdentities() const;

    void PrecreateIndexedMembers(TF_XML_Results& xml, const TF_XML_Result* indexed, const TF_XML_Result* members,
                                 KeyList& keys);

protected:
    /// Reads the clipboard into a new tree, as every paste does: false when the paste cannot start; else true, with
    /// `parsed` telling whether the text parsed.
    static bool ReadClipboardDocument(Results& xml, bool& parsed);
    /// Renders the tree with the UTF-16 declaration and puts it on the clipboard when that succeeds.
    static void PutDocumentOnClipboard(const Results& xml);

private:
    void IndexCopiedMembers(TF_XML_Results& xml, TF_XML_Result* root, const KeyList& keys);

    std::unique_ptr<ImageMemoryManager> mImageManager;
};

}  // namespace Zelto
