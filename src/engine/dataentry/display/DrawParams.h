#pragma once

#include <cstdint>

#include "basekit/core/Error.h"
#include "datacore/calc/DBDataType.h"

namespace Zelto {

class DBData;
class TFFileUser;
class TFWindowModel;

/// In which mode, and for what purpose, a window's records are drawn.
class DrawParams {
public:
    /// The bits without a name are the host's.
    enum Flags : uint32_t {
        kFindMode = 0x8,
        kLayoutMode = 0x10,  ///< Without sample data.
        kLayoutSamples = 0x20,
        kNoFieldData = 0x1000,
        kNoDataAccess = 0x2000,
        kFieldNames = 0x8000,  ///< Comes with kLayoutMode.
        kMeasuring = 0x80000,  ///< Parts are only being measured.
        kPrinting = 0x100000,  ///< Or previewing.
        kAlwaysSamples = 0x200000,
        kNumberSamples = 0x8000000,
        kSingleSample = 0x10000000,
        kNoTransaction = 0x20000000,
    };

    explicit DrawParams(uint32_t flags = 0) : mFlags(flags) {}
    explicit DrawParams(const TFWindowModel& window);

    uint32_t GetFlags() const { return mFlags; }
    /// Whether any of them is set.
    bool Has(uint32_t flags) const { return (mFlags & flags) != 0; }
    void Add(uint32_t flags) { mFlags |= flags; }

    /// A made-up value, one of four by `index`. A container has none, and `data` then stays as it is. Never fails.
    Error GetSampleData(const TFFileUser& file, DBDataType type, int32_t index, DBData& data, bool longText,
                        bool fixedText) const;

private:
    uint32_t mFlags = 0;
};

}  // namespace Zelto
