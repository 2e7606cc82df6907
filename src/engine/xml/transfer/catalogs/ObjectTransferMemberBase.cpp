/*
 * Holds what the transfers of the single catalogs share: obtaining a member to read into, naming
 * it, refusing it, and writing and reading member lists. A read either opens the member being
 * replaced, creates one under a new key, or creates one under the document's id, and then commits
 * or abandons it. Reads that answer only true or false leave the reason in mAbandonError, which
 * ReplaceMember looks at. Refusals outside a replacement are also counted in mClashCount and
 * logged when there is a logger. The clash kind given at construction selects the texts.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

#include <algorithm>
#include <ostream>

#include "basekit/core/ErrorString.h"
#include "basekit/text/Unicode.h"
#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

/// What stands between a member's name and its UUID in a clash entry.
constexpr std::u16string_view kUUIDOpening = u" (UUID ";
/// The texts of the members that the file holds already lie this far beyond the clash entries of their kinds.
constexpr int64_t kHeldAlreadyOffset = 100;

/// A member as a clash entry gives it: its name, quoted, and its UUID; either alone where it has no other.
unistring DescribeClashMember(const unistring& name, const unistring& uuid) {
    // The name Foo with the UUID AB12 gives "Foo" (UUID AB12) with the quotes, and without a name
    // just AB12. SplitClashMember takes this form apart again and tells a name by the opening
    // quote, so the two must change together.
    if (name.empty()) return uuid;
    unistring text = u'"' + name + u'"';
    if (!uuid.empty()) text += unistring(kUUIDOpening) + uuid + u')';
    return text;
}

/// The name and the UUID in a text that DescribeClashMember gave; one that is no quoted name is a UUID alone.
std::pair<std::u16string_view, std::u16string_view> SplitClashMember(std::u16string_view text) {
    // The views point into the text passed in, which must outlive them, and the name keeps its
    // quotes.
    if (!text.starts_with(u'"')) return {{}, text};
    // The search runs from the end because a name may itself contain the opening. A text without a
    // UUID ends with a quote and not with a bracket, so it is taken whole as a name.
    const size_t opening = text.rfind(kUUIDOpening);
    if (opening == std::u16string_view::npos || !text.ends_with(u')')) return {text, {}};
    const size_t start = opening + kUUIDOpening.size();
    // In "Foo" (UUID AB12) the opening is at 5 and 7 long, so the UUID starts at 12; of the 17
    // characters, 17 - 1 - 12 = 4 remain, which leaves out the closing bracket.
    return {text.substr(0, opening), text.substr(start, text.size() - 1 - start)};
}

}  // namespace

unistring FormatTransferLogEntry(ResourceId message, int code, const std::vector<unistring>& parameters) {
    // Only entries in the form that WriteClashEntry logs qualify. The range test relies on the
    // clash kinds lying between kFields and kLibrary, so a kind outside them would get its plain
    // message.
    const bool clash = code == Error::kIDExists && message.table == StringTable::kTransferLog &&
                       message.id >= static_cast<uint32_t>(TransferClashKind::kFields) &&
                       message.id <= static_cast<uint32_t>(TransferClashKind::kLibrary) && parameters.size() == 2;
    if (clash) {
        // A member that a document brought in keeps its id and name, but not always its UUID.
        const auto [name, uuid] = SplitClashMember(parameters[0]);
        const auto [existingName, existingUUID] = SplitClashMember(parameters[1]);
        // "Foo" (UUID A) and "Foo" (UUID B) count as the same member, since the names decide when
        // the document gives one. Without a name the UUIDs must match, case aside, and two empty
        // ones do not count as a match.
        const bool same =
            name.empty() ? !uuid.empty() && unistring(uuid).CaseInsensitiveEqual(existingUUID) : name == existingName;
        if (same) return FormatLocalized(message + kHeldAlreadyOffset, {unistring(name.empty() ? uuid : name)});
    }
    return FormatLocalized(message, parameters);
}

ObjectTransferMemberBase::ObjectTransferMemberBase(uint16_t type, TransferClashKind kind)
    : ObjectTransferCatalogBase(type), mClashKind(kind) {}

ObjectTransferMemberBase::~ObjectTransferMemberBase() = default;

std::u16string_view ObjectTransferMemberBase::BoolText(bool value) {
    return value ? kXMLEngine_True_Value : kXMLEngine_False_Value;
}

bool ObjectTransferMemberBase::IsTrue(const TF_XML_Results& xml, const TF_XML_Result* element,
                                      std::u16string_view attribute) {
    return ObjectTransferUtility::IsTrue(xml, element, attribute);
}

// More than a test: a match also marks the element as read, so call it only for an element that is
// really being handled.
bool ObjectTransferMemberBase::IsNamed(const TF_XML_Result* element, std::u16string_view name) {
    if (!element || !element->name.CaseInsensitiveEqual(name)) return false;
    element->MarkRead();
    return true;
}

// With anyName the parent's name is neither compared nor is the parent marked as read.
bool ObjectTransferMemberBase::MayWriteMember(const TF_XML_Result* catalogElement, bool anyName) const {
    if (!catalogElement || !GetCatalog()) return false;
    return anyName || IsNamed(catalogElement, GetXMLParentTag());
}

unistring ObjectTransferMemberBase::MapName(std::u16string_view category, const unistring& name) {
    return SetValueToMap(unistring(category), name, true);
}

void ObjectTransferMemberBase::EmbedMemberIdentity(TF_XML_Results& xml, TF_XML_Result* element,
                                                   const DBCatalogCommon& member, bool withOwner) {
    ObjectTransferUtility::EmbedTagList(this, xml, element, member.GetTagListString(), true);
    if (withOwner) ObjectTransferUtility::EmbedOwnerID(this, xml, element, member, GetOwnerID());
    ObjectTransferUtility::EmbedUUID(this, xml, element, member, false, false);
    ObjectTransferUtility::EmbedUUID(this, xml, element, member, true, true);
}

// A replacement key decides more than which member is opened: the refusals below neither count nor
// log while it is set, and leave their error to the caller.
bool ObjectTransferMemberBase::IsReplacing() const { return GetReplacementMemberKey() != nullptr; }

// In these modes the ids of the document are not kept, so they cannot clash. In the others a new
// member takes the document's id or is refused.
bool ObjectTransferMemberBase::CreatesNewKeys() const {
    const uint32_t mode = GetProcessingMode();
    return mode == ObjectTransferProcessingMode::kAddonInstall || mode == ObjectTransferProcessingMode::kAddonUpdate;
}

// An id attribute of 42 gives the key with serial 42, which CreateMember uses as the new member's
// own key.
HBAbstractKey ObjectTransferMemberBase::GetDocumentSerialKey(const TF_XML_Results& xml, const TF_XML_Result* element) {
    return HBAbstractKey::FromSerial(Unicode::StringToNumber(xml.GetAttribute(kXMLEngine_id_Attribute, element)));
}

Error ObjectTransferMemberBase::ObtainMember(TF_XML_Results& xml, const TF_XML_Result* element, DBCatalogMember& member,
                                             const HBAbstractKey& documentKey) {
    // The document's id plays no part in a replacement. The member may be open already and is then
    // used as it is.
    if (IsReplacing()) {
        member.SetKey(*GetReplacementMemberKey());
        return member.IsOpen() ? Error::kNone : member.Open(false);
    }
    return CreateMember(xml, element, member, documentKey, CreatesNewKeys());
}

Error ObjectTransferMemberBase::CreateMember(TF_XML_Results& xml, const TF_XML_Result* element, DBCatalogMember& member,
                                             const HBAbstractKey& documentKey, bool newKey) {
    // A new key can meet no existing member, so the clash test is skipped; members made this way
    // are not added to mCreatedCount.
    if (newKey) return member.Create();
    member.SetKey(documentKey);
    // Tested before Create so that the entry can describe both members. With the document id 12, a
    // member 12 in the file raises mClashCount and gives kIDExists; if 12 is free, the member is
    // created under it and mCreatedCount goes up. A failed Create changes neither count.
    if (member.Exists()) {
        LogIdClash(xml, element, member);
        ++mClashCount;
        return Error::kIDExists;
    }
    if (Error error = member.Create(documentKey)) return error;
    ++mCreatedCount;
    return {};
}

void ObjectTransferMemberBase::RefuseUnkeptId(const Error& error, const TF_XML_Results& xml,
                                              const TF_XML_Result* element, ResourceId message,
                                              ResourceId inUseMessage) {
    // kIDExists is left out because CreateMember has counted and logged it already, which would
    // otherwise happen twice. Replacements and new keys do not use the document's id, so there is
    // none to complain of.
    if (!error || error == Error::kIDExists || IsReplacing() || CreatesNewKeys()) return;
    // Counted before the logger is looked for, so the count is right even when nothing is logged.
    ++mClashCount;
    const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger();
    if (!logger) return;
    // An id that a file may keep can still be in use, as that of a member deleted in the same run.
    const bool inUse = error == Error::kInUse;
    logger->Log(inUse ? inUseMessage : message, inUse ? Error::kInUse : Error::kOutOfRange,
                xml.GetAttribute(kXMLEngine_name_Attribute, element),
                xml.GetAttribute(kXMLEngine_id_Attribute, element));
    logger->GetOStream().flush();
}

void ObjectTransferMemberBase::LogIdClash(const TF_XML_Results& xml, const TF_XML_Result* element,
                                          const DBCatalogMember& existing) {
    // A member made by the library has no UUID until something gives it one, so the entry names both members too;
    // relationships have no names, and go by their UUIDs alone.
    const UUniqueID uuid = existing.GetUUID(true);
    unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    // An account is known by the name that it signs in with.
    if (name.empty() && element && element->name == kXMLEngine_Account_Tag) {
        const TF_XML_Result* signIn = xml.GetNextChildByName(
            kXMLEngine_AccountName_Tag, xml.GetNextChildByName(kXMLEngine_Authentication_Tag, element));
        if (signIn) name = signIn->value;
    }
    WriteClashEntry(DescribeClashMember(name, ObjectTransferUtility::GetStandardUUID(xml, element)),
                    DescribeClashMember(existing.GetCatalog().GetMemberName(existing.GetKey()),
                                        uuid.IsNull() ? unistring() : uuid.ConvertToHex()));
}

void ObjectTransferMemberBase::WriteClashEntry(const unistring& inDocument, const unistring& existing) {
    const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger();
    if (!logger) return;
    // The number of the clash kind is itself the id of the message. FormatTransferLogEntry knows
    // such an entry by that id, the code kIDExists and exactly two parameters, so none of the
    // three can change alone.
    const ResourceId message{StringTable::kTransferLog, static_cast<uint32_t>(mClashKind)};
    logger->Log(message, Error::kIDExists, inDocument, existing);
    logger->GetOStream().flush();
}

Error ObjectTransferMemberBase::NameMember(const TF_XML_Results& xml, const TF_XML_Result* element,
                                           DBCatalogMember& member, const unistring& name,
                                           TransferNaming naming) const {
    unistring given = name;
    const M_DBNameList* names = GetCatalog() ? GetCatalog()->GetNameList() : nullptr;
    // Only the modes other than kAsGiven look for a free name. With kAsGiven, or without a name
    // list, the name goes in unchanged and a clash comes back as the error of SetName.
    if (naming != TransferNaming::kAsGiven && names)
        given = ObjectTransfer_MakeNameUnique(name, member.GetKey(), *names);
    Error error = member.SetName(given);
    // The lenient mode forgives this one error, so that a name which formulas find awkward does
    // not cost the whole member. Other errors still go back to the caller.
    if (naming == TransferNaming::kUniqueLenient && error.GetCode() == Error::kNameAwkwardInFormulas) {
        error = Error::kNone;
    }
    // Does nothing when the name was kept, so kAsGiven leads to no note.
    if (!error) NoteRenamed(xml, element, name, given, /*taken*/ true);
    return error;
}

