#pragma once

#include <cstdint>

#include "basekit/text/unistring.h"
#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {

class HBAbstractKey;
class HBPosition;

/// One conditional format of a layout object, as it is edited: a style that applies while a calculation is true.
class CFCondition {
public:
    enum Flags : uint16_t {
        kEnabled = 0x01,
        // Which parts of the style apply
        kTextColor = 0x02,
        kFillColor = 0x04,
        kFont = 0x08,
        kFontSize = 0x10,
        kIconColor = 0x80,
    };

    uint16_t flags = 0;
    ObjectStyle style;
    /// The host's number for the comparison from which it made the calculation.
    uint16_t predefinedType = 0;

    // The object stores these beside the message.
    unistring rangeBegin;
    unistring rangeEnd;
    unistring calculation;

    /// What the message lacks keeps its value; so does everything when the message is missing or damaged.
    bool Load(const HBPosition& position, const HBAbstractKey& key);
    bool Save(HBPosition& position, const HBAbstractKey& key) const;
    bool Deserialize(const TFLayoutPB::CFCondition& message);
    bool Serialize(TFLayoutPB::CFCondition* message) const;
};

}  // namespace Zelto
