#pragma once

#include "basekit/text/unistring.h"

namespace Zelto {

class ByteBuffer;

/// Bytes as object-transfer documents carry them: two upper-case hexadecimal digits to a byte, or Base64.
class TF_XML_DataEncoder {
public:
    static unistring ByteBufferToHexString(const ByteBuffer& buffer);
    /// Replaces the bytes; a text of odd length gives none, and a character that is no upper-case digit counts as 0.
    static void HexStringToByteBuffer(const unistring& text, ByteBuffer& buffer);

    static unistring ByteBufferToBase64String(const ByteBuffer& buffer);
    /// Replaces the bytes; text that is no Base64 gives none.
    static void Base64StringToByteBuffer(const unistring& text, ByteBuffer& buffer);
};

}  // namespace Zelto
