/*
 * Transfers the bodies of custom functions apart from the functions themselves. The writer pairs
 * each body with a reference made of id, name and UUID; the reader resolves that reference in the
 * destination, opens the function found, sets its body and commits it. Since the reader makes no
 * function, the functions must be in the file before it runs. The catalog-wide calls and the
 * handling of the body go through FunctionCatalogTransfer.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferCalcsForFunctions.h"

#include "basekit/crypto/UUniqueID.h"
#include "basekit/text/Text.h"
#include "datacore/schema/functions/DBFunction.h"
#include "datacore/schema/functions/DBFunctionCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFunctions.h"

namespace Zelto {

using FunctionCatalogTransfer::GetFunctionCatalog;

ObjectTransferCalcsForFunctions::ObjectTransferCalcsForFunctions()
    : ObjectTransferMemberBase(kObjectTransferType_CalcsForFunctions, TransferClashKind::kFunctions) {}

ObjectTransferCalcsForFunctions::~ObjectTransferCalcsForFunctions() = default;

bool ObjectTransferCalcsForFunctions::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                         IObjectTransfer*) {
    DBFunctionCatalog* catalog = GetFunctionCatalog(*this);
    if (!catalog || !MayWriteMember(element, true)) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_CustomFunctionCalc_Tag, {}, element);
    const DBFunction function(*catalog, GetCatalogMemberKey());
    FunctionCatalogTransfer::EmbedBody(*this, xml, node, function);
    unistring id;
    DBKeyToUnistring(function.GetKey(), id);
    // A null UUID is written as empty text, not as the hex digits of a null value.
    const UUniqueID uuid = function.GetUUID(true);
    ObjectTransferUtility::EmbedCustomFunctionReference(this, xml, node, id, function.GetName(),
                                                        uuid.IsNull() ? unistring() : uuid.ConvertToHex());
    return true;
}

bool ObjectTransferCalcsForFunctions::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                             IObjectTransfer*) {
    BeginMemberRead();
    DBFunctionCatalog* catalog = GetFunctionCatalog(*this);
    if (!catalog || !IsNamed(element, kXMLEngine_CustomFunctionCalc_Tag)) return false;
    // The reference is resolved straight into the key that the function is built on. Whether it
    // led anywhere shows only in Exists(), which is why both tests below ask for it.
    DBFunction function(
        *catalog, ObjectTransferUtility::ExtractCustomFunctionReference(this, xml, element, catalog->GetFileUser()));
    // The body of a function that the file lacks goes in nowhere, and is named whole for that.
    if (!function.Exists() && xml.GetNextChildByName(kXMLEngine_CustomFunctionReference_Tag, element)) {
        xml.PassOverUnresolved(element);
        return false;
    }
    // Reached without a function only when the element has no reference at all; that case, like a
    // function that cannot be opened, returns false with nothing changed.
    if (!function.Exists() || function.Open(false)) return false;

    // An element without a body text leaves the function's body alone, yet the function is still
    // committed and its key listed.
    if (unistring body; FunctionCatalogTransfer::GetBodyText(xml, element, body)) {
        if (const Error error = FunctionCatalogTransfer::SetBody(*this, xml, element, function, body, false)) {
            // The function was open, so the answer is true although the body was refused. Its key
            // is not listed.
            AbandonMember(function, error);
            return true;
        }
    }
    DoPreCommitProcessing(&xml, element, function);
    if (const Error error = function.Commit(false, nullptr)) {
        AbandonMember(function, error);
        return true;
    }
    ListMemberKey(function.GetKey());
    return true;
}

bool ObjectTransferCalcsForFunctions::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    // The helper returns the catalog element that it made; null means that nothing was written.
    return FunctionCatalogTransfer::EmbedCatalogElement(*this, xml, element) != nullptr;
}

bool ObjectTransferCalcsForFunctions::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    return FunctionCatalogTransfer::ReadCatalogElement(*this, xml, element);
}

}  // namespace Zelto
