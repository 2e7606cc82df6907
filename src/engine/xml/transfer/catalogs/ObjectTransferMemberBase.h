#pragma once

#include <cstdint>
#include <string_view>

#include "datacore/resource/DBResource.h"
#include "engine/xml/transfer/ObjectTransferCatalogBase.h"

namespace Zelto {

class DBCatalog;
class DBCatalogCommon;
class DBCatalogMember;

/// How the transfer log names a catalog when a pasted member is refused because its id is taken: the entry of that
/// number in the transfer log's string table.
enum class TransferClashKind : uint16_t {
    kFields = 3,
    kRelationships = 4,
    kScripts = 5,
    kValueLists = 6,
    kLayouts = 7,
    kPersistentData = 8,
    kTables = 9,
    kTableOccurrences = 10,
    kThemes = 11,
    kBaseDirectories = 12,
    kExternalDataSources = 13,
    kMenuSets = 14,
    kMenus = 15,
    kAuthFiles = 16,
    kExtendedPrivileges = 17,
    kPrivilegeSets = 18,
    kAccounts = 19,
    kFunctions = 20,
    kLibrary = 21,
};

/// The text of a transfer log entry, as a logger writes it: that of its message, but for a clash entry of a document's
/// member and a file's of one name, or of one UUID where they have no names, which says in words that the file holds
/// the member already, as when a document is applied or pasted a second time.
unistring FormatTransferLogEntry(ResourceId message, int code, const std::vector<unistring>& parameters);

/// The texts that tell why a member cannot take a name that another member has: a new member's ("^1" the name, "^2"
/// the holder's) and a renamed member's ("^1" its name, "^2" the new name, "^3" the holder's).
struct TransferNameTakenTexts {
    ResourceId created;
    ResourceId renamed;
};

/// How a member reader names the member it reads.
enum class TransferNaming : uint8_t {
    kUnique,         ///< Made unique in the catalog; any error of SetName refuses the member.
    kUniqueLenient,  ///< Made unique; the warning that a name reads awkwardly in formulas is accepted.
    kAsGiven,        ///< Taken as the document gives it; any error refuses the member.
};

/// The base of the catalog transfer classes that write one member as one element and read such an element into a new
/// member, into a member under the document's id, or over the member that replacement key B names. It holds the steps
/// that those writers and readers share, and remembers why the last member read was abandoned, so that Replace can
/// report it. Used by one thread at a time, as every transfer object.
class ObjectTransferMemberBase : public ObjectTransferCatalogBase {
public:
    ObjectTransferMemberBase(uint16_t type, TransferClashKind kind);
    ~ObjectTransferMemberBase() override;

    TransferClashKind GetClashKind() const { return mClashKind; }
    /// Why the last member read was abandoned after it was obtained (kXMLInsufficient, or the naming error where a
    /// class keeps that); kNone when it was not.
    Error GetAbandonError() const { return mAbandonError; }

    /// "True" or "False".
    static std::u16string_view BoolText(bool value);
    /// Whether the boolean attribute of the element is "True", ignoring case: false where it is missing or "False",
    /// and for any other word, which is noted as one that it does not take (ObjectTransferUtility::ReadBoolean).
    static bool IsTrue(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute);
    /// Whether the element is there and has that name, ignoring case.
    static bool IsNamed(const TF_XML_Result* element, std::u16string_view name);

protected:
    // Writing

    /// The first steps of every member writer: false without a catalog element or a catalog, or when the element is
    /// not named as GetXMLParentTag, ignoring case (unless `anyName`).
    bool MayWriteMember(const TF_XML_Result* catalogElement, bool anyName = false) const;
    /// The text that the document holds for a name: SetValueToMap under the catalog's category.
    unistring MapName(std::u16string_view category, const unistring& name);
    /// The children that members share, in writing order: "TagList" (always), "OwnerID" when `withOwner` (the
    /// transfer's owner id, else the member's), "SourceUUID" when the member has one, and "UUID" with who changed it
    /// last. The document shows them in the reverse order.
    void EmbedMemberIdentity(TF_XML_Results& xml, TF_XML_Result* element, const DBCatalogCommon& member,
                             bool withOwner);

    // Reading

