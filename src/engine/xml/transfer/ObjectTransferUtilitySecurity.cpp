// Digests, file-access tokens, account names and stored passwords in transfer documents. A password travels only as
// its salt and hash, which verify in any file; the password itself is never written, and nothing here is logged.

#include "engine/xml/transfer/ObjectTransferUtility.h"

#include <string>

#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/SHA256.h"
#include "datacore/security/DBAuthFile.h"
#include "datacore/security/DBPassword.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

/// The bytes of a Base64 element, when it decodes to exactly `size` of them.
template <size_t Size>
bool DecodeExactly(const TF_XML_Results& xml, const Node* element, std::array<uint8_t, Size>& bytes) {
    std::string decoded;
    if (!ConversionUtils::ConvertFromBase64(xml.GetNodeValueWithoutCDATAIfPresent(element), decoded)) return false;
    if (decoded.size() != Size) return false;
    std::copy(decoded.begin(), decoded.end(), bytes.begin());
    return true;
}

/// The named child's text through `SetFromHex` of a digest or a token.
template <class Value>
bool ExtractHex(const TF_XML_Results& xml, const Node* element, Value& value, const unistring& elementName) {
    if (!element) return false;
    const Node* child = xml.GetNextChildByName(elementName, element);
    return child && value.SetFromHex(xml.GetNodeValueWithoutCDATAIfPresent(child));
}

}  // namespace

Node* ObjectTransferUtility::EmbedSHA256(IObjectTransfer*, TF_XML_Results& xml, Node* element, const SHA256& digest,
                                         const unistring& elementName) {
    if (!element) return nullptr;
    return xml.AddChild(elementName, digest.ConvertToHex(), element);
}

bool ObjectTransferUtility::ExtractSHA256(IObjectTransfer*, TF_XML_Results& xml, Node* element, SHA256& digest,
                                          const unistring& elementName) {
    return ExtractHex(xml, element, digest, elementName);
}

Node* ObjectTransferUtility::EmbedDBAuthFileToken(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                  const DBAuthFileToken& token, const unistring& elementName) {
    if (!element) return nullptr;
    return xml.AddChild(elementName, token.ConvertToHex(), element);
}

bool ObjectTransferUtility::ExtractDBAuthFileToken(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                                   DBAuthFileToken& token, const unistring& elementName) {
    return ExtractHex(xml, element, token, elementName);
}

Node* ObjectTransferUtility::EmbedSecureText(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                             const unistring& text, const unistring& elementName) {
    if (!element) return nullptr;
    Node* named = xml.AddChild(elementName, {}, element);
    xml.AddChild(kXMLEngine_Insecure_Text_Tag, text, named);
    return named;
}

Node* ObjectTransferUtility::ExtractSecureText(IObjectTransfer*, TF_XML_Results& xml, Node* element, unistring& text,
                                               const unistring& elementName) {
    if (!element) return nullptr;
    Node* named = xml.GetNextChildByName(elementName, element);
    if (!named) return nullptr;
    if (const Node* insecure = xml.GetNextChildByName(kXMLEngine_Insecure_Text_Tag, named)) {
        text = xml.GetNodeValueWithoutCDATAIfPresent(insecure);
    }
    return named;
}

Node* ObjectTransferUtility::EmbedDBPassword(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                             const DBPassword& password, const unistring& elementName) {
    if (!element) return nullptr;
    Node* named = xml.AddChild(elementName, {}, element);
    DBPassword::Salt salt;
    DBPassword::PasswordHash hash;
    password.Get(salt, hash);
    // Each child goes first, so the document reads "Context", then "Data".
    xml.AddChild(kXMLEngine_Data_Tag, ConversionUtils::ConvertToBase64(hash.data(), hash.size(), false), named);
    xml.AddChild(kXMLEngine_Context_Tag, ConversionUtils::ConvertToBase64(salt.data(), salt.size(), false), named);
    return named;
}

Node* ObjectTransferUtility::ExtractDBPassword(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                               DBPassword& password, const unistring& elementName) {
    if (!element) return nullptr;
    Node* named = xml.GetNextChildByName(elementName, element);
    if (!named) return nullptr;
    const Node* context = xml.GetNextChildByName(kXMLEngine_Context_Tag, named);
    const Node* data = xml.GetNextChildByName(kXMLEngine_Data_Tag, named);
    if (!context || !data) return named;
    DBPassword::Salt salt;
    DBPassword::PasswordHash hash;
    // A salt or hash of another size would not verify; the password stays as it was.
    if (DecodeExactly(xml, context, salt) && DecodeExactly(xml, data, hash)) password.Set(salt, hash);
    return named;
}

Node* ObjectTransferUtility::EmbedAccountName(IObjectTransfer*, TF_XML_Results& xml, Node* element,
                                              const unistring& name) {
    if (!element) return nullptr;
    return xml.AddChild(kXMLEngine_AccountName_Tag, name, element);
}

Node* ObjectTransferUtility::ExtractAccountName(IObjectTransfer*, TF_XML_Results& xml, Node* element, unistring& name) {
    if (!element) return nullptr;
    if (Node* account = xml.GetNextChildByName(kXMLEngine_AccountName_Tag, element)) {
        name = xml.GetNodeValueWithoutCDATAIfPresent(account);
        if (name.empty()) {
            if (const Node* insecure = xml.GetNextChildByName(kXMLEngine_Insecure_Text_Tag, account)) {
                name = xml.GetNodeValueWithoutCDATAIfPresent(insecure);
            }
        }
        return account;
    }
    Node* user = xml.GetNextChildByName(kXMLEngine_UserName_Tag, element);
    if (!user) return nullptr;
    if (const Node* insecure = xml.GetNextChildByName(kXMLEngine_Insecure_Text_Tag, user)) {
        name = xml.GetNodeValueWithoutCDATAIfPresent(insecure);
    }
    return user;
}

Node* ObjectTransferUtility::EmbedAccountPassword(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                  const DBPassword& password) {
    return EmbedDBPassword(transfer, xml, element, password, kXMLEngine_PasswordEncrypted_Tag);
}

Node* ObjectTransferUtility::ExtractAccountPassword(IObjectTransfer* transfer, TF_XML_Results& xml, Node* element,
                                                    DBPassword& password) {
    if (!element) return nullptr;
    for (const unistring& name :
         {unistring(kXMLEngine_PasswordEncrypted_Tag), unistring(kXMLEngine_Insecure_Password_Tag)}) {
        if (xml.GetNextChildByName(name, element)) return ExtractDBPassword(transfer, xml, element, password, name);
    }
    password.Set(unistring());
    return nullptr;
}

}  // namespace Zelto
