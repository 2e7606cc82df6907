// The compiled form of Perform AppleScript: its bytes in hexadecimal.

#include <memory>

#include "basekit/core/BlobProxy.h"
#include "basekit/core/ByteBuffer.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/foundation/xml/XMLDataEncoder.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {

namespace {

/// The number of bytes of the compiled script, beside the bytes themselves.
constexpr int16_t kByteCountSlot = 0;
constexpr std::u16string_view kCompiledScript = u"CompiledScript";
// Accepted in reading only, as a second name for the same data. The writer uses kCompiledScript.
constexpr std::u16string_view kOLEData = u"OLEData";

}  // namespace

TF_XML_Result* XMLScriptStep::GenerateStepBlob(TF_XML_Result* step) {
    if (!IsStep(StepId::kPerformAppleScript)) return nullptr;
    // A count of zero means that there is no compiled script, and the bytes are then not fetched
    // at all.
    const auto count = mStep.GetNumericData<uint32_t>(*mItems, kByteCountSlot);
    if (count == 0) return nullptr;
    // This local buffer must outlive the call below, which reads through its raw pointer.
    const ByteBuffer bytes = mStep.GetBlob(*mItems);
    // The stored count is only a claim: never read past the bytes that are there.
    return GenerateEncodedNodeData(step, kCompiledScript, bytes.data(),
                                   static_cast<uint32_t>(std::min<size_t>(count, bytes.size())));
}

TF_XML_Result* XMLScriptStep::GenerateEncodedNodeData(TF_XML_Result* parent, Word name, const uint8_t* bytes,
                                                      uint32_t count) {
    if (!bytes || count == 0) return nullptr;
    uint32_t length = 0;
    // The encoder returns a new array, which the pointer takes over and frees on every path. The
    // length comes back through the reference.
    const std::unique_ptr<unsigned char[]> hex(XMLDataEncoder::BytesToHex(bytes, count, length, nullptr));
    if (!hex || length == 0) return nullptr;
    unistring text;
    text.reserve(length);
    for (uint32_t i = 0; i < length; ++i) text += static_cast<char16_t>(hex[i]);
    // Appended only after the encoding has succeeded, so a failure leaves no empty element.
    TF_XML_Result* element = AppendElement(parent, name);
    mResults->SetValueAsCDATA(element, text);
    return element;
}

void XMLIScriptStep::GetStepBlob(const TF_XML_Result* element) {
    if (!IsNamed(element, kCompiledScript) && !IsNamed(element, kOLEData)) return;
    uint32_t size = 0;
    // The decoder reports the size separately, so the next line resets it when no bytes came back.
    const std::unique_ptr<uint8_t[]> bytes = XMLGetDecodedNodeData(mStepResults, element, size);
    if (!bytes) size = 0;
    // Stored even when it is 0. The writer goes by this count, so a script that could not be
    // decoded is not written out again, whatever bytes the step still has.
    mStep.SetNumericData<uint32_t>(*mItems, size, kByteCountSlot);
    // The proxy is given a bare pointer to bytes that are freed when this method ends.
    if (size != 0) mStep.SetBlob(*mItems, BlobProxy(bytes.get(), size));
}

}  // namespace Zelto
