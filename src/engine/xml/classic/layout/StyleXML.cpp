// The "Styles" element: an object's local style as CSS, its named styles, and in the clipboard flavour its resolved
// style with the theme it was resolved against.

#include <algorithm>

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/style/properties/ImageProperties.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/ThemeIds.h"
#include "engine/xml/classic/layout/LayoutPieces.h"
#include "engine/xml/classic/layout/LayoutVocabulary.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"

namespace Zelto {

namespace {

using namespace LayoutPiece;
using Node = TF_XML_Result;

constexpr const char* kStylesTag = "Styles";
constexpr const char* kLocalCSSTag = "LocalCSS";
constexpr const char* kCustomStylesTag = "CustomStyles";
constexpr const char* kNameTag = "Name";
constexpr const char* kFullCSSTag = "FullCSS";
constexpr const char* kThemeNameTag = "ThemeName";

// An object without a theme gets an empty name, which the reader accepts as matching whatever
// theme the destination has.
unistring ThemeName(const TFTheme* theme) { return theme ? theme->GetName() : unistring(); }

/// The local background images without those of the library, which the reference flavour does not carry.
void DropLibraryImages(BaseStyle& local) {
    using TFStyle::kBackgroundImage;
    // Looks only at the object itself in its normal state; images set for other parts or states
    // stay.
    if (!local.IsSet(TFStyle::kSelf, TFStyle::kNormal, kBackgroundImage)) return;
    auto images = local.GetValue(TFStyle::kSelf, TFStyle::kNormal, kBackgroundImage);
    std::erase_if(images, [](const TFStyle::Image& image) { return image.type == TFStyle::ImageType::kPicture; });
    // An emptied list is cleared, so that the property counts as not set and not as set to
    // nothing. Two pictures and one other image leave a list of one; a single picture clears the
    // property.
    if (images.empty()) {
        local.Clear(TFStyle::kSelf, TFStyle::kNormal, kBackgroundImage);
    } else {
        local.SetValue(TFStyle::kSelf, TFStyle::kNormal, kBackgroundImage, images);
    }
}

}  // namespace

// Writes the local CSS and the style names in every flavour, but the full CSS and the theme name
// only for the clipboard. The reader needs those last two to decide whether the names can be used
// at the destination.
void XMLOStreamLayout::SaveObjectIStyle(const IStyle& style, bool allProperties, const uint16_t* conditionFlags,
                                        bool resolve) {
    const auto* objectStyle = dynamic_cast<const ObjectStyle*>(&style);
    // Any other kind of style writes nothing at all, not even an empty element.
    if (!objectStyle) return;
    open_tag(kStylesTag, mOut);
    // Writes the end tag when the function is left, so it must be declared after the start tag and
    // outlive everything written below.
    const autoclose_tag_t close(kStylesTag, mOut);

    const bool clipboard = mOutputFlavour == LayoutXMLFlavour::kClipboard;
    // A working copy, so that dropping images below does not touch the object's own style.
    BaseStyle local(*objectStyle);
    BaseStyle merged = objectStyle->GetMergedStyle(resolve && clipboard, nullptr);
    const TFTheme* layoutTheme = mLayout.GetTheme();
    // The mark is set on the merged style only and so travels in the full CSS. A reader that
    // applies it finds the mark and requests the classic theme.
    if (resolve && layoutTheme && layoutTheme->GetName() == kTFLAYOUT_CLASSIC_THEME_ID) {
        merged.SetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kOverrideWithClassicTheme, true);
    }
    if (!clipboard) DropLibraryImages(local);

    const DBFileUser* file = &GetFileUser();
    const std::string localCSS = local.SerializeToCSS(file, nullptr, {}, allProperties, conditionFlags);
    if (!localCSS.empty()) {
        open_tag(kLocalCSSTag, mOut);
        AppendToBufferWithEscapes(unistring::FromUTF8(localCSS));
        AppendToBuffer(bEndTag);
        AppendToBuffer(kLocalCSSTag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);
    }

    if (objectStyle->HasCustomStyleNames()) {
        open_tag(kCustomStylesTag, mOut);
        const TFLayout* styleLayout = objectStyle->GetLayout();
        for (const unistring& stored : objectStyle->GetCustomStyleNames()) {
            // The clipboard keeps the stored names, as the reader hands the names it finds
            // straight to the object. Other flavours show the display name, or the stored one if
            // the style has no layout.
            const unistring name =
                !clipboard && styleLayout ? styleLayout->GetDisplayNameForNamedStyle(stored) : stored;
            open_inline_tag(kNameTag, mOut);
            AppendToBufferWithEscapes(name);
            AppendToBuffer(bEndTag);
            AppendToBuffer(kNameTag);
            AppendToBuffer(endTag);
        }
        AppendToBuffer(bEndTag);
        AppendToBuffer(kCustomStylesTag);
        AppendToBuffer(endTag);
        AppendToBuffer(lineFeed);
    }

