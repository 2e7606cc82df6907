/*
 * Writes a value to a file, either as text converted from UTF-16 or as bytes unchanged; both ways
 * end in EncodeBytes.
 */
#include "datacore/calc/DBDataEncoder.h"

#include "basekit/io/File.h"
#include "basekit/text/Unicode.h"

namespace Zelto {

Error WriteToFile::EncodeText(std::u16string_view text) {
    const bool named = mEncoding != Unicode::Encoding::kNone;
    std::string bytes;
    if (Error error = Unicode::ConvertFromUTF16(text, named ? mEncoding : Unicode::Encoding::kUTF8, bytes))
        return error;
    return EncodeBytes(bytes);
}

Error WriteToFile::EncodeBytes(BlobProxy bytes) {
    if (mPosition < 0) return mFile.Write(bytes.data(), bytes.size());
    // Ten bytes written at position 100 leave 110, so successive calls write end to end.
    return mFile.Write(bytes.data(), bytes.size(), std::exchange(mPosition, mPosition + bytes.size()));
}

}  // namespace Zelto
