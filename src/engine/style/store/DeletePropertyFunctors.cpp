/*
 * Two tests on a property of one component and state: whether its stored value holds an image, and
 * whether a theme switch does not preserve it. Both give false for a null argument.
 */
#include "engine/style/store/DeletePropertyFunctors.h"

#include "engine/style/values/background/Image.h"

namespace Zelto {

using namespace TFStyle;

namespace {

struct PictureFinder final : Image::ImageFunctor {
    void operator()(const Image&) override { found = true; }

    bool found = false;
};

}  // namespace

bool ImagePropertyFunctor::operator()(const Component* component, const State* state, const Property* property) const {
    if (!component || !state || !property) return false;
    PictureFinder finder;
    // The flag stays false unless the finder is called with an image.
    Image::ProcessImages(mStyle.GetValueBase(*component, *state, *property), finder);
    return finder.found;
}

bool ThemeSwitchFunctor::operator()(const Component* component, const State* state, const Property* property) const {
    return component && state && property && !mStyle.PreservePropertyForThemeSwitch(*component, *state, *property);
}

}  // namespace Zelto
