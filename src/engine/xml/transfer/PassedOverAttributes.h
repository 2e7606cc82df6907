#pragma once

#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto {

/// Whether `attribute` of `element` is one that the writers of either grammar put into a document for its readers'
/// sake or for other programs, and that the readers leave on purpose: a header's account of its source, a list's count
/// of its members, a digest. What a paste, apply, creation or installation names as unread leaves these out, so that a
/// file's own documents name nothing.
bool IsPassedOverAttribute(const TF_XML_Result& element, const TF_XML_Result& attribute);
/// The same, as the filter that `TF_XML_Results::FindUnread` takes.
extern const TF_XML_Results::AttributeFilter kPassedOverAttributes;

}  // namespace Zelto
