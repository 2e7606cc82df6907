#pragma once

#include <cstdint>
#include <utility>

#include "basekit/text/unistring.h"

namespace Zelto {

/// One node of an XML tree: an element, whose text is its value, or an attribute. Nodes do not own one another.
struct TF_XML_Result {
    TF_XML_Result(TF_XML_Result* parentNode, unistring nodeName, unistring nodeValue)
        : parent(parentNode), name(std::move(nodeName)), value(std::move(nodeValue)) {}

    TF_XML_Result* parent;          ///< Null at the top level, and for the attributes of a snippet.
    TF_XML_Result* next = nullptr;  ///< The following child, attribute or top-level node.
    TF_XML_Result* firstChild = nullptr;
    unistring name;
    unistring value;
    TF_XML_Result* firstAttribute = nullptr;
    uint32_t userData = 0;  ///< Free for callers; list copies carry it over.

private:
    friend class TF_XML_Results;

    // These two keep appending to a long list of children, and searching along one, from walking it each time.
    bool mDeleted = false;
    TF_XML_Result* mLastAppended = nullptr;
};

}  // namespace Zelto
