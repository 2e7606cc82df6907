// Owner ids, UUIDs and the identity utilities of add-ons and patches.

#include <cctype>

#include "basekit/crypto/CRCContext.h"
#include "basekit/crypto/SHA256.h"
#include "basekit/text/ASCIICase.h"
#include "basekit/text/DBObjectTags.h"
#include "datacore/catalog/DBCatalogCommon.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/objects/GraphLayoutObjectStore.h"
#include "engine/layout/objects/ObjectFlags.h"
#include "engine/layout/objects/buttons/ButtonLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto::ObjectTransferUtility {

namespace {

/// What ends a tag whose name carries no random part.
constexpr std::u16string_view kFixedGUIDTagTail = u"_TFI_00000000001";

/// In these modes the document leaves the file, so it names no user.
bool HidesUserNames(const IObjectTransfer* transfer) {
    using Mode = ObjectTransferProcessingMode;
    const auto mode = GetTransferProcessingMode(transfer);
    return mode == Mode::kDefaultFields || mode == Mode::kDynamicTemplate || mode == Mode::kAddon ||
           mode == Mode::kSnippetOther;
}

// Chooses between the two elements that can stand side by side: the member's own UUID, and that of
// the member it came from.
std::u16string_view UUIDTag(bool own) { return own ? kXMLEngine_UUID_Tag : kXMLEngine_SourceUUID_Tag; }

// An empty owner adds no element, which ExtractOwnerID later reports as false.
TF_XML_Result* AddOwnerID(TF_XML_Results& xml, TF_XML_Result* element, const unistring& owner) {
    return owner.empty() ? nullptr : xml.AddChild(kXMLEngine_OwnerID_Tag, owner, element);
}

/// The owner id of the "OwnerID" child as a UUID's text; empty when there is none or it is no UUID.
unistring ReadOwnerID(const TF_XML_Results& xml, const TF_XML_Result* element) {
    UUniqueID owner;
    if (!ExtractOwnerID(nullptr, xml, element, owner)) return {};
    return owner.ConvertToHex(true);
}

}  // namespace

// An owner passed in overrides the member's own; an empty one means "use the member's".
TF_XML_Result* EmbedOwnerID(IObjectTransfer*, TF_XML_Results& xml, TF_XML_Result* element,
                            const DBCatalogCommon& member, const unistring& owner) {
    if (!element) return nullptr;
    return AddOwnerID(xml, element, owner.empty() ? member.GetOwnerID() : owner);
}

TF_XML_Result* EmbedOwnerID(IObjectTransfer*, TF_XML_Results& xml, TF_XML_Result* element,
                            const DBCatalogItemList& list, const HBAbstractKey& item, const unistring& owner) {
    if (!element) return nullptr;
    return AddOwnerID(xml, element, owner.empty() ? list.GetOwnerID(item) : owner);
}

// False covers three cases: no element, no owner child, and a value that does not parse as a UUID.
bool ExtractOwnerID(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* element, UUniqueID& owner) {
    if (!element) return false;
    const TF_XML_Result* child = xml.GetNextChildByName(kXMLEngine_OwnerID_Tag, element);
    return child && owner.SetFromHex(child->value);
}

bool ExtractAndSetOwnerID(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* element,
                          DBCatalogCommon& member) {
    // The text has been parsed and formatted anew by ReadOwnerID, so members store owner ids in
    // one uniform form, however the document wrote them. With no valid owner the member keeps the
    // one it has.
    const unistring owner = ReadOwnerID(xml, element);
    if (owner.empty()) return false;
    member.SetOwnerID(owner);
    return true;
}

bool ExtractAndSetOwnerID(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* element,
                          DBCatalogItemList& list, const HBAbstractKey& item) {
    const unistring owner = ReadOwnerID(xml, element);
    if (owner.empty()) return false;
    list.SetOwnerID(item, owner);
    return true;
}

// Writes either the member's own UUID or its source UUID. Only the own one can carry details of
// the last modification, as attributes of the same element.
TF_XML_Result* EmbedUUID(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                         const DBCatalogCommon& member, bool own, bool withModInfo) {
    if (!element) return nullptr;
    const unistring uuid = UUIDToTransferText(member.GetUUID(own));
    // A member without a source gets no element. The own UUID is written even if its text is
    // empty, so that element is there to carry the attributes.
    if (!own && uuid.empty()) return nullptr;
    TF_XML_Result* node = xml.AddChild(UUIDTag(own), uuid, element);
    if (!own || !withModInfo) return node;

    // A copy, so blanking the names below does not touch the member. The timestamp and the
    // modification count are written in all modes.
    DBModInfo info = member.GetModInfo();
    if (HidesUserNames(transfer)) {
        info.userName.clear();
        info.accountName.clear();
    }
    xml.SetAttribute(kXMLEngine_timestamp_Attribute, info.timestamp, node);
    xml.SetAttribute(kXMLEngine_accountname_Attribute, info.accountName, node);
    xml.SetAttribute(kXMLEngine_username_Attribute, info.userName, node);
    xml.SetAttribute(kXMLEngine_modifications_Attribute, SerialToTransferText(member.GetModCount().GetSerialKeyValue()),
                     node);
    return node;
}

