/*
 * Transfers external data sources: references to files, with a list of paths; ODBC sources, with
 * login and filter; and sources with a team and token information. ReferenceKind sorts a reference
 * into one of these, and the kind is written as the type attribute and also selects the detail
 * element. The reader goes by that attribute and restores details for the file and ODBC kinds. It
 * commits each reference twice, first with its name alone and then with its details.
 * EncodePassword and DecodePassword are inverses and have to be changed together.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferExternalDataSources.h"

#include <string>
#include <vector>

#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/Shuffle.h"
#include "basekit/text/DotStringsManager.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {

namespace {

/// The scramble writes at most this many bytes for each byte of the text.
constexpr size_t kScrambleGrowth = 3;
// Joins the paths into one text on writing and splits them on reading, so both directions must use
// the same character.
constexpr char16_t kPathSeparator = u'\r';
// The quotes are part of the search text, so a longer member name such as "MyStaticToken" is not
// taken for this one.
constexpr std::u16string_view kStaticTokenMember = u"\"StaticToken\"";

DBFileRefCatalog* AsFileRefCatalog(DBCatalog* catalog) { return dynamic_cast<DBFileRefCatalog*>(catalog); }

// The test for a foreign reference comes first: whatever is not foreign is a file reference. A
// foreign one that is neither of the two known kinds is written as unknown and gets no detail
// element.
std::u16string_view ReferenceKind(const DBFileReference& reference) {
    if (!reference.IsForeignReference()) return kXMLEngine_Tessaform_Value;
    if (reference.IsOdbcReference()) return kXMLEngine_ODBC_Value;
    if (reference.IsOrvandelReference()) return kXMLEngine_VantorStudio_Value;
    return kXMLEngine_Unknown_Value;
}

}  // namespace

ObjectTransferExternalDataSources::ObjectTransferExternalDataSources()
    : ObjectTransferMemberBase(kObjectTransferType_ExternalDataSources, TransferClashKind::kExternalDataSources) {}

ObjectTransferExternalDataSources::~ObjectTransferExternalDataSources() = default;

unistring ObjectTransferExternalDataSources::EncodePassword(const unistring& password) {
    // The scramble works on UTF-8 bytes, and the buffer is sized by them, not by UTF-16 units: a
    // password of the single letter "é" is two bytes and gets a buffer of six.
    const std::string text = password.ConvertToStdString(Unicode::Encoding::kUTF8);
    std::vector<unsigned char> scrambled(text.size() * kScrambleGrowth);
    // The length returned is what was really written, often less than the buffer; only that many
    // bytes may be encoded, or the unused zeros would go out as part of the password.
    const size_t length = Encrypt_ShuffleExpand(scrambled.data(), scrambled.size(), text.data(), text.size());
    return ConversionUtils::ConvertToBase64(scrambled.data(), length, false);
}

unistring ObjectTransferExternalDataSources::DecodePassword(const unistring& encoded) {
    std::string scrambled;
    // Text that is not valid Base64, or that decodes to nothing, gives an empty password and not
    // an error, so the caller cannot tell it from a password that was empty to begin with.
    if (!ConversionUtils::ConvertFromBase64(encoded, scrambled) || scrambled.empty()) return {};
    // The text is never longer than its scramble.
    std::vector<unsigned char> text(scrambled.size());
    // Undoes the steps of EncodePassword in reverse order: Base64 first, then the scramble, then
    // UTF-8. A length of zero skips the last step and leaves the password empty.
    const size_t length = Encrypt_ShuffleCondense(text.data(), text.size(), scrambled.data(), scrambled.size());
    unistring password;
    if (length) static_cast<void>(password.ConvertFromNonUnichars(text.data(), length, Unicode::Encoding::kUTF8));
    return password;
}

// Cuts the text by position, without parsing it, and closes it again with a brace. {"A":1 ,
// "StaticToken":"t","B":2} becomes {"A":1}: B is lost along with the token because it stands after
// it. When the token comes first, only the opening brace is left and the result is {}. Text
// without the member is returned unchanged.
unistring ObjectTransferExternalDataSources::WithoutStaticToken(const unistring& information) {
    const size_t member = information.find(kStaticTokenMember);
    if (member == unistring::npos) return information;
    // The member may stand anywhere; what is cut is it and all after it, with the comma before it.
    size_t end = member;
    // Moves the end of the kept text back over blanks. The test for end > 0 comes first, so that
    // position -1 is never read when nothing is left.
    const auto skipBlanks = [&] {
        while (end > 0 && std::u16string_view(u" \t\r\n").find(information[end - 1]) != std::u16string_view::npos)
            --end;
    };
    skipBlanks();
    // Takes off the one comma that separated the member from the one before it; left in place, it
    // would stand directly before the closing brace. The second skip then removes blanks that
    // stood ahead of the comma.
    if (end > 0 && information[end - 1] == u',') --end;
    skipBlanks();
    return unistring(information.substr(0, end)) + u"}";
}

bool ObjectTransferExternalDataSources::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                           IObjectTransfer*) {
    DBFileRefCatalog* catalog = AsFileRefCatalog(GetCatalog());
    if (!catalog || !MayWriteMember(element)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_ExternalDataSource_Tag, {}, element);
    DBFileReference reference(*catalog, KUnknown);
    reference.SetKey(GetCatalogMemberKey());

    EmbedMemberIdentity(xml, node, reference, false);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(reference.GetKey().GetSerialKeyValue()), node);
    // Worked out once and used both for the type attribute and for the details, so the two cannot
    // disagree.
    const std::u16string_view kind = ReferenceKind(reference);
    xml.SetAttribute(kXMLEngine_type_Attribute, kind, node);
    XMLSerialize_ExternalReference(xml, node, reference, kind);
    xml.SetAttribute(kXMLEngine_name_Attribute, MapName(kDotStringsExternalDataSource, reference.GetMemberText(KName)),
                     node);
    // False is returned after a successful write too, so the result does not tell whether an
    // element was added.
    return false;
}

void ObjectTransferExternalDataSources::XMLSerialize_ExternalReference(TF_XML_Results& xml, TF_XML_Result* element,
                                                                       const DBFileReference& reference,
                                                                       std::u16string_view kind) {
    // For a key without a stored reference the element keeps its attributes but gets no details.
    if (!reference.Exists()) return;
    if (kind == kXMLEngine_Tessaform_Value) {
        TF_XML_Result* file = xml.AddChild(kXMLEngine_File_Tag, {}, element);
        xml.AddChild(kXMLEngine_UniversalPathList_Tag, reference.GetUniversalPathListAsString(kPathSeparator), file);
    } else if (kind == kXMLEngine_ODBC_Value) {
        SerializeODBC(xml, element, reference);
    } else if (kind == kXMLEngine_VantorStudio_Value) {
        TF_XML_Result* studio = xml.AddChild(kXMLEngine_VantorStudio_Value, {}, element);
        xml.SetAttribute(kXMLEngine_team_Attribute, reference.GetOrvandelOrgID(), studio);
        const unistring information = reference.GetTokenInformation();
        // One name serves two forms: without token information it is an attribute saying none,
        // otherwise a child element that holds the information, less the static token and what
        // follows it.
        if (information.empty()) {
            xml.SetAttribute(kXMLEngine_Authorization_Tag, kXMLEngine_None_Value, studio);
        } else {
            xml.AddChild(kXMLEngine_Authorization_Tag, WithoutStaticToken(information), studio);
        }
    }
}

void ObjectTransferExternalDataSources::SerializeODBC(TF_XML_Results& xml, TF_XML_Result* element,
                                                      const DBFileReference& reference) {
    TF_XML_Result* odbc = xml.AddChild(kXMLEngine_ODBC_Value, {}, element);
    xml.SetAttribute(kXMLEngine_name_Attribute, reference.GetDsn(), odbc);

    const DBFileReference::OdbcFilterProperties filter = reference.GetOdbcFilterProperties();
    TF_XML_Result* filterElement = xml.AddChild(kXMLEngine_Filter_Tag, {}, odbc);
    xml.SetAttribute(kXMLEngine_systemTable_Attribute, BoolText(filter.systemTables), filterElement);
    xml.SetAttribute(kXMLEngine_views_Attribute, BoolText(filter.views), filterElement);
    xml.SetAttribute(kXMLEngine_tables_Attribute, BoolText(filter.tables), filterElement);
    xml.SetAttribute(kXMLEngine_typeBasedFilter_Attribute, BoolText(filter.filterByType), filterElement);
    xml.SetAttribute(kXMLEngine_tableName_Attribute, filter.tableName, filterElement);
    xml.SetAttribute(kXMLEngine_schemaName_Attribute, filter.schemaName, filterElement);
    xml.SetAttribute(kXMLEngine_catalogName_Attribute, filter.catalogName, filterElement);

    TF_XML_Result* authentication = xml.AddChild(kXMLEngine_Authentication_Tag, {}, odbc);
    const DBFileReference::OdbcAuthProperties sign = reference.GetOdbcAuthProperties();
    // Prompting wins when both flags are set: the element is then written as a prompt, and the
    // service principal name is left out. User name and password are written only when neither
    // flag is set.
    if (sign.promptForLogin) {
        xml.SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Prompt_Tag, authentication);
    } else if (sign.singleSignOn) {
        xml.SetAttribute(kXMLEngine_name_Attribute, sign.servicePrincipalName, authentication);
        xml.SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_SSO_Tag, authentication);
    } else {
        // The scramble is no protection: only a document of an account with full access carries the password, as
        // only such a document carries the passwords of accounts and of the default login.
        if (reference.GetFileUser().HasGlobalAccess())
            xml.SetAttribute(kXMLEngine_Password_Tag, EncodePassword(sign.password), authentication);
        // The user name goes out even where the password was withheld. DeserializeODBC takes the
        // missing password attribute as a sign to keep the password that the data source has.
        xml.SetAttribute(kXMLEngine_UserName_Tag, sign.userName, authentication);
        xml.SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_SpecifyUserPass_Tag, authentication);
    }
}

bool ObjectTransferExternalDataSources::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                               IObjectTransfer*) {
    if (!element) return false;
    BeginMemberRead();
    DBFileRefCatalog* catalog = AsFileRefCatalog(GetCatalog());
    if (!IsNamed(element, kXMLEngine_ExternalDataSource_Tag) || !catalog) return true;
    // A catalog found closed is opened for this one member, and committed or aborted again below.
    // One that the caller has open is left for the caller to commit.
    const bool opened = !catalog->IsOpen();
    if (opened && catalog->Open(false)) return true;
    ReadMember(xml, element, *catalog);
    if (opened && catalog->Commit(true, nullptr)) catalog->Abort();
    return true;
}

void ObjectTransferExternalDataSources::ReadMember(TF_XML_Results& xml, TF_XML_Result* element,
                                                   DBFileRefCatalog& catalog) {
    // Comes before a reference is obtained, so refusing the element leaves nothing to undo.
    if (RefuseNameless(xml, element)) return;
    DBFileReference reference(catalog, KUnknown);
    if (ObtainMember(xml, element, reference, GetDocumentSerialKey(xml, element))) return;
    // kUnique is asked for here, where base directories keep the name as given. If no name can be
    // set, the reference is abandoned before its first commit.
    if (NameMember(xml, element, reference, xml.GetAttribute(kXMLEngine_name_Attribute, element),
                   TransferNaming::kUnique)) {
        AbandonMember(reference);
        return;
    }
    DoPreCommitProcessing(&xml, element, reference);
    // Stores the reference with its name before any details are read. The error is kept and not
    // acted on yet; it is tested together with the second commit.
    const Error firstCommit = reference.Commit(true, nullptr);
    // Makes this reference the current catalog member while its details are read. It stays so
    // afterwards, even when the reference is abandoned below.
    SetCatalogMemberKey(&reference.GetKey());
    XMLDeserialize_ExternalReference(xml, element, reference);
    // If the first commit failed, the second is not tried, because the test stops at the first
    // true operand. Either failure abandons the whole reference, and its key is not listed.
    if (firstCommit || reference.Commit(true, nullptr)) {
        AbandonMember(reference);
        return;
    }
    ListMemberKey(reference.GetKey());
}

void ObjectTransferExternalDataSources::XMLDeserialize_ExternalReference(TF_XML_Results& xml,
                                                                         const TF_XML_Result* element,
                                                                         DBFileReference& reference) {
    const unistring kind = xml.GetAttribute(kXMLEngine_type_Attribute, element);
    // A reference that was not stored, or an element without a type, gets no details. The caller
    // still makes its second commit.
    if (!reference.Exists() || kind.empty()) return;
    if (kind.CaseInsensitiveEqual(kXMLEngine_Tessaform_Value)) {
        const TF_XML_Result* file = xml.GetNextChildByName(kXMLEngine_File_Tag, element);
        const TF_XML_Result* paths = xml.GetNextChildByName(kXMLEngine_UniversalPathList_Tag, file);
        if (!paths) return;
        // The first commit may have left the reference closed, so it is opened again before a
        // change. If that fails, the paths stay as they were.
        if (!reference.IsOpen() && reference.Open(false)) return;
        static_cast<void>(reference.SetUniversalPathListFromString(paths->value, kPathSeparator));
    } else if (kind.CaseInsensitiveEqual(kXMLEngine_ODBC_Value)) {
        DeserializeODBC(xml, element, reference);
    }
}

void ObjectTransferExternalDataSources::DeserializeODBC(TF_XML_Results& xml, const TF_XML_Result* element,
                                                        DBFileReference& reference) {
    const TF_XML_Result* odbc = xml.GetNextChildByName(kXMLEngine_ODBC_Value, element);
    if (!odbc) return;
    // The same reopening as for paths; when it fails, none of the ODBC settings are touched.
    if (!reference.IsOpen() && reference.Open(false)) return;
    const unistring dsn = xml.GetAttribute(kXMLEngine_name_Attribute, odbc);
    // An empty name does not clear the DSN; a replaced source keeps the one it has.
    if (!dsn.empty()) static_cast<void>(reference.SetDsn(dsn));

    const TF_XML_Result* authentication = xml.GetNextChildByName(kXMLEngine_Authentication_Tag, odbc);
    const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, authentication);
    // Without a type the login settings are left exactly as the data source has them.
    if (!type.empty()) {
        // Starts from the defaults, not from the stored settings, and is set as a whole below.
        // What the chosen branch does not fill is therefore reset: changing a source to single
        // sign-on does not carry its old user name and password along.
        DBFileReference::OdbcAuthProperties sign;
        if (type.CaseInsensitiveEqual(kXMLEngine_SpecifyUserPass_Tag)) {
            sign.userName = xml.GetAttribute(kXMLEngine_UserName_Tag, authentication);
            sign.password = xml.GetAttribute(kXMLEngine_Password_Tag, authentication);
            // Tests for the attribute itself, because an absent password and an empty one mean
            // different things: the absent one keeps the stored password, the empty one sets an
            // empty password.
            if (!xml.FindAttribute(kXMLEngine_Password_Tag, authentication)) {
                // A document that leaves the password out, as one written for an account without full access does,
                // keeps the one that the data source has.
                sign.password = reference.GetOdbcAuthProperties().password;
            } else if (GetXMLVersion() >= ObjectTransferXMLVersion(unistring(kXMLEngine_KQXML_2_2_3_3_Version))) {
                // Passwords are scrambled only in documents of the version tested above or later;
                // an older document carries the text as it is, and decoding that would garble or
                // empty it.
                sign.password = DecodePassword(sign.password);
            }
        } else if (type.CaseInsensitiveEqual(kXMLEngine_SSO_Tag)) {
            sign.servicePrincipalName = xml.GetAttribute(kXMLEngine_name_Attribute, authentication);
            sign.singleSignOn = true;
        } else {
            // A type that is none of the three known ones ends up here too, and leaves both
            // prompting and single sign-on off.
            sign.promptForLogin = type.CaseInsensitiveEqual(kXMLEngine_Prompt_Tag);
        }
        static_cast<void>(reference.SetOdbcAuthProperties(sign));
    }

    const TF_XML_Result* filterElement = xml.GetNextChildByName(kXMLEngine_Filter_Tag, odbc);
    // Without a Filter element the stored filter is kept. With one, the filter is built anew from
    // its attributes, so nothing of the old filter is merged in.
    if (!filterElement) return;
    const auto flag = [&](std::u16string_view attribute) { return IsTrue(xml, filterElement, attribute); };
    DBFileReference::OdbcFilterProperties filter;
    filter.catalogName = xml.GetAttribute(kXMLEngine_catalogName_Attribute, filterElement);
    filter.schemaName = xml.GetAttribute(kXMLEngine_schemaName_Attribute, filterElement);
    filter.tableName = xml.GetAttribute(kXMLEngine_tableName_Attribute, filterElement);
    filter.filterByType = flag(kXMLEngine_typeBasedFilter_Attribute);
    filter.tables = flag(kXMLEngine_tables_Attribute);
    filter.views = flag(kXMLEngine_views_Attribute);
    filter.systemTables = flag(kXMLEngine_systemTable_Attribute);
    // All seven values are handed over in one call, after the last of them has been read, so the
    // reference never holds a half-read filter.
    static_cast<void>(reference.SetOdbcFilterProperties(filter));
}

Error ObjectTransferExternalDataSources::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    return ReplaceOnKeyB<DBFileReference>(xml, element, AsFileRefCatalog(GetCatalog()));
}

}  // namespace Zelto
