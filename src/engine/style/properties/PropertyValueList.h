#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/style/values/CSSText.h"

namespace TFStyle {

/// The value of a property that takes a comma-separated list: one item for each background layer or shadow.
template <class T>
class PropertyValueList : public std::vector<T> {
public:
    PropertyValueList() = default;
    explicit PropertyValueList(const T& item) : std::vector<T>(1, item) {}

    /// Replaces the items with those of `text`; one that its reader rejects fails the list. Images need the parsing
    /// context as `context`, other items nothing.
    template <class... Context>
    bool InitFromCSS(std::string_view text, const Context&... context) {
        this->clear();
        for (std::string_view itemText : SplitCSSList(text)) {
            T item;
            if (!item.InitFromCSS(itemText, context...)) return false;
            this->push_back(std::move(item));
        }
        return true;
    }

    /// The items' texts in one of their forms, with ", " between them.
    template <class Form, class... Arguments>
    std::string Join(Form form, Arguments... arguments) const {
        return JoinCSS(*this, ", ", [&](const T& item) { return std::invoke(form, item, arguments...); });
    }

    std::string GetCSS() const { return Join(&T::GetCSS); }
    std::string GetWebCSS() const { return Join(&T::GetWebCSS); }
};

}  // namespace TFStyle