// Items of a list get the UUID alone: the last argument is ignored, and no modification details
// are written.
TF_XML_Result* EmbedUUID(IObjectTransfer*, TF_XML_Results& xml, TF_XML_Result* element, const DBCatalogItemList& list,
                         const HBAbstractKey& item, bool own, bool /*unused*/) {
    if (!element) return nullptr;
    const unistring uuid = UUIDToTransferText(list.GetUUID(item, own));
    if (!own && uuid.empty()) return nullptr;
    return xml.AddChild(UUIDTag(own), uuid, element);
}

bool ExtractUUID(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* element, UUniqueID& uuid,
                 HBAbstractKey& modCount, bool own) {
    // Reset before anything can fail, so the count is 0 on every early return, for a source UUID
    // and for text that doesn't parse.
    modCount = HBAbstractKey::FromSerial(0);
    if (!element) return false;
    const TF_XML_Result* node = xml.GetNextChildByName(UUIDTag(own), element);
    if (!node) return false;
    const bool parsed = uuid.SetFromHex(node->value);
    if (own && parsed) {
        const int64_t count = xml.GetAttribute(kXMLEngine_modifications_Attribute, node).StringToNum();
        // Negative counts become 0 before the conversion to unsigned, where they would turn into
        // huge values. "12" gives 12 and "-5" gives 0.
        modCount = HBAbstractKey::FromSerial(count > 0 ? static_cast<uint64_t>(count) : 0);
    }
    return parsed;
}

namespace {

/// The source that a member had in the file of the document gives way to the member's own UUID there.
void PassOverSourceUUID(const TF_XML_Results& xml, const TF_XML_Result* element) {
    xml.MarkReadWhole(xml.GetNextChildByName(kXMLEngine_SourceUUID_Tag, element));
}

}  // namespace

// Records where the member came from: the own UUID in the document becomes the source UUID of the
// member here, whose own UUID is not changed. ExtractAndKeepUUIDs is the counterpart that takes
// over both as they stand.
bool ExtractUUIDAndSetSourceUUID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                 DBCatalogCommon& member) {
    PassOverSourceUUID(xml, element);
    UUniqueID uuid;
    HBAbstractKey modCount;
    if (!ExtractUUID(transfer, xml, element, uuid, modCount, true)) return false;
    // A member read again from the element that it has its own UUID from, as a replace of it does, came from no
    // other member.
    if (!member.IsSameUUID(uuid, true)) member.SetUUID(uuid, false);
    return true;
}

bool ExtractUUIDAndSetSourceUUID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                 DBCatalogItemList& list, const HBAbstractKey& item) {
    PassOverSourceUUID(xml, element);
    UUniqueID uuid;
    HBAbstractKey modCount;
    if (!ExtractUUID(transfer, xml, element, uuid, modCount, true)) return false;
    // Set without the comparison that the overload for a single member makes, so the item's source
    // is replaced on every successful read.
    list.SetUUID(item, uuid, false);
    return true;
}

namespace {

/// The element's own and source UUIDs; false when the own one is missing or does not parse. A source that does not
/// parse is none.
bool ExtractBothUUIDs(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                      UUniqueID& own, UUniqueID& source) {
    HBAbstractKey modCount;
    // A null UUID parses but identifies nothing, so it is refused like a missing one. The count is
    // required by ExtractUUID and not used here.
    if (!ExtractUUID(transfer, xml, element, own, modCount, true) || own.IsNull()) return false;
    // Reset explicitly, so nothing from a failed parse is passed on to the caller.
    if (!ExtractUUID(transfer, xml, element, source, modCount, false)) source = UUniqueID();
    return true;
}

}  // namespace

// Nothing is changed unless the own UUID is valid. After that both are set, the source even when
// it is null, so an earlier source does not survive beside the new identity.
bool ExtractAndKeepUUIDs(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                         DBCatalogCommon& member) {
    UUniqueID own;
    UUniqueID source;
    if (!ExtractBothUUIDs(transfer, xml, element, own, source)) return false;
    member.SetUUID(own, true);
    member.SetUUID(source, false);
    return true;
}

bool ExtractAndKeepUUIDs(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                         DBCatalogItemList& list, const HBAbstractKey& item) {
    UUniqueID own;
    UUniqueID source;
    if (!ExtractBothUUIDs(transfer, xml, element, own, source)) return false;
    list.SetUUID(item, own, true);
    list.SetUUID(item, source, false);
    return true;
}

// For UUIDs that don't belong to a catalog member. The modification text is passed through as
// given, and the attribute is left out when it is empty.
TF_XML_Result* EmbedUUniqueID(IObjectTransfer*, TF_XML_Results& xml, TF_XML_Result* element, const UUniqueID& uuid,
                              const unistring& modifications) {
    if (!element) return nullptr;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_UUID_Tag, uuid.ConvertToHex(true), element);
    if (!modifications.empty()) xml.SetAttribute(kXMLEngine_modifications_Attribute, modifications, node);
    return node;
}

