#pragma once

#include <cstddef>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "basekit/text/Encoding.h"
#include "engine/foundation/fs/tffs.h"

namespace Zelto {

class unistring;
class UniversalPath;

/// What a parser reads. Setting a source never fails; one that cannot be opened fails when it is parsed.
class TF_XML_InputSource : public RefCountedObj {
public:
    /// The path is not retained and must outlive the parse.
    virtual Error SetToTFFS(TFFS_PRIVATE_PATH* path) = 0;
    virtual Error SetToFile(const UniversalPath& path) = 0;
    virtual Error SetToURL(const unistring& url) = 0;
    /// Both copy the text.
    virtual Error SetToBuffer(const char16_t* text, size_t count) = 0;
    virtual Error SetToBuffer(const char* bytes, size_t size, Unicode::Encoding encoding) = 0;

    /// 0 unless the source is a buffer.
    virtual size_t GetDataSizeInBytes() const = 0;
    /// Whether the source has been set.
    virtual bool IsValid() const = 0;
    /// The source in the form that the parser's library takes; null when there is nothing to read.
    virtual const void* GetNative() const = 0;
};

}  // namespace Zelto
