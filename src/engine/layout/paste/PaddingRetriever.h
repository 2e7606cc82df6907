#pragma once

#include "engine/style/values/Length.h"

namespace TFStyle {
class ObjectType;
class State;
}  // namespace TFStyle

namespace Zelto {

class IStyle;

/// Reads the padding of a style from wherever its kind of object keeps it. The style must outlive it.
class PaddingRetriever {
public:
    PaddingRetriever(const TFStyle::ObjectType& type, const IStyle& style);

    // Without a state these read the checked one of a tab panel, and the normal one of anything else.

    TFStyle::Length GetTop(const TFStyle::State* state) const;
    TFStyle::Length GetRight(const TFStyle::State* state) const;
    TFStyle::Length GetBottom(const TFStyle::State* state) const;
    TFStyle::Length GetLeft(const TFStyle::State* state) const;

private:
    struct Place;
    struct Places;

    static const Places& FindPlaces(const TFStyle::ObjectType& type);
    TFStyle::Length Read(const Place& place, const TFStyle::State* state) const;

    const Places& mPlaces;
    const IStyle& mStyle;
};

}  // namespace Zelto