namespace {

struct RenamedEntry {
    TransferClashKind kind;
    ResourceId text;
};

/// The kinds whose members a document may name with a name that the file changes.
constexpr RenamedEntry kRenamedTexts[] = {
    {TransferClashKind::kFields, StringId::kTransferFieldRenamed},
    {TransferClashKind::kTables, StringId::kTransferTableRenamed},
    {TransferClashKind::kTableOccurrences, StringId::kTransferOccurrenceRenamed},
    {TransferClashKind::kExternalDataSources, StringId::kTransferDataSourceRenamed},
};

}  // namespace

void ObjectTransferMemberBase::NoteRenamed(const TF_XML_Results& xml, const TF_XML_Result* element,
                                           const unistring& written, const unistring& kept, bool taken) const {
    if (written == kept || !element) return;
    // A kind without an entry is passed over silently, so a new kind whose members may be renamed
    // needs a line in the table to be reported.
    const auto entry = std::ranges::find(kRenamedTexts, mClashKind, &RenamedEntry::kind);
    if (entry == std::end(kRenamedTexts)) return;
    const unistring reason = Localized(taken ? StringId::kTransferNameTakenReason : StringId::kTransferNameUnfitReason);
    // The order is that of the placeholders in the localized texts: the name as written, the name
    // kept, the reason.
    const std::vector<unistring> parameters{Unicode::QuotedInPart(written), kept, reason};
    xml.NoteTakenAs(element, FormatLocalized(entry->text, parameters));
    // The note on the document is made with or without a logger. The entry has the code 0 because
    // the member does go in, under another name.
    if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
        logger->LogMessageEntry(entry->text, 0, parameters);
        logger->GetOStream().flush();
    }
}