    if (clipboard) {
        const std::string fullCSS = merged.SerializeToCSS(file, nullptr, {}, allProperties, conditionFlags);
        // Condition flags suppress both elements. The theme name never goes out without the full
        // CSS it belongs to.
        if (!conditionFlags && !fullCSS.empty()) {
            open_tag(kFullCSSTag, mOut);
            AppendToBufferWithEscapes(unistring::FromUTF8(fullCSS));
            AppendToBuffer(bEndTag);
            AppendToBuffer(kFullCSSTag);
            AppendToBuffer(endTag);
            AppendToBuffer(lineFeed);
            open_inline_tag(kThemeNameTag, mOut);
            AppendToBufferWithEscapes(ThemeName(objectStyle->GetTheme()));
            AppendToBuffer(bEndTag);
            AppendToBuffer(kThemeNameTag);
            AppendToBuffer(endTag);
        }
    }
}

// Collects all children before applying any, because the choice between local and full CSS depends
// on several of them together. Their order in the document is therefore free.
void XMLIStreamLayout::SetObjectIStyle(IStyle& style, const Node* stylesNode) {
    auto* objectStyle = dynamic_cast<ObjectStyle*>(&style);
    if (!objectStyle) return;

    std::string localCSS;
    std::string fullCSS;
    unistring themeName;
    ObjectStyle::NameSet names;
    for (const Node* child = mTree->GetFirstChild(stylesNode); child; child = child->next) {
        const unistring& name = child->name;
        if (name == kTFXML_LocalCSSTag) {
            localCSS = child->value.ToUTF8();
        } else if (name == kTFXML_CustomStylesTag) {
            for (const Node* entry = mTree->GetFirstChild(child); entry; entry = entry->next) {
                if (entry->name.CaseInsensitiveEqual(kTFXML_CustomStyleNameTag)) names.insert(entry->value);
            }
        } else if (name == kTFXML_FullCSSTag) {
            fullCSS = child->value.ToUTF8();
        } else if (name == kTFXML_ThemeNameTag) {
            themeName = child->value;
        }
    }

    const bool sameTheme = themeName.empty() || themeName == ThemeName(objectStyle->GetTheme());
    // Names mean something only within their theme. They must be set before the test below, which
    // asks the object whether it has names and whether the layout knows them.
    if (sameTheme && !names.empty()) objectStyle->SetCustomStyleNames(names);

    TFLayout& layout = *mLayout;
    // The local CSS is enough when there is no full CSS, or when the theme matches and any custom
    // name exists on this layout. A paste from another theme, or with a name this layout lacks,
    // takes the full CSS instead.
    const bool localPath =
        fullCSS.empty() ||
        (sameTheme && (!objectStyle->HasCustomStyleNames() || objectStyle->CustomStyleNameExistsOnLayout(&layout)));
    if (localPath) {
        if (!localCSS.empty()) objectStyle->DeserializeFromCSS(layout.GetImageMemoryManager(), GetFileUser(), localCSS);
    } else {
        BaseStyle parsed;
        parsed.DeserializeFromCSS(layout.GetImageMemoryManager(), GetFileUser(), fullCSS);
        // Taken before the full CSS is applied to the object; afterwards it would already contain
        // the source's values and could not show what the destination brings in for the other
        // states.
        const BaseStyle current = objectStyle->GetMergedStyle(false, nullptr);
        // Where the source set nothing for hover, pressed and the other states, the destination's theme must not
        // show through.
        const BaseStyle states = current.GetNonNormalCascadingStyle(parsed);
        // The CSS is read a second time, now into the object; the first result served only for the
        // comparison. The states are merged in last, on top of it.
        objectStyle->DeserializeFromCSS(layout.GetImageMemoryManager(), GetFileUser(), fullCSS);
        objectStyle->Merge(states, nullptr, nullptr);
    }
    // Runs after both paths, since names may have been set before either of them.
    objectStyle->ValidateCustomStyleName(&layout);
    if (objectStyle->GetValue(TFStyle::kSelf, TFStyle::kNormal, TFStyle::kOverrideWithClassicTheme)) {
        RequestClassicTheme();
    }
}

}  // namespace Zelto
