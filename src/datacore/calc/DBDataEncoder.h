#pragma once

#include <cstdint>
#include <string_view>

#include "basekit/core/BlobProxy.h"
#include "basekit/core/Error.h"
#include "basekit/text/Encoding.h"

namespace Zelto {

class File;

/// Receives the content of a value from `DBData::RunEncoder`.
class DBDataEncoder {
public:
    virtual ~DBDataEncoder() = default;

    virtual Error EncodeText(std::u16string_view text) = 0;
    virtual Error EncodeBytes(BlobProxy bytes) = 0;
};

/// Writes a value into an open file, text in the given encoding and without a byte order mark.
class WriteToFile : public DBDataEncoder {
public:
    /// A negative `position` is the file's current one.
    explicit WriteToFile(File& file, Unicode::Encoding encoding = Unicode::Encoding::kUTF8, int64_t position = -1)
        : mFile(file), mEncoding(encoding), mPosition(position) {}

    Error EncodeText(std::u16string_view text) override;
    Error EncodeBytes(BlobProxy bytes) override;

private:
    File& mFile;
    Unicode::Encoding mEncoding;
    int64_t mPosition;
};

}  // namespace Zelto