// Gives up the member's pending changes and keeps the error, so that ReplaceMember can tell a
// failure even where the read itself only answers true or false.
Error ObjectTransferMemberBase::AbandonMember(DBCatalogMember& member, Error error) {
    member.Abort();
    mAbandonError = error;
    return error;
}

namespace {

struct NameTakenEntry {
    TransferClashKind kind;
    TransferNameTakenTexts texts;
};

/// The kinds whose members keep the names that documents give them, and so refuse a name that is taken.
constexpr NameTakenEntry kNameTakenTexts[] = {
    {TransferClashKind::kAccounts, {StringId::kTransferAccountNameTaken, StringId::kTransferAccountRenameTaken}},
    {TransferClashKind::kPrivilegeSets,
     {StringId::kTransferPrivilegeSetNameTaken, StringId::kTransferPrivilegeSetRenameTaken}},
    {TransferClashKind::kValueLists, {StringId::kTransferValueListNameTaken, StringId::kTransferValueListRenameTaken}},
    {TransferClashKind::kFunctions, {StringId::kTransferFunctionNameTaken, StringId::kTransferFunctionRenameTaken}},
    {TransferClashKind::kBaseDirectories,
     {StringId::kTransferBaseDirectoryNameTaken, StringId::kTransferBaseDirectoryRenameTaken}},
    {TransferClashKind::kExtendedPrivileges,
     {StringId::kTransferExtensionNameTaken, StringId::kTransferExtensionRenameTaken}},
};

}  // namespace

