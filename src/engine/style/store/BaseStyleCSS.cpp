// A style as CSS text, and from it.

#include "engine/style/css/CSSParser.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/values/CSSText.h"

namespace Zelto {

using namespace TFStyle;

/// Gives the text of a value in theme CSS.
struct BaseStyle::SerializeCSSFunctor {
    virtual ~SerializeCSSFunctor() = default;
    // The default printer. `SerializeToCSSImpl` takes it by reference, so one loop serves both
    // forms of text and an override changes nothing but the values.
    virtual std::string operator()(const Property& property, const PropertyValue& value, const DBFileUser* file) const {
        return property.SerializeToCSS(value, file);
    }
};

struct BaseStyle::OrigCSSFunctor final : SerializeCSSFunctor {
    std::string operator()(const Property& property, const PropertyValue& value,
                           const DBFileUser* file) const override {
        return property.SerializeToOrigCSS(value, file);
    }
};

namespace {

// The name "Big" gives ".Big", to be appended to a type without a space; an empty name adds
// nothing, not even the dot.
std::string NameClass(const unistring& name) { return name.empty() ? std::string() : '.' + name.ConvertToStdString(); }

// A property "p" with the value "v" gives a tab, then "p: v;" and a line end.
std::string Declaration(const Property& property, const std::string& value) {
    return '\t' + property.GetName() + ": " + value + ";\n";
}

// Empty declarations still give a complete rule, with nothing between the braces.
std::string Rule(const std::string& selector, const std::string& declarations) {
    return selector + "\n{\n" + declarations + "}\n";
}

}  // namespace

std::string BaseStyle::SerializeToCSS(const DBFileUser* file, const ObjectTypePath* path, const unistring& name,
                                      bool writeAll, const std::uint16_t* ignoreMask) const {
    // The temporary printer lives until the call returns, which is as long as the reference to it
    // is used.
    return SerializeToCSSImpl(file, SerializeCSSFunctor(), path, name, writeAll, ignoreMask);
}

std::string BaseStyle::SerializeToOrigCSS(const DBFileUser* file, const ObjectTypePath* path, const unistring& name,
                                          bool writeAll, const std::uint16_t* ignoreMask) const {
    return SerializeToCSSImpl(file, OrigCSSFunctor(), path, name, writeAll, ignoreMask);
}

std::string BaseStyle::SerializeToCSSImpl(const DBFileUser* file, const SerializeCSSFunctor& print,
                                          const ObjectTypePath* path, const unistring& name, bool writeAll,
                                          const std::uint16_t* ignoreMask) const {
    // A path of the types a and b with the name N gives "a b.N". Without a path the subject is
    // "self".
    const std::string subject = (path ? JoinCSS(*path, " ", ObjectType::LookupName) : "self") + NameClass(name);
    // An empty style that has a path or a name still gets an empty rule, so that the text says
    // what it belongs to. With neither there is nothing to say, and the text is empty.
    if (mMaps.empty()) return (path && !path->empty()) || !name.empty() ? Rule(subject, "") : "";

    std::string css;
    for (const auto& [key, map] : mMaps) {
        const Component* component = Component::LookupInstance(key.componentId);
        const State* state = State::LookupInstance(key.stateId);
        // The selector needs both names, so maps with unknown ids are left out here although
        // `Serialize` keeps them.
        if (!component || !state) continue;

        std::string declarations;
        for (const auto& [property, value] : map) {
            // The mask has a say only when `writeAll` is false. If everything in a map is filtered
            // out, its rule is still written, without declarations.
            if (!writeAll && IgnoreStyle(*property, ignoreMask)) continue;
            declarations += Declaration(*property, print(*property, *value, file));
        }
        // Subject s, state t and component c give "s:t .c". State and component are spelled out
        // even when they are the normal state and the object itself.
        css += Rule(subject + ':' + state->GetName() + " ." + component->GetName(), declarations);
    }
    return css;
}

// Differs from `SerializeToCSSImpl` in that there is no filter, and that an empty style gives
// empty text even with a path or a name.
std::string BaseStyle::SerializeToWebCSS(const DBFileUser* file, const ObjectTypePath& path,
                                         const unistring& name) const {
    const std::string subject =
        JoinCSS(path, " ", [](int id) { return '.' + ObjectType::LookupName(id); }) + NameClass(name);

    std::string css;
    for (const auto& [key, map] : mMaps) {
        std::string selector = subject;
        // The normal state and the object itself add nothing to the selector. With the subject
        // ".a", state t of component c gives ".a.t .c", while the normal state of the object gives
        // just ".a".
        if (key.stateId != kNormal.GetId()) selector += '.' + State::LookupName(key.stateId);
        if (key.componentId != kSelf.GetId()) selector += " ." + Component::LookupName(key.componentId);

        std::string declarations;
        for (const auto& [property, value] : map) {
            declarations += Declaration(*property, property->SerializeToWebCSS(*value, file));
        }
        css += Rule(selector, declarations);
    }
    return css;
}

void BaseStyle::DeserializeFromCSS(ImageMemoryManager& images, const DBFileUser& file, std::string_view css) {
    // Clearing first is what makes this a replacement: values that the text does not mention do
    // not survive, and text without readable rules leaves the style empty.
    ClearAllLocalProperties();
    CSSParser(file, images, nullptr, {}).PopulateIStyleFromCSS(*this, css);
}

// Depends on the text alone; the values of this style are neither read nor changed.
const ObjectType* BaseStyle::GetObjectTypeFromCSS(ImageMemoryManager& images, const DBFileUser& file,
                                                  std::string_view css) const {
    return CSSParser(file, images, nullptr, {}).GetObjectTypeFromCSS(css);
}

}  // namespace Zelto