    /// Forgets why the last member was abandoned. Each reader calls it first.
    void BeginMemberRead() { mAbandonError = Error::kNone; }
    /// Whether replacement key B is set.
    bool IsReplacing() const;
    /// Whether members are made under new keys whatever their ids: installing or updating an add-on.
    bool CreatesNewKeys() const;
    /// The "id" attribute as an unsigned 64-bit decimal serial key.
    static HBAbstractKey GetDocumentSerialKey(const TF_XML_Results& xml, const TF_XML_Result* element);
    /// Points `member` at the member to read and leaves it open: the member of replacement key B; a new one under a
    /// new key in CreatesNewKeys; else a new one under `documentKey`, counted as created. A taken `documentKey` is
    /// logged and counted as a clash and gives kIDExists; otherwise the error of Open or Create.
    Error ObtainMember(TF_XML_Results& xml, const TF_XML_Result* element, DBCatalogMember& member,
                       const HBAbstractKey& documentKey);
    /// Points `member` at a new, open member: under a new key with `newKey`, else under `documentKey`, counted as
    /// created once it is made. A taken `documentKey` is logged and counted as a clash and gives kIDExists; otherwise
    /// the error of Create.
    Error CreateMember(TF_XML_Results& xml, const TF_XML_Result* element, DBCatalogMember& member,
                       const HBAbstractKey& documentKey, bool newKey);
    /// After ObtainMember failed with `error`: when the member could not be made under the document's id although no
    /// member has it, counts the member as failed, since the document cannot come in whole, and logs `message` with
    /// the element's name and id (error kOutOfRange), or `inUseMessage` (error kInUse) where the id is one that a file
    /// may keep but that is in use, as that of a member deleted in the same run. Nothing for a clash, a replacement or
    /// new keys.
    void RefuseUnkeptId(const Error& error, const TF_XML_Results& xml, const TF_XML_Result* element, ResourceId message,
                        ResourceId inUseMessage);
    /// The clash entry of the transfer log: the name and the UUID that the element gives, and the existing member's.
    /// Without a logger, nothing is written; the caller counts the clash all the same. A class whose members are known
    /// by something else gives those two texts instead.
    virtual void LogIdClash(const TF_XML_Results& xml, const TF_XML_Result* element, const DBCatalogMember& existing);
    /// Writes one clash entry with the two texts and flushes the logger; nothing without a logger.
    void WriteClashEntry(const unistring& inDocument, const unistring& existing);
    /// The element's "name" under the naming rule, set on the open member. kNone, or the error of SetName that the rule
    /// refuses. A name that the rule changes is named (NoteRenamed).
    Error NameMember(const TF_XML_Results& xml, const TF_XML_Result* element, DBCatalogMember& member,
                     const unistring& name, TransferNaming naming) const;
    /// Names a member that the file keeps under another name than the document gives it, with both names, after the
    /// command's summary and in the transfer log: `taken` where another member has the name (compared without regard
    /// to case), else because the name is one that the file cannot keep as written. Nothing where the names agree.
    void NoteRenamed(const TF_XML_Results& xml, const TF_XML_Result* element, const unistring& written,
                     const unistring& kept, bool taken) const;
    /// Aborts the member and keeps `error` as the reason it was abandoned. Returns `error`.
    Error AbandonMember(DBCatalogMember& member, Error error = Error::kXMLInsufficient);
    /// Abandons the open member, whose naming with `name` failed with `error`. A name that another member has gives a
    /// reason (kNameExists) that names both, where the catalog's kind has words for it; a new member is then also
    /// logged and counted as a clash, since the document cannot come in whole. Returns the reason.
    Error AbandonNamedMember(DBCatalogMember& member, const unistring& name, const Error& error);
    /// Refuses an element whose "name" is missing or empty, where every member of the kind has one: logs the entry
    /// that names its place among its siblings (kWrongFileType) and, for a new member, counts it as one that the
    /// document cannot bring in whole; the element is marked read whole. False for an element with a name, or for a
    /// folder's end marker ("isFolder" "Marker"), which needs none.
    bool RefuseNameless(const TF_XML_Results& xml, const TF_XML_Result* element);
    /// Abandons the open member, which names a member that neither the document nor the file has: the reason is
    /// `message` with `parameters` under `code`; a new member is also logged and counted as a clash, since the
    /// document cannot come in whole. Returns the reason.
    Error RefuseMissingReference(DBCatalogMember& member, ResourceId message, Error::Code code,
                                 const std::vector<unistring>& parameters);
    /// Appends the key of a member read and committed to the key list, when one is set.
    void ListMemberKey(const HBAbstractKey& key);

    /// The common replace: reads the element into `member`, which stands on replacement key B, through the member's
    /// hand-over. kUnknown without replacement key B, when the reader refused the element (unless `answerIgnored`, for
    /// readers that answer alike on every path), or when it abandoned the member; kNone otherwise, also when the
    /// member did not exist or could not be opened.
    Error ReplaceMember(TF_XML_Results& xml, TF_XML_Result* element, DBCatalogMember& member,
                        bool answerIgnored = false);
    /// ReplaceMember with a `Member` of the catalog on replacement key B; kUnknown without the catalog or the key.
    template <class Member, class Catalog>
    Error ReplaceOnKeyB(TF_XML_Results& xml, TF_XML_Result* element, Catalog* catalog, bool answerIgnored = false) {
        if (!catalog || !IsReplacing()) return Error::kUnknown;
        Member member(*catalog, *GetReplacementMemberKey());
        return ReplaceMember(xml, element, member, answerIgnored);
    }

    // Whole catalogs

    /// Adds the catalog element (GetXMLParentTag) under `element`, counting the catalog's members in "membercount".
    TF_XML_Result* AddCountedCatalogElement(TF_XML_Results& xml, TF_XML_Result* element, const DBCatalog& catalog);
    /// Adds "ObjectList" under the catalog element, counting the catalog's members in "membercount", and writes into
    /// it each member of the key list through `member`, which is pointed at each key in turn.
    void EmbedMemberList(TF_XML_Results& xml, TF_XML_Result* catalogElement, const DBCatalog& catalog,
                         DBCatalogMember& member);
    /// The catalog's own "SourceUUID" and "UUID", without who changed it.
    void EmbedCatalogUUIDs(TF_XML_Results& xml, TF_XML_Result* catalogElement, const DBCatalog& catalog);
    /// Reads every child of the element's "ObjectList" through a new member of the catalog.
    void ReadMemberList(TF_XML_Results& xml, const TF_XML_Result* catalogElement, DBCatalog& catalog);

private:
    Error RefuseTakenName(DBCatalogMember& member, const unistring& name, const TransferNameTakenTexts& texts);

    TransferClashKind mClashKind;
    Error mAbandonError;
};

}  // namespace Zelto
