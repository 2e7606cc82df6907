#pragma once

#include "basekit/text/SystemFontID.h"
#include "basekit/text/unistring.h"

#include <cstdint>

namespace Zelto {

class SwapIStream;
class SwapOStream;

/// How characters look, apart from their font. A style may be partial: its mask tells which attributes it specifies.
/// Faces and mask travel in XML as raw numbers, so their bits never change.
struct BaseCharacterStyle {
    /// Red in the top byte, then green, blue and alpha. Opaque black by default.
    struct Color {
        constexpr Color() = default;
        constexpr Color(uint32_t packed) : rgba(packed) {}
        static constexpr Color FromRGB(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 0xFF) {
            return uint32_t{red} << 24 | uint32_t{green} << 16 | uint32_t{blue} << 8 | alpha;
        }
        /// Each channel from 0 to 1, rounded to the nearest byte.
        static Color CreateFromFloats(double red, double green, double blue, double alpha);

        constexpr operator uint32_t() const { return rgba; }
        constexpr uint8_t Red() const { return static_cast<uint8_t>(rgba >> 24); }
        constexpr uint8_t Green() const { return static_cast<uint8_t>(rgba >> 16); }
        constexpr uint8_t Blue() const { return static_cast<uint8_t>(rgba >> 8); }
        constexpr uint8_t Alpha() const { return static_cast<uint8_t>(rgba); }
        /// "#RRGGBB"
        unistring GetAsWebColor() const;

        uint32_t rgba = 0xFF;
    };
    /// The alpha of an opaque colour.
    static constexpr uint32_t kColorChannel_ON = 0xFF;
    static const Color kColor_Black;

    enum Face : uint16_t {
        kPlain = 0,
        kStrikethrough = 0x1,
        kSmallCaps = 0x2,
        kSuperscript = 0x4,
        kSubscript = 0x8,
        kUppercase = 0x10,
        kLowercase = 0x20,
        kTitleCase = kUppercase | kLowercase,
        kWordUnderline = 0x40,
        kDoubleUnderline = 0x80,
        kBold = 0x100,
        kItalic = 0x200,
        kUnderline = 0x400,
        kHighlight = 0x1000,
        kCondense = 0x2000,
        kExtend = 0x4000,
    };

    /// The attributes that a style specifies. Faces that exclude each other, such as the underlines, share a bit.
    struct Mask {
        static constexpr uint16_t kFont = 0x1;
        static constexpr uint16_t kSize = 0x2;
        static constexpr uint16_t kColor = 0x4;
        static constexpr uint16_t kFaces = 0x3FB0;
        static constexpr uint16_t kDirection = 0x4000;
        static constexpr uint16_t kAll = kFont | kSize | kColor | kFaces | kDirection;

        constexpr Mask(uint16_t attributes = 0) : bits(attributes) {}
        /// The bits that govern `faces`.
        static Mask ForFaces(uint16_t faces);

        constexpr operator uint16_t() const { return bits; }
        /// Whether any of the attributes is specified.
        constexpr bool Has(uint16_t attributes) const { return (bits & attributes) != 0; }
        constexpr Mask& operator|=(int attributes) { return *this = static_cast<uint16_t>(bits | attributes); }
        constexpr Mask& operator&=(int attributes) { return *this = static_cast<uint16_t>(bits & attributes); }
        /// Whether the style says, one way or the other, that the face is on or off.
        bool IsFaceEnabled(uint16_t face) const { return Has(ForFaces(face)); }
        /// All the faces that are enabled.
        uint16_t GetEnabledFaces() const;

        uint16_t bits;
    };

    static constexpr uint16_t kDefaultSize = 12;

    // Each of these also sets its bit in the mask.
    void SetSize(uint16_t points);
    void SetColor(Color value);
    void SetDirection(uint32_t code);
    /// Specifies all faces: these on and the others off.
    void SetFaces(uint16_t value);
    /// Turns faces on, and those that they exclude off.
    void AddFace(uint16_t face);
    void RemoveFace(uint16_t face);
    /// Whether the face is specified and on.
    bool HasFace(uint16_t face) const { return mask.IsFaceEnabled(face) && (faces & face) == face; }

    friend bool operator==(const BaseCharacterStyle&, const BaseCharacterStyle&) = default;

    uint16_t size = kDefaultSize;  ///< whole points
    uint16_t faces = kPlain;
    Color color;
    uint32_t direction = 0;  ///< 1 left to right, 2 right to left
    Mask mask;
};

inline constexpr BaseCharacterStyle::Color BaseCharacterStyle::kColor_Black{};

/// How characters look. A new style specifies nothing.
struct CharacterStyle : BaseCharacterStyle {
    constexpr CharacterStyle() = default;
    constexpr CharacterStyle(FontID font, uint16_t points, uint16_t faceBits, Color rgba, Mask specified = Mask::kAll)
        : BaseCharacterStyle{points, faceBits, rgba, 0, specified}, fontID(font) {}

    void SetFont(FontID font);
    /// Takes the attributes that `other` specifies.
    void Apply(const CharacterStyle& other);
    /// Stops specifying the attributes, and gives them their initial values.
    void Unspecify(Mask attributes);

    friend bool operator==(const CharacterStyle&, const CharacterStyle&) = default;

    FontID fontID = kNoFont;
};

SwapOStream& operator<<(SwapOStream& out, const CharacterStyle& style);
SwapIStream& operator>>(SwapIStream& in, CharacterStyle& style);

}  // namespace Zelto
