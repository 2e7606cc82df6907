#pragma once

// The text that the writer makes of one element and what lies below it.

#include <string>

#include "basekit/text/Text.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"

namespace Zelto::Test {

inline std::string Render(const TF_XML_Result* node) {
    if (!node) return "(null)";
    auto tree = MakeRefCounted<TF_XML_Results>();
    tree->DuplicateNode(node, nullptr);
    Text text;
    static_cast<void>(TF_XML().WriteBuffer(tree, text));
    return text.GetString().ToUTF8();
}

}  // namespace Zelto::Test
