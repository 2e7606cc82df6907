/*
 * Edits, merges and serializes character styles whose mask tells which attributes count. Setters
 * change a value and its mask bit together, and Apply later copies just the attributes whose bits
 * are set. Face bits and mask bits are numbered differently, so code that handles single faces
 * translates between them through kFaceGroups.
 */
#include "basekit/text/CharacterStyle.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "basekit/text/Unicode.h"

#include <algorithm>
#include <cmath>

namespace Zelto {
namespace {

using Style = BaseCharacterStyle;

struct FaceGroup {
    uint16_t maskBit;
    uint16_t faces;
};

// Faces in one row exclude each other. The mask bits together must equal Mask::kFaces (0x3FB0), or
// SetFaces would miss a group.
constexpr FaceGroup kFaceGroups[] = {
    {0x10, Style::kTitleCase},
    {0x20, Style::kSmallCaps},
    {0x80, Style::kStrikethrough},
    {0x100, Style::kBold},
    {0x200, Style::kItalic},
    {0x400, Style::kUnderline | Style::kWordUnderline | Style::kDoubleUnderline},
    {0x800, Style::kSuperscript | Style::kSubscript},
    {0x1000, Style::kHighlight},
    {0x2000, Style::kCondense | Style::kExtend},
};

uint8_t ToByte(double channel) {
    // NaN fails the comparison and gives 0. Clamping before the scaling keeps the result within a
    // byte; 0.5 gives 127.5, rounded to 128.
    return channel > 0 ? static_cast<uint8_t>(std::lround(std::min(channel, 1.0) * 255)) : 0;
}

}  // namespace

Style::Color Style::Color::CreateFromFloats(double red, double green, double blue, double alpha) {
    return FromRGB(ToByte(red), ToByte(green), ToByte(blue), ToByte(alpha));
}

unistring Style::Color::GetAsWebColor() const {
    unistring text = u"#";
    // Takes six nybbles from the top and stops before alpha: 0x12345678 gives "#123456".
    for (int shift = 28; shift >= 8; shift -= 4) text += Unicode::NybbleToHex(rgba >> shift);
    return text;
}

Style::Mask Style::Mask::ForFaces(uint16_t faces) {
    Mask mask;
    for (const FaceGroup& group : kFaceGroups) {
        if (faces & group.faces) mask |= group.maskBit;
    }
    return mask;
}

uint16_t Style::Mask::GetEnabledFaces() const {
    uint16_t enabled = 0;
    for (const FaceGroup& group : kFaceGroups) {
        if (Has(group.maskBit)) enabled |= group.faces;
    }
    return enabled;
}

void BaseCharacterStyle::SetSize(uint16_t points) {
    size = points;
    mask |= Mask::kSize;
}

void BaseCharacterStyle::SetColor(Color value) {
    color = value;
    mask |= Mask::kColor;
}

void BaseCharacterStyle::SetDirection(uint32_t code) {
    direction = code;
    mask |= Mask::kDirection;
}

void BaseCharacterStyle::SetFaces(uint16_t value) {
    faces = value;
    mask |= Mask::kFaces;
}

void BaseCharacterStyle::AddFace(uint16_t face) {
    const Mask governing = Mask::ForFaces(face);
    // Clears the whole group before setting the face. Adding kDoubleUnderline to bold and
    // underline (0x500) clears 0x4C0 and leaves 0x180.
    faces = (faces & ~governing.GetEnabledFaces()) | face;
    mask |= governing;
}

void BaseCharacterStyle::RemoveFace(uint16_t face) {
    faces &= ~face;
    // The bit is set although the face is now off, so that Apply turns it off in other styles too.
    mask |= Mask::ForFaces(face);
}

void CharacterStyle::SetFont(FontID font) {
    fontID = font;
    mask |= Mask::kFont;
}

void CharacterStyle::Apply(const CharacterStyle& other) {
    if (other.mask.Has(Mask::kFont)) fontID = other.fontID;
    if (other.mask.Has(Mask::kSize)) size = other.size;
    if (other.mask.Has(Mask::kColor)) color = other.color;
    if (other.mask.Has(Mask::kDirection)) direction = other.direction;
    const uint16_t enabled = other.mask.GetEnabledFaces();
    // Faces outside the enabled groups stay. Applying mask 0x100 with no faces to bold italic
    // (0x300) leaves italic (0x200).
    faces = (faces & ~enabled) | (other.faces & enabled);
    mask |= other.mask;
}

void CharacterStyle::Unspecify(Mask attributes) {
    CharacterStyle initial;
    initial.mask = attributes;
    Apply(initial);
    // Has to follow Apply, which has just set these same bits in the mask.
    mask &= ~attributes;
}

SwapOStream& operator<<(SwapOStream& out, const CharacterStyle& style) {
    return out << style.mask.bits << style.fontID << style.size << style.faces << style.color.rgba << style.direction;
}

SwapIStream& operator>>(SwapIStream& in, CharacterStyle& style) {
    // The order must match operator<<, as the fields carry no tags. They are read in place, so a
    // failure midway leaves the style partly overwritten; ReadFields avoids that with a temporary.
    return in >> style.mask.bits >> style.fontID >> style.size >> style.faces >> style.color.rgba >> style.direction;
}

}  // namespace Zelto