Error ObjectTransferMemberBase::AbandonNamedMember(DBCatalogMember& member, const unistring& name, const Error& error) {
    // Only a name that is taken, in a kind listed above, gets a text of its own; the rest are
    // simply abandoned.
    if (error == Error::kNameExists) {
        for (const NameTakenEntry& entry : kNameTakenTexts) {
            if (entry.kind == mClashKind) return RefuseTakenName(member, name, entry.texts);
        }
    }
    return AbandonMember(member);
}

Error ObjectTransferMemberBase::RefuseTakenName(DBCatalogMember& member, const unistring& name,
                                                const TransferNameTakenTexts& texts) {
    // The texts are built before the member is abandoned, since they draw on its catalog, its key
    // and its stored name.
    const DBCatalog& catalog = member.GetCatalog();
    const M_DBNameList* names = catalog.GetNameList();
    const HBAbstractKey holder = names ? names->GetKeyHoldingName(name, member.GetKey()) : KUnknown;
    const unistring holderName = catalog.GetMemberName(holder);
    // The stored name is the member's own until the change that failed here.
    const bool renamed = IsReplacing();
    // A replacement needs three names and a new member two. Renaming f to g where g is held gives
    // f, g and the holder's name; creating g gives g and the holder's name. The message chosen
    // below must fit that number.
    const std::vector<unistring> parameters =
        renamed ? std::vector{catalog.GetMemberName(member.GetKey()), name, holderName} : std::vector{name, holderName};
    const ResourceId message = renamed ? texts.renamed : texts.created;
    // A replacement refuses through the error alone, whose text AbandonMember keeps.
    if (!renamed) {
        ++mClashCount;
        if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
            logger->LogMessageEntry(message, Error::kNameExists, parameters);
            logger->GetOStream().flush();
        }
    }
    return AbandonMember(member, ErrorString(Error::kNameExists, FormatLocalized(message, parameters)));
}

// True means that the element was refused and the caller must stop. It expects to run before a
// member is obtained, since it sets the error without aborting anything.
bool ObjectTransferMemberBase::RefuseNameless(const TF_XML_Results& xml, const TF_XML_Result* element) {
    if (!element || !xml.GetAttribute(kXMLEngine_name_Attribute, element).empty()) return false;
    // The marker that ends a folder may go without a name, as nothing calls it.
    if (xml.GetAttribute(kXMLEngine_isFolder_Attribute, element).CaseInsensitiveEqual(kXMLEngine_Marker_Value)) {
        return false;
    }
    // Nameless siblings all have one place by name, so the place counts them.
    uint64_t index = 1;
    const TF_XML_Result* parent = element->parent;
    // Counts the earlier siblings with the same tag, starting from 1: after two other
    // CustomFunction elements the place ends in /CustomFunction[3], however many elements of other
    // names stand between. Without a parent the loop does not run and the index stays 1.
    for (const TF_XML_Result* sibling = parent ? xml.GetFirstChild(parent) : nullptr; sibling && sibling != element;
         sibling = sibling->next) {
        if (sibling->name == element->name) ++index;
    }
    const unistring place = (parent ? TF_XML_Results::PlaceOf(*parent) : unistring()) + u"/" + element->name + u"[" +
                            unistring::NumToString(index) + u"]";
    // Marks what the element holds as read too, so that the refusal is reported once and not again
    // for its contents.
    xml.MarkReadWhole(element);
    const std::vector<unistring> parameters{element->name, place};
    if (!IsReplacing()) {
        ++mClashCount;
        if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
            logger->LogMessageEntry(StringId::kTransferMemberNameless, Error::kWrongFileType, parameters);
            logger->GetOStream().flush();
        }
    }
    mAbandonError = ErrorString(Error::kWrongFileType, FormatLocalized(StringId::kTransferMemberNameless, parameters));
    return true;
}

