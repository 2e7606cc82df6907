#pragma once

#include <array>
#include <memory>
#include <optional>

#include "basekit/core/ByteBuffer.h"
#include "engine/layout/attributes/TLayoutBaseObjectAttrs.h"

namespace Zelto {

/// Attributes that many objects take as they are, as the objects that are placed for the fields of a new table do:
/// one copy for all of them, and its stored form, written once for each extent. Not thread-safe.
class SharedObjectAttrs {
public:
    explicit SharedObjectAttrs(const TLayoutBaseObjectAttrs& attrs)
        : mAttrs(std::make_shared<const TLayoutBaseObjectAttrs>(attrs)) {}

    const std::shared_ptr<const TLayoutBaseObjectAttrs>& Get() const { return mAttrs; }
    /// Null when they could not be written.
    const ByteBuffer* GetStored(TLayoutBaseObjectAttrs::Extent extent);

private:
    static constexpr size_t kExtents = 3;

    std::shared_ptr<const TLayoutBaseObjectAttrs> mAttrs;
    std::array<std::optional<ByteBuffer>, kExtents> mStored;
    std::array<bool, kExtents> mFailed{};
};

}  // namespace Zelto
