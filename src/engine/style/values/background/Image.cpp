/*
 * Reads, prints and stores an image that is nothing, a gradient or a picture in the library.
 * Reading a picture asks the context's image manager for a key, and the object keeps only that
 * key. Printing a picture therefore needs the library file to turn the key back into data, a file
 * name or a server address, and gives empty text when it cannot. `type` tells which member counts,
 * and parsing sets it last, so a failure leaves the image of its earlier kind.
 */
#include "engine/style/values/background/Image.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "basekit/crypto/ConversionUtils.h"
#include "basekit/io/Directory.h"
#include "datacore/library/DBBinaryData.h"
#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/properties/PropertyValue.h"
#include "engine/style/properties/PropertyValueList.h"
#include "engine/style/store/IStyle.h"
#include "engine/style/values/CSSParsingContext.h"
#include "engine/theme/ImageMemoryManager.h"

namespace TFStyle {
namespace {

using Zelto::DBBinaryData;
using Zelto::DBFileUser;
using Zelto::unistring;
using Zelto::UniversalPath;

constexpr std::string_view kInlineFunction = "-tf-image-data";

std::string_view Unquoted(std::string_view text) {
    // Each end loses at most one quote, whether or not the two match.
    if (text.starts_with('"') || text.starts_with('\'')) text.remove_prefix(1);
    if (text.ends_with('"') || text.ends_with('\'')) text.remove_suffix(1);
    return text;
}

/// What follows the first `mark`; the whole text when it has none.
std::string_view After(char mark, std::string_view text) {
    const std::size_t found = text.find(mark);
    return found == std::string_view::npos ? text : text.substr(found + 1);
}

/// Whether the file exists in or below the folder, once ".." and links are resolved.
bool LiesWithin(const UniversalPath& file, const Zelto::Directory& folder) {
    std::error_code failure;
    // `canonical` fails for a path that does not exist, so a missing file is turned down as well.
    // The comparison below goes by path components: /theme/a.png lies in /theme, but /theme2/a.png
    // does not, though its text starts the same.
    const std::filesystem::path realFolder = std::filesystem::canonical(folder.GetPosixPath(), failure);
    if (failure) return false;
    const std::filesystem::path realFile = std::filesystem::canonical(file.GetPosixPath(), failure);
    return !failure && std::ranges::mismatch(realFolder, realFile).in1 == realFolder.end();
}

bool StoreFile(std::string_view argument, const Zelto::CSSParsingContext& context, Zelto::HBSerialKey<>& key) {
    if (context.GetBaseFolder().GetDirectoryPart().empty()) return false;
    const Zelto::Directory base(context.GetBaseFolder());

    // Both kinds of slash separate levels: "icons/logo.png" gives the level "icons" and the name
    // "logo.png". A level may also be "..", so `LiesWithin` has to run before the file is handed
    // to `GetKey`.
    std::vector<std::string_view> levels = SplitCSS(Unquoted(argument), "/\\");
    const unistring name(levels.back());
    levels.pop_back();
    Zelto::Directory folder = base;
    for (std::string_view level : levels) folder.SetToChild(unistring(level));

    const UniversalPath file = folder.MakeUniversalPath(name);
    // `GetKey` answers something that counts as true when it fails, hence the negation.
    return LiesWithin(file, base) && !context.GetImageMemoryManager().GetKey(file, key);
}

/// The argument reads "logo.png;data:image/png;base64,...".
bool StoreInline(std::string_view argument, const Zelto::CSSParsingContext& context, Zelto::HBSerialKey<>& key) {
    // Split at the semicolons, the example gives "logo.png", "data:image/png" and "base64,...".
    // Below, the data is what follows the comma, and the format "png" what follows the slash.
    const std::vector<std::string_view> parts = SplitCSS(argument, ";");
    if (parts.size() != 3) return false;
    const UniversalPath name(UniversalPath::kType_Image, {}, unistring(parts[0]));
    return !context.GetImageMemoryManager().GetKey(After(',', parts[2]), After('/', parts[1]), name, key);
}

/// The library's record of an image that is a picture with data.
std::optional<DBBinaryData> OpenPicture(const Image& image, const DBFileUser* file) {
    if (image.type != ImageType::kPicture || !file) return std::nullopt;
    DBBinaryData picture(*file, Zelto::KUnknown, image.libraryKey);
    // A record without data is treated like no picture at all, so the printing methods give empty
    // text for it.
    if (picture.GetData(picture.GetMasterType()).empty()) return std::nullopt;
    return picture;
}

std::string FileName(const DBBinaryData& picture) { return picture.GetFileName().GetName().ToUTF8(); }

std::string DataURL(const DBBinaryData& picture) {
    std::string mediaType = picture.GetMasterType().GetFileExtension().ToUTF8();
    // The extension becomes a media type by trading its dot for "image/": ".png" gives "image/png"
    // and ".svg" gives "image/svg+xml". An empty one stays empty rather than turn into a bare
    // "image/".
    if (mediaType == ".svg") mediaType += "+xml";
    if (!mediaType.empty()) mediaType.replace(0, 1, "image/");
    return "data:" + mediaType + ";base64," +
           Zelto::ConversionUtils::ConvertToBase64(picture.GetData(picture.GetMasterType()).AsStringView());
}

}  // namespace

bool Image::InitFromCSS(std::string_view text, const Zelto::CSSParsingContext& context) {
    if (text == "none") {
        type = ImageType::kNone;
        return true;
    }
    const auto [name, argument] = CSSFunction::Parse(text).value_or(CSSFunction());
    if (name == "url" || name == kInlineFunction) {
        const bool stored = (name == "url" ? StoreFile : StoreInline)(argument, context, libraryKey);
        if (stored) type = ImageType::kPicture;
        return stored;
    }
    // Any other text is tried as a gradient, even if it is no call.
    if (!gradient.InitFromCSS(text)) return false;
    type = ImageType::kGradient;
    return true;
}

std::string Image::GetCSS(const DBFileUser* file) const {
    if (type == ImageType::kNone) return "none";
    if (type == ImageType::kGradient) return gradient.GetCSS();
    const std::optional<DBBinaryData> picture = OpenPicture(*this, file);
    // This is the form that `StoreInline` reads, so the text carries the picture's data along with
    // its name.
    return picture ? std::string(kInlineFunction) + '(' + FileName(*picture) + ';' + DataURL(*picture) + ')' : "";
}

std::string Image::GetWebCSS(const DBFileUser* file) const {
    if (type == ImageType::kGradient) return gradient.GetCSS();
    const std::optional<DBBinaryData> picture = OpenPicture(*this, file);
    // `kNone` ends here too, since `OpenPicture` turns it down, and gives empty text where
    // `GetCSS` prints "none".
    return picture ? "url(" + DataURL(*picture) + ')' : "";
}

std::string Image::GetXWPCSS(const DBFileUser* file, XWPClientType client) const {
    if (type == ImageType::kNone) return "none";
    if (type == ImageType::kGradient) return gradient.GetXWPCSS(client);
    const std::optional<DBBinaryData> picture = OpenPicture(*this, file);
    const std::string url = picture ? picture->GetServerURL().ToUTF8() : "";
    return url.empty() ? url : "url('" + url + "')";
}

std::string Image::GetOrigCSS(const DBFileUser* file) const {
    if (type != ImageType::kPicture) return GetCSS(file);
    const std::optional<DBBinaryData> picture = OpenPicture(*this, file);
    // Names the file without its data, so the text relies on an images folder that holds it.
    return picture ? "url(images/" + FileName(*picture) + ')' : "";
}

void Image::ProcessImages(const Zelto::PropertyValue& value, ImageFunctor& functor) {
    const auto process = [&functor](const Image& image) {
        if (image.type == ImageType::kPicture) functor(image);
    };
    // A value of another type matches neither test and is passed over.
    if (const auto* image = value.GetIf<Image>()) process(*image);
    if (const auto* images = value.GetIf<PropertyValueList<Image>>()) std::ranges::for_each(*images, process);
}

void Image::ProcessImages(const Zelto::IStyle& style, ImageFunctor& functor) {
    for (const auto& [key, map] : style.GetMaps()) {
        for (const auto& [property, value] : map) ProcessImages(*value, functor);
    }
}

bool Image::Serialize(TFLayoutPB::Image* message) const {
    message->set_type(static_cast<int>(type));
    switch (type) {
        case ImageType::kNone: return true;
        case ImageType::kGradient: gradient.Serialize(message->mutable_gradient()); return true;
        case ImageType::kPicture: message->set_librarykey(libraryKey.GetSerialKeyValue()); return true;
    }
    return false;
}

bool Image::Deserialize(const TFLayoutPB::Image& message) {
    // Each field is taken by itself, and an absent one leaves its member as it was. One present
    // field is enough for success.
    if (message.has_type()) type = ImageType{message.type()};
    if (message.has_gradient()) gradient.Deserialize(message.gradient());
    if (message.has_librarykey()) libraryKey.SetSerialKeyValue(message.librarykey());
    return message.has_type() || message.has_gradient() || message.has_librarykey();
}

}  // namespace TFStyle
