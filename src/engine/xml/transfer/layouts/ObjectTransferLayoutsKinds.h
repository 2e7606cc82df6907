/*
 * Holds the templates that the writers and readers of single kinds are built on. WriteKind casts
 * the object, then writes the shared sections, the kind's element with its content from a
 * callback, and the base properties, whose hash needs them last. BeginKindRead makes an object of
 * the kind and has PlaceAndReadBase place it and read its base properties.
 */
#pragma once

// The shape that the writers and readers of the kinds of objects share.

#include <memory>
#include <string_view>
#include <utility>

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayouts.h"

namespace Zelto {

template <class Object, class Fill>
TF_XML_Result* ObjectTransferLayouts::WriteKind(TF_XML_Results& xml, TF_XML_Result* element, LayoutObject* object,
                                                TFLayout& layout, std::u16string_view kindName, const Fill& fill) {
    auto* kind = object ? object->As<Object>() : nullptr;
    // An object of another class gets nothing at all, not even its shared sections.
    if (!element || !kind) return nullptr;
    WriteKindSections(xml, element, *kind, layout);
    TF_XML_Result* kindElement = xml.AddChild(kindName, {}, element);
    if (kindElement) fill(kind, kindElement);
    XMLSerialize_Object_BaseProperties(xml, element, *kind);
    return kindElement;
}

template <class Object, class... Arguments>
Object* ObjectTransferLayouts::BeginKindRead(TF_XML_Results& xml, TF_XML_Result* element,
                                             ContainerLayoutObject* container, bool& replaced,
                                             Arguments&&... arguments) {
    replaced = false;
    if (!element) return nullptr;
    unistring sourceUUID;
    // The cast relies on PlaceAndReadBase giving back the object made here, or null.
    return static_cast<Object*>(PlaceAndReadBase(xml, element,
                                                 std::make_unique<Object>(std::forward<Arguments>(arguments)...),
                                                 container, sourceUUID, replaced));
}

}  // namespace Zelto
