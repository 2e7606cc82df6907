/*
 * Writes and reads the entries of a DBAuthFileCatalog, each either local, with a token as its
 * proof, or external, with a SHA-256 digest. The catalog-wide pair wraps the members in one
 * element, which also carries the catalog's authorization level as two booleans, and leaves the
 * walk over the members to the base class. The member pair handles a single entry: the writer
 * takes it from the catalog member key, while the reader obtains a DBAuthFile, fills it field by
 * field, commits it and lists its key. The type has to be known before the proof, because it
 * decides which kind of proof is written or looked for.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferAuthFile.h"

#include "basekit/crypto/SHA256.h"
#include "basekit/locale/Locale.h"
#include "basekit/time/DateTime.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/security/DBAuthFile.h"
#include "datacore/security/DBAuthFileCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {

namespace {

namespace OTU = ObjectTransferUtility;
using AuthType = DBAuthFile::AuthType;
using AuthLevel = DBAuthFileCatalog::AuthLevel;

constexpr std::u16string_view kLocalValue = u"Local";
constexpr std::u16string_view kExternalValue = u"External";
constexpr std::u16string_view kSelfAttribute = u"self";
constexpr std::u16string_view kSameHostAttribute = u"sameHost";
constexpr std::u16string_view kCreationTimestampAttribute = u"CreationTimestamp";
constexpr std::u16string_view kCreationAccountNameAttribute = u"CreationAccountName";

// Gives null for a null catalog as well as for a catalog of another class, so one test at the
// caller covers both.
DBAuthFileCatalog* AsAuthCatalog(DBCatalog* catalog) { return dynamic_cast<DBAuthFileCatalog*>(catalog); }

/// Grant dates are exchanged in the canonical notation, whatever the process's locale.
const Locale& DateLocale() {
    // Built on the first call and then shared by both directions, so a timestamp is parsed in the
    // same notation in which it was written.
    static const Locale locale(LocaleType::kDefault);
    return locale;
}

}  // namespace

ObjectTransferAuthFile::ObjectTransferAuthFile()
    : ObjectTransferMemberBase(kObjectTransferType_AuthFile, TransferClashKind::kAuthFiles) {}

ObjectTransferAuthFile::~ObjectTransferAuthFile() = default;

bool ObjectTransferAuthFile::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    DBAuthFileCatalog* catalog = AsAuthCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element, true)) return false;
    const unistring displayName = catalog->GetFileUser().GetDisplayName();
    TF_XML_Result* node = xml.AddChild(kXMLEngine_Authorization_Tag, {}, element);
    if (!node) return false;
    DBAuthFile authorization(*catalog, KUnknown);
    authorization.SetKey(GetCatalogMemberKey());
    const bool local = authorization.GetType() == AuthType::kLocal;

    // An entry whose file names equal this file's display name, letter case aside, is the file's
    // authorization of itself: "sales" matches "Sales". The attribute is written only in that
    // case, and the reader goes by it to skip the entry.
    if (authorization.GetFilenames().CaseInsensitiveEqual(displayName)) {
        xml.SetAttribute(kSelfAttribute, kXMLEngine_True_Value, node);
    }
    xml.SetAttribute(kXMLEngine_type_Attribute, local ? kLocalValue : kExternalValue, node);
    unistring id;
    DBKeyToUnistring(authorization.GetKey(), id);
    xml.SetAttribute(kXMLEngine_id_Attribute, id, node);

    OTU::EmbedTagList(this, xml, node, authorization.GetTagListString(), true);
    // Both kinds of proof go under the same tag, so the type attribute is what tells a reader
    // which of the two it has.
    const unistring proof(kXMLEngine_Authentication_Tag);
    if (local) {
        // The token is what lets this file in elsewhere: only a document of an account with full access carries it.
        const auto token = authorization.GetAuthToken();
        // When the token is withheld, nothing takes its place: the digest branch below belongs to
        // the test of the type, not to this one, so a local entry then goes out without a proof.
        if (token && authorization.GetFileUser().HasGlobalAccess())
            OTU::EmbedDBAuthFileToken(this, xml, node, *token, proof);
    } else if (const auto digest = authorization.GetAuthHash()) {
        OTU::EmbedSHA256(this, xml, node, *digest, proof);
    }
    xml.SetValueAsCDATA(xml.AddChild(kXMLEngine_Display_Tag, {}, node), authorization.GetFilenames());
    OTU::EmbedUUID(this, xml, node, authorization, false, true);
    OTU::EmbedUUID(this, xml, node, authorization, true, true);

    TF_XML_Result* source = xml.AddChild(kXMLEngine_Source_Tag, {}, node);
    xml.SetAttribute(kCreationAccountNameAttribute, authorization.GetAuthUser(), source);
    xml.SetAttribute(kCreationTimestampAttribute, authorization.GetAuthDate().GetText(DateLocale()), source);
    return true;
}

bool ObjectTransferAuthFile::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    BeginMemberRead();
    DBAuthFileCatalog* catalog = AsAuthCatalog(GetCatalog());
    if (!catalog || !IsNamed(element, kXMLEngine_Authorization_Tag)) return false;
    // An element marked as the file's own authorization is turned away before a member is
    // obtained, so there is nothing to abandon. Only kSaveAsXMLForTools lets it through.
    if (IsTrue(xml, element, kSelfAttribute) &&
        GetProcessingMode() != ObjectTransferProcessingMode::kSaveAsXMLForTools) {
        return false;
    }
    DBAuthFile authorization(*catalog, KUnknown);
    // The returned Error tests true on failure. Nothing has been set or listed by then, so the
    // element is simply not taken.
    if (ObtainNewMember(xml, element, authorization)) return false;
    // Any text other than "Local", letter case aside, makes the entry external.
    const bool local = xml.GetAttribute(kXMLEngine_type_Attribute, element).CaseInsensitiveEqual(kLocalValue);
    (void)authorization.SetType(local ? AuthType::kLocal : AuthType::kExternal);
    // Without a Source element the account name and the date are not touched, so an entry that is
    // being replaced keeps those it has.
    if (const TF_XML_Result* source = xml.GetNextChildByName(kXMLEngine_Source_Tag, element)) {
        (void)authorization.SetAuthUser(xml.GetAttribute(kCreationAccountNameAttribute, source));
        DateTime date;
        date.Set(xml.GetAttribute(kCreationTimestampAttribute, source), DateLocale());
        (void)authorization.SetAuthDate(date);
    }
    UUniqueID uuid;
    unistring modifications;
    if (OTU::ExtractUUniqueID(this, xml, element, uuid, modifications)) (void)authorization.SetAuthUUID(uuid);
    if (const TF_XML_Result* display = xml.GetNextChildByName(kXMLEngine_Display_Tag, element)) {
        (void)authorization.SetFilenames(display->value);
    }
    const unistring proof(kXMLEngine_Authentication_Tag);
    // The type just read picks the extractor, so a proof of the other kind is not looked for. When
    // the extraction fails, the proof that the member holds is left alone.
    if (local) {
        DBAuthFileToken token;
        if (OTU::ExtractDBAuthFileToken(this, xml, element, token, proof)) (void)authorization.SetAuthToken(token);
    } else {
        SHA256 digest;
        if (OTU::ExtractSHA256(this, xml, element, digest, proof)) (void)authorization.SetAuthHash(digest);
    }

    // Runs once every field is set and before the commit, so that what it changes is still stored
    // with the member.
    DoPreCommitProcessing(&xml, element, authorization);
    // A failed commit also returns true: the result says that the element was taken up by a
    // member, not that the member was stored. Only a committed member gets its key listed.
    if (authorization.Commit(false, nullptr)) {
        AbandonMember(authorization);
        return true;
    }
    ListMemberKey(authorization.GetKey());
    return true;
}

Error ObjectTransferAuthFile::ObtainNewMember(TF_XML_Results& xml, const TF_XML_Result* element, DBAuthFile& member) {
    // A replace rewrites the entry that it names; otherwise an authorization is made anew, under the document's id
    // when it is free, or refused.
    if (IsReplacing()) return ObtainMember(xml, element, member, KUnknown);
    return CreateMember(xml, element, member, GetDocumentSerialKey(xml, element), CreatesNewKeys());
}

Error ObjectTransferAuthFile::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBAuthFile>(xml, element, AsAuthCatalog(GetCatalog()));
}

bool ObjectTransferAuthFile::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    DBAuthFileCatalog* catalog = AsAuthCatalog(GetCatalog());
    // Without a key list nothing is written, not even an empty catalog element.
    if (!catalog || !GetKeys() || !element) return false;
    TF_XML_Result* node = xml.AddChild(GetXMLParentTag(), {}, element);
    if (!node) return false;
    // The three levels become two booleans: kNotRequired gives required false and sameHost false,
    // kRequired gives true and false, and kRequiredOnSameHost gives true and true.
    // DeserializeFromXML turns them back, so the two must change together.
    const AuthLevel level = catalog->GetRequiresAuthorization();
    xml.SetAttribute(kXMLEngine_required_Attribute, BoolText(level != AuthLevel::kNotRequired), node);
    xml.SetAttribute(kSameHostAttribute, BoolText(level == AuthLevel::kRequiredOnSameHost), node);
    DBAuthFile authorization(*catalog, KUnknown);
    EmbedMemberList(xml, node, *catalog, authorization);
    EmbedCatalogUUIDs(xml, node, *catalog);
    return true;
}

bool ObjectTransferAuthFile::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    DBAuthFileCatalog* catalog = AsAuthCatalog(GetCatalog());
    // The catalog must be open already; this method neither opens nor commits it.
    if (!catalog || !catalog->IsOpen() || !element) return false;
    // Both are read, so that the host of a file that requires no authorization, which a save writes too, is not
    // named as passed over.
    const bool required =
        ObjectTransferUtility::ReadBoolean(xml, element, kXMLEngine_required_Attribute).value_or(true);
    // An attribute that yields no value counts as true. A document with neither of the two
    // therefore sets kRequiredOnSameHost.
    const bool sameHost = ObjectTransferUtility::ReadBoolean(xml, element, kSameHostAttribute).value_or(true);
    AuthLevel level = AuthLevel::kRequiredOnSameHost;
    // sameHost counts only when authorization is required: required false with sameHost true still
    // gives kNotRequired.
    if (!required) {
        level = AuthLevel::kNotRequired;
    } else if (!sameHost) {
        level = AuthLevel::kRequired;
    }
    (void)catalog->SetRequiresAuthorization(level);
    // The outcome of single members is not passed on; true means that the catalog's level was
    // handled and its list gone through.
    ReadMemberList(xml, element, *catalog);
    return true;
}

}  // namespace Zelto
