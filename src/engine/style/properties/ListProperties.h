/*
 * Declares the properties whose value is a list kept in a repeated field of the stored message.
 * `ListProperty` turns a single default item into a list of one, and the classes built on it add
 * the reading and writing of their own field. Parsing and theme text come from `CSSValueProperty`;
 * a class overrides `PrintWeb` where the list has a web text of its own. Tab stops stand apart, as
 * their value type is itself the list.
 */
#pragma once

#include "engine/style/properties/PropertyValueList.h"
#include "engine/style/properties/TypedProperty.h"
#include "engine/style/values/BoxShadow.h"
#include "engine/style/values/ParaStyleTabInfo.h"
#include "engine/style/values/background/BackgroundBox.h"
#include "engine/style/values/background/BackgroundPosition.h"
#include "engine/style/values/background/BackgroundRepeat.h"
#include "engine/style/values/background/BackgroundSize.h"

namespace TFStyle {

/// A property that takes a list, with one item by default. A stored list without entries is no value; of one with
/// entries, those that are damaged are left out.
template <class Item>
class ListProperty : public CSSValueProperty<PropertyValueList<Item>> {
public:
    // The table passes one item, often in braces: the two words given for `kBackgroundRepeat` make
    // up one item, not two. There is no argument for the theme switch or the browser name, so a
    // table entry cannot set them.
    ListProperty(int id, std::string name, const Item& defaultItem)
        : CSSValueProperty<PropertyValueList<Item>>(id, std::move(name), PropertyValueList<Item>(defaultItem)) {}
};

class BackgroundPositionProperty final : public ListProperty<BackgroundPosition> {
public:
    using ListProperty::ListProperty;

private:
    // Skips damaged entries, so a later position can move up to an earlier layer.
    std::optional<ValueType> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const ValueType& value, TFLayoutPB::Property& message) const override;
    std::string PrintWeb(const ValueType& value, const Zelto::DBFileUser* file) const override;
};

class BackgroundSizeProperty final : public ListProperty<BackgroundSize> {
public:
    using ListProperty::ListProperty;

private:
    std::optional<ValueType> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const ValueType& value, TFLayoutPB::Property& message) const override;
    std::string PrintWeb(const ValueType& value, const Zelto::DBFileUser* file) const override;
};

class BackgroundRepeatProperty final : public ListProperty<BackgroundRepeat> {
public:
    using ListProperty::ListProperty;

private:
    // This class has no `PrintWeb` override, so its web text is the one the base class gives.
    std::optional<ValueType> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const ValueType& value, TFLayoutPB::Property& message) const override;
};

class BackgroundBoxProperty final : public ListProperty<BackgroundBox> {
public:
    using ListProperty::ListProperty;

private:
    // Boxes are stored as bare numbers, and no entry is left out when they are read.
    std::optional<ValueType> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const ValueType& value, TFLayoutPB::Property& message) const override;
};

/// The browser client gets the declaration three times: plain and with two vendor prefixes.
class BoxShadowProperty final : public ListProperty<BoxShadow> {
public:
    using ListProperty::ListProperty;

    // The prefixes are set before the finished declaration, so they apply to the browser name of
    // whichever table entry is written.
    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;

private:
    std::optional<ValueType> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const ValueType& value, TFLayoutPB::Property& message) const override;
    std::string PrintWeb(const ValueType& value, const Zelto::DBFileUser* file) const override;
};

/// Unlike the other lists, a stored one without entries is a value: no tab stops.
class ParaStyleTabInfoProperty final : public CSSValueProperty<ParaStyleTabInfo> {
public:
    using CSSValueProperty::CSSValueProperty;

private:
    // Gives a value for any message, so the caller cannot learn from the result whether stops were
    // stored.
    std::optional<ParaStyleTabInfo> Read(const TFLayoutPB::Property& message) const override;
    // An empty list writes no entry and still reads back as an empty list.
    bool Write(const ParaStyleTabInfo& value, TFLayoutPB::Property& message) const override;
};

}  // namespace TFStyle
