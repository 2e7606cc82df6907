#pragma once

#include "engine/style/store/BaseStyle.h"

namespace Zelto {

/// Chooses the values of a style that hold a picture of the library.
class ImagePropertyFunctor final : public BaseStyle::DeletePropertyFunctor {
public:
    explicit ImagePropertyFunctor(const BaseStyle& style) : mStyle(style) {}

    bool operator()(const TFStyle::Component* component, const TFStyle::State* state,
                    const TFStyle::Property* property) const override;

private:
    const BaseStyle& mStyle;
};

/// Chooses the values of a style that do not survive a change of theme.
class ThemeSwitchFunctor final : public BaseStyle::DeletePropertyFunctor {
public:
    explicit ThemeSwitchFunctor(const BaseStyle& style) : mStyle(style) {}

    bool operator()(const TFStyle::Component* component, const TFStyle::State* state,
                    const TFStyle::Property* property) const override;

private:
    const BaseStyle& mStyle;
};

}  // namespace Zelto
