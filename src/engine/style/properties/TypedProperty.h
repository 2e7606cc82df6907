#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/style/properties/Property.h"

namespace TFStyle {

/// A property whose values are of type T. It deals with inherited and empty values, so that its subclasses only
/// convert a T. Code that is generic over properties takes a `const TypedProperty<T>&`.
template <class T>
class TypedProperty : public Property {
public:
    using ValueType = T;

    TypedProperty(int id, std::string name, T defaultValue, ThemeSwitch keep = ThemeSwitch::kDrop,
                  std::string xwpName = {})
        : Property(id, std::move(name), Zelto::PropertyValue(std::move(defaultValue)), keep, std::move(xwpName)) {}

    const T& GetDefault() const { return GetDefaultValue().template GetValue<T>(); }

    void DeserializeValue(const TFLayoutPB::Property& message, Zelto::PropertyValue& value) const override {
        Property::DeserializeValue(message, value);
        if (!value.IsInherited()) Assign(Read(message), value);
    }
    bool SerializeValue(const Zelto::PropertyValue& value, TFLayoutPB::Property& message) const override {
        const T* held = value.GetIf<T>();
        return held ? Write(*held, message) : SerializeInherited(value, message);
    }
    void DeserializeFromCSS(std::string_view text, const Zelto::CSSParsingContext& context,
                            Zelto::PropertyValue& value) const override {
        Property::DeserializeFromCSS(text, context, value);
        if (!value.IsInherited()) Assign(Parse(text, context), value);
    }
    std::string SerializeToCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file) const override {
        return TextOf(value, [&](const T& held) { return Print(held, file); });
    }
    std::string SerializeToWebCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file) const override {
        return TextOf(value, [&](const T& held) { return PrintWeb(held, file); });
    }

protected:
    /// The stored form.
    virtual std::optional<T> Read(const TFLayoutPB::Property& message) const = 0;
    virtual bool Write(const T& value, TFLayoutPB::Property& message) const = 0;

    /// Theme CSS and web CSS.
    virtual std::optional<T> Parse(std::string_view text, const Zelto::CSSParsingContext& context) const = 0;
    virtual std::string Print(const T& value, const Zelto::DBFileUser* file) const = 0;
    virtual std::string PrintWeb(const T& value, const Zelto::DBFileUser* file) const { return Print(value, file); }

    /// What `print` makes of the held T; else "inherit" or nothing.
    template <class Printer>
    std::string TextOf(const Zelto::PropertyValue& value, Printer print) const {
        const T* held = value.GetIf<T>();
        return held ? print(*held) : Property::SerializeToCSS(value, nullptr);
    }

    /// A fresh T once it has read `text`.
    template <class... Context>
    static std::optional<T> Parsed(std::string_view text, const Context&... context) {
        T value;
        if (!value.InitFromCSS(text, context...)) return std::nullopt;
        return value;
    }

    /// A fresh T once it has read a message, which need not be `present`.
    template <class Message>
    static std::optional<T> Deserialized(bool present, const Message& message) {
        T value;
        if (!present || !value.Deserialize(message)) return std::nullopt;
        return value;
    }

private:
    static void Assign(std::optional<T> read, Zelto::PropertyValue& value) {
        if (read) value.SetValue(std::move(*read));
    }
};

/// A property whose value type reads and prints its own CSS.
template <class T>
class CSSValueProperty : public TypedProperty<T> {
public:
    using TypedProperty<T>::TypedProperty;

protected:
    std::optional<T> Parse(std::string_view text, const Zelto::CSSParsingContext&) const override {
        return this->Parsed(text);
    }
    std::string Print(const T& value, const Zelto::DBFileUser*) const override { return value.GetCSS(); }
};

}  // namespace TFStyle