bool ExtractUUniqueID(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* element, UUniqueID& uuid,
                      unistring& modifications) {
    if (!element) return false;
    const TF_XML_Result* node = xml.GetNextChildByName(kXMLEngine_UUID_Tag, element);
    if (!node) return false;
    // Filled in before the UUID is parsed, so it can hold the document's text even when false is
    // returned.
    modifications = xml.GetAttribute(kXMLEngine_modifications_Attribute, node);
    return uuid.SetFromHex(node->value);
}

// Returns the text exactly as the document has it, neither parsed nor brought into the uniform
// form. Comparing it with formatted UUIDs needs care over case and punctuation.
unistring GetStandardUUID(const TF_XML_Results& xml, const TF_XML_Result* element) {
    const TF_XML_Result* node = xml.GetNextChildByName(kXMLEngine_UUID_Tag, element);
    return node ? node->value : unistring();
}

// Builds a tag from the GUID prefix, the caller's prefix, the SHA-256 of the text as 64 hex
// digits, and a tail. With the fixed tail, the same prefix and text give the same tag each time,
// so an object can be found again by it; a random tail makes each call's tag different.
unistring GetGUIDTagForObjectName(const unistring& prefix, const unistring& textToHash, bool randomTail) {
    SHA256Context digest;
    digest.Update(textToHash);
    const SHA256 hash = digest.Finalize();
    unistring name = prefix;
    name += CRC::ConvertDataToBase16String(hash.bytes.data(), hash.bytes.size());
    name += randomTail ? UUniqueID::GenerateAsHex(false) : unistring(kFixedGUIDTagTail);
    // Tags hold no blanks. The prefix of GUID tags keeps its own characters, so that the tag is known as one.
    name.ReplaceAll(u'#', u'_');
    name.ReplaceAll(u' ', u'_');
    return unistring(DBObjectTags::kGUIDTagPrefix) + name;
}

// Swaps the GUID prefix for the secondary one and keeps the rest, so the two tags of an object can
// be matched. Text without the GUID prefix gives an empty result.
unistring GetSecondaryGUIDTagForGUID(const unistring& tag) {
    if (!tag.starts_with(DBObjectTags::kGUIDTagPrefix)) return {};
    unistring secondary(DBObjectTags::kSecondaryGUIDTagPrefix);
    return secondary.append(tag.view().substr(DBObjectTags::kGUIDTagPrefix.size()));
}

bool IsInSet(const unistring& text, const std::vector<unistring>& set, bool ignoreCase) {
    // The case of ASCII letters alone.
    const auto lower = ASCIICase::ToLower<char16_t>;
    const auto matches = [&](const unistring& entry) {
        if (!ignoreCase) return entry == text;
        // Folding ASCII letters never changes the length, so texts of different length can't
        // match. It also keeps the index below within both texts.
        if (entry.size() != text.size()) return false;
        for (size_t i = 0; i < text.size(); ++i) {
            if (lower(entry[i]) != lower(text[i])) return false;
        }
        return true;
    };
    return std::ranges::any_of(set, matches);
}

// Only graphics and buttons can refer to the library here; every other type gives KUnknown. The
// cast is checked too, so an object whose type value and class disagree ends up there as well.
HBAbstractKey GetLibraryKeyFromObject(const LayoutObject& object) {
    switch (object.GetType()) {
        case LayoutObjectType::kGraphic:
            if (const auto* graphic = dynamic_cast<const GraphicLayoutObject*>(&object))
                return graphic->GetLibraryKey();
            break;
        case LayoutObjectType::kButton:
            if (const auto* button = dynamic_cast<const ButtonLayoutObject*>(&object)) return button->GetLibraryKey();
            break;
        default: break;
    }
    return KUnknown;
}

// Deletes the notes that belong to one owner and returns true only if some were deleted and the
// store was saved. False therefore means either that no note matched or that saving failed.
bool DeleteJoinGraphNotes(DBTableAliasCatalog& occurrences, const unistring& ownerID) {
    if (!occurrences.IsOpen()) (void)occurrences.Open(true);
    GraphLayoutObjectStore notes(occurrences);
    notes.Load();
    notes.ClearSelection();
    bool marked = false;
    for (LayoutObject* note : notes.GetRoot().GetPreorderList()) {
        if (!note) break;
        if (!notes.GetOwnerID(note->GetKey()).CaseInsensitiveEqual(ownerID)) continue;
        // Notes are only flagged during the walk and removed together afterwards, so the list
        // being walked is not changed under the loop.
        note->SetFlag(ObjectFlag::kDeleted, true);
        marked = true;
    }
    // Without a match the store is neither purged nor written.
    if (!marked) return false;
    notes.PurgeDeleted(true);
    // Purging only forgets the notes; the store is written so that they stay deleted.
    return notes.Save().IsOK();
}

}  // namespace Zelto::ObjectTransferUtility