Error ObjectTransferMemberBase::RefuseMissingReference(DBCatalogMember& member, ResourceId message, Error::Code code,
                                                       const std::vector<unistring>& parameters) {
    // As with a taken name, a replacement hands the text back only in the error, while a paste
    // also counts and logs it.
    if (!IsReplacing()) {
        ++mClashCount;
        if (const std::shared_ptr<DBLogger>& logger = GetXMLDeserializeLogger()) {
            logger->LogMessageEntry(message, code, parameters);
            logger->GetOStream().flush();
        }
    }
    return AbandonMember(member, ErrorString(code, FormatLocalized(message, parameters)));
}

void ObjectTransferMemberBase::ListMemberKey(const HBAbstractKey& key) {
    // The key list is optional; without one the member is stored but not listed.
    if (GetKeys()) GetKeys()->push_back(key);
}

// The caller's member is pointed at the replacement key and then reads itself from the element.
Error ObjectTransferMemberBase::ReplaceMember(TF_XML_Results& xml, TF_XML_Result* element, DBCatalogMember& member,
                                              bool answerIgnored) {
    if (!element || !IsReplacing()) return Error::kUnknown;
    member.SetKey(*GetReplacementMemberKey());
    BeginMemberRead();
    // With answerIgnored a false answer is let pass, but an error left in mAbandonError still
    // makes the replacement fail. The caller gets a plain kUnknown; the details stay in
    // mAbandonError.
    if (!member.CallDeserializeFromXML(xml, element, this) && !answerIgnored) return Error::kUnknown;
    return mAbandonError ? Error::kUnknown : Error::kNone;
}

TF_XML_Result* ObjectTransferMemberBase::AddCountedCatalogElement(TF_XML_Results& xml, TF_XML_Result* element,
                                                                  const DBCatalog& catalog) {
    TF_XML_Result* node = xml.AddChild(GetXMLParentTag(), {}, element);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(catalog.GetMemberCount(false)), node);
    return node;
}

void ObjectTransferMemberBase::EmbedMemberList(TF_XML_Results& xml, TF_XML_Result* catalogElement,
                                               const DBCatalog& catalog, DBCatalogMember& member) {
    TF_XML_Result* list = xml.AddChild(kXMLEngine_ObjectList_Tag, {}, catalogElement);
    // The count is that of the whole catalog, so it can be higher than the number of elements that
    // the keys bring.
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(catalog.GetMemberCount(false)), list);
    // Leaves the list in place but empty, so that the catalog element has the same shape with or
    // without keys.
    if (!GetKeys()) return;
    for (const HBAbstractKey& key : *GetKeys()) {
        // One member object serves all the keys in turn, so the caller finds it set to the last
        // one afterwards.
        member.SetKey(key);
        member.CallSerializeToXML(xml, list, this);
    }
}

void ObjectTransferMemberBase::EmbedCatalogUUIDs(TF_XML_Results& xml, TF_XML_Result* catalogElement,
                                                 const DBCatalog& catalog) {
    ObjectTransferUtility::EmbedUUID(this, xml, catalogElement, catalog, false, false);
    ObjectTransferUtility::EmbedUUID(this, xml, catalogElement, catalog, true, false);
}

void ObjectTransferMemberBase::ReadMemberList(TF_XML_Results& xml, const TF_XML_Result* catalogElement,
                                              DBCatalog& catalog) {
    const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_ObjectList_Tag, catalogElement);
    for (TF_XML_Result* member = xml.GetFirstChild(list); member; member = member->next) {
        // Every child gets a member of its own, with no key until the read settles it. The answer
        // is dropped, so one that fails does not keep the next from being read.
        catalog.MakeMember(KUnknown)->CallDeserializeFromXML(xml, member, this);
    }
}

}  // namespace Zelto
