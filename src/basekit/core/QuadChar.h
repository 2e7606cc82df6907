#pragma once

#include "basekit/text/unistring.h"

#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Zelto {

/// A four-character code: the type of a file, a stream or an object. Trailing blanks count. As a number, the first
/// character is the most significant byte; switch over `AsUInt32()`.
class QuadChar {
public:
    /// All four bytes zero.
    constexpr QuadChar() = default;
    constexpr QuadChar(char a, char b, char c, char d)
        : mCode(uint32_t{uint8_t(a)} << 24 | uint32_t{uint8_t(b)} << 16 | uint32_t{uint8_t(c)} << 8 | uint8_t(d)) {}
    constexpr QuadChar(const char (&text)[5]) : QuadChar(text[0], text[1], text[2], text[3]) {}
    constexpr explicit QuadChar(uint32_t code) : mCode(code) {}
    /// See SetQuadAsText.
    static QuadChar FromText(std::u16string_view text);

    constexpr uint32_t AsUInt32() const { return mCode; }
    constexpr bool IsEmpty() const { return mCode == 0; }
    constexpr char operator[](size_t index) const { return static_cast<char>(mCode >> (24 - 8 * index)); }

    /// The characters before the first zero byte.
    unistring GetQuadAsText() const;
    std::string ToString() const;
    /// Takes the first four characters and pads with blanks; the empty text gives the empty code.
    void SetQuadAsText(std::u16string_view text) { *this = FromText(text); }

    /// The usual extension with its period (".png"), or the empty text.
    unistring GetFileExtension() const;
    /// The type of an extension given in any case, with or without its period; a whole file name will do. An unknown
    /// one gives kType_None if `knownOnly` is set, else kType_FILE.
    static QuadChar GetTypeFromFileExtension(std::u16string_view extension, bool knownOnly = true);
    /// The media type, "application/octet-stream" when none is known.
    std::string_view GetMIMEType() const;
    /// kType_None when the media type is unknown. Parameters after a semicolon are ignored.
    static QuadChar GetTypeFromMIMEType(std::string_view mediaType);

    bool IsImageType() const;
    bool IsAudioType() const;
    bool IsVideoType() const;
    /// Whether a picture of this type can be tinted as an icon.
    bool IsGlyphType() const;

    friend constexpr auto operator<=>(QuadChar, QuadChar) = default;

    static const QuadChar kType_None;
    static const QuadChar kType_MAIN;
    static const QuadChar kType_main;
    static const QuadChar kType_FILE;
    static const QuadChar kType_FNAM;
    static const QuadChar kType_FNAME;
    static const QuadChar kType_SIZE;
    static const QuadChar kType_DPI;
    static const QuadChar kType_SIGN;
    static const QuadChar kType_ZLIB;
    static const QuadChar kType_TFAOP;
    static const QuadChar kType_TEXT;
    static const QuadChar kType_JSON;
    static const QuadChar kType_PDF;
    static const QuadChar kType_PNG;
    static const QuadChar kType_JPEG;
    static const QuadChar kType_GIFf;
    static const QuadChar kType_TIFF;
    static const QuadChar kType_BMP;
    static const QuadChar kType_SVG;
    static const QuadChar kType_GLYPH;
    static const QuadChar kType_snd;
    static const QuadChar kObjType_Webviewer;
    static const QuadChar kObjType_Chart;

private:
    uint32_t mCode = 0;
};

inline constexpr QuadChar QuadChar::kType_None{};
inline constexpr QuadChar QuadChar::kType_MAIN{"MAIN"};
inline constexpr QuadChar QuadChar::kType_main{"main"};
inline constexpr QuadChar QuadChar::kType_FILE{"FILE"};
inline constexpr QuadChar QuadChar::kType_FNAM{"FNAM"};
inline constexpr QuadChar QuadChar::kType_FNAME{"FNAM"};
inline constexpr QuadChar QuadChar::kType_SIZE{"SIZE"};
inline constexpr QuadChar QuadChar::kType_DPI{"DPI_"};
inline constexpr QuadChar QuadChar::kType_SIGN{"SIGN"};
inline constexpr QuadChar QuadChar::kType_ZLIB{"ZLIB"};
inline constexpr QuadChar QuadChar::kType_TFAOP{"TFAO"};
inline constexpr QuadChar QuadChar::kType_TEXT{"TEXT"};
inline constexpr QuadChar QuadChar::kType_JSON{"JSON"};
inline constexpr QuadChar QuadChar::kType_PDF{"PDF "};
inline constexpr QuadChar QuadChar::kType_PNG{"PNGf"};
inline constexpr QuadChar QuadChar::kType_JPEG{"JPEG"};
inline constexpr QuadChar QuadChar::kType_GIFf{"GIFf"};
inline constexpr QuadChar QuadChar::kType_TIFF{"TIFF"};
inline constexpr QuadChar QuadChar::kType_BMP{"BMPf"};
inline constexpr QuadChar QuadChar::kType_SVG{"SVG "};
inline constexpr QuadChar QuadChar::kType_GLYPH{"GLPH"};
inline constexpr QuadChar QuadChar::kType_snd{"snd "};
inline constexpr QuadChar QuadChar::kObjType_Webviewer{"WEBV"};
inline constexpr QuadChar QuadChar::kObjType_Chart{"CHRT"};

std::ostream& operator<<(std::ostream& out, QuadChar code);

}  // namespace Zelto

template <>
struct std::hash<Zelto::QuadChar> {
    size_t operator()(Zelto::QuadChar code) const noexcept { return code.AsUInt32(); }
};
