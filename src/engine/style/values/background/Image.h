#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "datacore/store/Keys.h"
#include "engine/style/values/background/Gradient.h"

namespace Zelto {
class CSSParsingContext;
class DBFileUser;
class IStyle;
class PropertyValue;
}  // namespace Zelto

namespace TFStyle {

enum class ImageType : std::int32_t { kNone = 0, kGradient = 1, kPicture = 2 };

/// An image in a style: nothing, a gradient, or a picture in the file's library.
struct Image {
    class ImageFunctor {
    public:
        virtual ~ImageFunctor() = default;
        virtual void operator()(const Image& image) = 0;
    };

    /// Calls `functor` for each library picture of a value that holds an image or a list of them.
    static void ProcessImages(const Zelto::PropertyValue& value, ImageFunctor& functor);
    /// The same for every local value of a style.
    static void ProcessImages(const Zelto::IStyle& style, ImageFunctor& functor);

    /// Reads "none", a gradient, "-tf-image-data(...)", or "url(...)" naming a file in or below the context's base
    /// folder. A picture is stored in the library at once. A failure may have changed the image.
    bool InitFromCSS(std::string_view text, const Zelto::CSSParsingContext& context);

    // A picture that cannot be read from `file`, which may be null, gives an empty text in every form.

    /// With a picture's name and data inline.
    std::string GetCSS(const Zelto::DBFileUser* file) const;
    /// With a picture as a data URL, and an empty text for no image.
    std::string GetWebCSS(const Zelto::DBFileUser* file) const;
    /// With a picture as its URL on the server.
    std::string GetXWPCSS(const Zelto::DBFileUser* file, XWPClientType client) const;
    /// With a picture named as a file in the folder "images" beside the CSS.
    std::string GetOrigCSS(const Zelto::DBFileUser* file) const;

    /// False for an unknown type, of which only the number is written.
    bool Serialize(TFLayoutPB::Image* message) const;
    /// Takes the fields that are present; false when none is.
    bool Deserialize(const TFLayoutPB::Image& message);

    bool operator==(const Image&) const = default;

    ImageType type = ImageType::kNone;
    Gradient gradient;
    Zelto::HBSerialKey<> libraryKey = Zelto::KUnknown;
};

}  // namespace TFStyle
