#pragma once

#include "basekit/core/ErrorDetail.h"
#include "basekit/io/File.h"
#include "datacore/file/DBFileUser.h"

namespace Zelto {

/// kFileReadOnly unless the file is open for writing. When it has several hard links, which may be the reason, their
/// number is the error's ErrorDetail.
inline Error CheckWritable(const DBFileUser& file) {
    if (!file.IsOpen()) return Error::kFileReadOnly;
    if (!file.IsReadOnly()) return {};
    const uint32_t links = File::GetHardLinkCount(file.GetPath());
    return links > 1 ? Error(ErrorDetail(Error::kFileReadOnly, links)) : Error::kFileReadOnly;
}

}  // namespace Zelto
