#pragma once

#include <cstdint>

#include "engine/layout/attributes/GraphicFormat.h"
#include "engine/layout/attributes/TDateStyle.h"
#include "engine/layout/attributes/TNumericStyle.h"
#include "engine/layout/attributes/TTimeStyle.h"

namespace Zelto {

class LayoutObject;
class Locale;

/// The attributes that are stored for each layout object: its display formats and a little more. All zero when new.
struct TLayoutBaseObjectAttrs {
    /// How much of the record an object stores.
    enum class Extent {
        kFontHeight,
        kFormats,  ///< And the three formats: texts and buttons that show data.
        kAll,      ///< Fields.
    };

    /// A bit of `attributeState`: the stored record could not be read.
    static constexpr uint8_t kUnreadable = 0x80;

    TLayoutBaseObjectAttrs() = default;
    TLayoutBaseObjectAttrs(const TLayoutBaseObjectAttrs&) = default;
    TLayoutBaseObjectAttrs& operator=(const TLayoutBaseObjectAttrs&) = default;
    virtual ~TLayoutBaseObjectAttrs() = default;

    /// Gives the fields the values of a new object in a file of that locale.
    void SetDefaults(const Locale& locale);

    /// Both return whether the stream is still good.
    bool Read(Extent extent, SwapIStream& in);
    bool Write(Extent extent, SwapOStream& out) const;
    /// The kind and the text flags of the object give the extent.
    bool Read(const LayoutObject& object, SwapIStream& in) { return Read(GetExtent(object), in); }
    bool Write(const LayoutObject& object, SwapOStream& out) const { return Write(GetExtent(object), out); }
    static Extent GetExtent(const LayoutObject& object);

    uint16_t fontHeight = 0;
    TNumericStyle numberFormat;
    TDateStyle dateFormat;
    TTimeStyle timeFormat;
    uint16_t graphicFormat = 0;  ///< GraphicFormat bits.
    uint8_t attributeState = 0;
};

}  // namespace Zelto
