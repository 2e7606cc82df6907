#pragma once

#include <cstdint>

namespace TFStyle {

/// A font, by the id of its entry in the file's font catalog.
class FontFamily {
public:
    constexpr FontFamily() = default;
    constexpr explicit FontFamily(std::uint16_t fontId) : m_fontId(fontId) {}

    std::uint16_t GetFontId() const { return m_fontId; }
    void SetFontId(std::uint16_t fontId) { m_fontId = fontId; }

    bool operator==(const FontFamily&) const = default;

private:
    std::uint16_t m_fontId = 0;
};

}  // namespace TFStyle
