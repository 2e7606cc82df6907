#pragma once

#include <utility>
#include <vector>

#include "engine/script/options/PageFormatCommon.h"
#include "engine/script/options/TaggedData.h"

namespace Zelto {

/// A page format as a step keeps it: with every platform record of the stream, which is written back unchanged.
class PageFormatScripting : public PageFormatCommon {
public:
    bool Read(SwapIStream& stream) override;
    void Write(SwapOStream& stream) override;

    const std::vector<OpaqueTaggedData>& GetOpaqueTaggedData() const { return mPlatformData; }
    void SetOpaqueTaggedData(std::vector<OpaqueTaggedData> records) { mPlatformData = std::move(records); }
    void DisposeTaggedDataVector() { mPlatformData.clear(); }

private:
    std::vector<OpaqueTaggedData> mPlatformData;
};

}  // namespace Zelto
