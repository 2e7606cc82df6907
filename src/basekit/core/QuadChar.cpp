#include "basekit/core/QuadChar.h"

#include "basekit/text/Unicode.h"

#include <algorithm>
#include <ostream>

namespace Zelto {
namespace {

enum class Medium { kOther, kImage, kAudio, kVideo };

struct FileType {
    QuadChar code;
    std::u16string_view extension;
    std::string_view mediaType;
    Medium medium = Medium::kOther;
};

// The first entry of a code has its usual extension, and the first of an extension its usual code.
constexpr FileType kFileTypes[] = {
    {QuadChar::kType_PNG, u"png", "image/png", Medium::kImage},
    {QuadChar::kType_JPEG, u"jpg", "image/jpeg", Medium::kImage},
    {QuadChar::kType_JPEG, u"jpeg", "image/jpg", Medium::kImage},
    {QuadChar::kType_JPEG, u"jpe", "image/jpeg", Medium::kImage},
    {QuadChar::kType_GIFf, u"gif", "image/gif", Medium::kImage},
    {QuadChar::kType_TIFF, u"tif", "image/tiff", Medium::kImage},
    {QuadChar::kType_TIFF, u"tiff", "image/tiff", Medium::kImage},
    {QuadChar::kType_BMP, u"bmp", "image/bmp", Medium::kImage},
    {QuadChar::kType_SVG, u"svg", "image/svg+xml", Medium::kImage},
    {"WEBP", u"webp", "image/webp", Medium::kImage},
    {"HEIC", u"heic", "image/heic", Medium::kImage},
    {"EPS ", u"eps", "application/postscript", Medium::kImage},
    {QuadChar::kType_snd, u"snd", "audio/basic", Medium::kAudio},
    {"AIFF", u"aif", "audio/aiff", Medium::kAudio},
    {"AIFF", u"aiff", "audio/aiff", Medium::kAudio},
    {"WAVE", u"wav", "audio/wav", Medium::kAudio},
    {"MP3 ", u"mp3", "audio/mpeg", Medium::kAudio},
    {"M4A ", u"m4a", "audio/mp4", Medium::kAudio},
    {"MooV", u"mov", "video/quicktime", Medium::kVideo},
    {"MP4 ", u"mp4", "video/mp4", Medium::kVideo},
    {"M4V ", u"m4v", "video/x-m4v", Medium::kVideo},
    {"MPEG", u"mpg", "video/mpeg", Medium::kVideo},
    {"MPEG", u"mpeg", "video/mpeg", Medium::kVideo},
    {"AVI ", u"avi", "video/x-msvideo", Medium::kVideo},
    {"WMV ", u"wmv", "video/x-ms-wmv", Medium::kVideo},
    {QuadChar::kType_PDF, u"pdf", "application/pdf"},
    {QuadChar::kType_TEXT, u"txt", "text/plain"},
    {QuadChar::kType_JSON, u"json", "application/json"},
    {QuadChar::kType_TFAOP, u"tfaddon", "application/octet-stream"},
};

constexpr std::string_view kUnknownMediaType = "application/octet-stream";

const FileType& Describe(QuadChar code) {
    static constexpr FileType kUnknown{{}, {}, kUnknownMediaType};
    const auto found = std::ranges::find(kFileTypes, code, &FileType::code);
    return found == std::end(kFileTypes) ? kUnknown : *found;
}

}  // namespace

QuadChar QuadChar::FromText(std::u16string_view text) {
    if (text.empty()) return {};
    const auto at = [&](size_t index) { return index < text.size() ? static_cast<char>(text[index]) : ' '; };
    return {at(0), at(1), at(2), at(3)};
}

unistring QuadChar::GetQuadAsText() const { return unistring(ToString(), Unicode::Encoding::kISO8859_1); }

std::string QuadChar::ToString() const {
    const char text[] = {(*this)[0], (*this)[1], (*this)[2], (*this)[3], '\0'};
    return text;
}

unistring QuadChar::GetFileExtension() const {
    const std::u16string_view extension = Describe(*this).extension;
    return extension.empty() ? unistring() : unistring(u".") + extension;
}

QuadChar QuadChar::GetTypeFromFileExtension(std::u16string_view extension, bool knownOnly) {
    extension.remove_prefix(extension.rfind(u'.') + 1);
    for (const FileType& type : kFileTypes) {
        if (Unicode::CaseInsensitiveEqual(type.extension, extension)) return type.code;
    }
    return knownOnly ? kType_None : kType_FILE;
}

std::string_view QuadChar::GetMIMEType() const { return Describe(*this).mediaType; }

QuadChar QuadChar::GetTypeFromMIMEType(std::string_view mediaType) {
    const std::string bare = unistring(mediaType.substr(0, mediaType.find(';'))).Trim().Lowercase().ToUTF8();
    const auto found = std::ranges::find(kFileTypes, std::string_view(bare), &FileType::mediaType);
    return found == std::end(kFileTypes) || bare == kUnknownMediaType ? kType_None : found->code;
}

bool QuadChar::IsImageType() const { return Describe(*this).medium == Medium::kImage; }

bool QuadChar::IsAudioType() const { return Describe(*this).medium == Medium::kAudio; }

bool QuadChar::IsVideoType() const { return Describe(*this).medium == Medium::kVideo; }

bool QuadChar::IsGlyphType() const { return *this == kType_SVG || *this == kType_PNG || *this == kType_GLYPH; }

std::ostream& operator<<(std::ostream& out, QuadChar code) { return out << code.GetQuadAsText(); }

}  // namespace Zelto
