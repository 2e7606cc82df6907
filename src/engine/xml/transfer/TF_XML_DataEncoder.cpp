#include "engine/xml/transfer/TF_XML_DataEncoder.h"

#include "basekit/core/ByteBuffer.h"
#include "basekit/crypto/ConversionUtils.h"
#include "engine/foundation/xml/XMLDataEncoder.h"

namespace Zelto {

unistring TF_XML_DataEncoder::ByteBufferToHexString(const ByteBuffer& buffer) {
    if (buffer.empty()) return {};
    return unistring(ConversionUtils::ConvertToHex(buffer.AsStringView()));
}

void TF_XML_DataEncoder::HexStringToByteBuffer(const unistring& text, ByteBuffer& buffer) {
    buffer.clear();
    buffer.reserve(text.size() / 2);
    XMLDataEncoder::HexUnistringToBytes(text, buffer);
}

unistring TF_XML_DataEncoder::ByteBufferToBase64String(const ByteBuffer& buffer) {
    if (buffer.empty()) return {};
    return unistring(ConversionUtils::ConvertToBase64(buffer.AsStringView()));
}

void TF_XML_DataEncoder::Base64StringToByteBuffer(const unistring& text, ByteBuffer& buffer) {
    buffer.clear();
    std::string bytes;
    if (ConversionUtils::ConvertFromBase64(text, bytes)) buffer = ByteBuffer::Adopt(std::move(bytes));
}

}  // namespace Zelto
