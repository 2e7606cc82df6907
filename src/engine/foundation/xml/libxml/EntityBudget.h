#pragma once

#include <libxml/tree.h>

#include <cstddef>

namespace Zelto {

/// Limits the text that one document's entity references stand for. libxml2 refuses entities that nest explosively,
/// but while it leaves references in place it does not mind one long entity being referred to a great many times.
class EntityBudget {
public:
    static constexpr const char* kExhaustedMessage = "The document's entities expand to too much text.\n";

    /// Each is false once the budget is exhausted.
    bool Spend(const xmlDoc& document);
    bool SpendOnAttributes(const xmlNode& element) { return SpendOnAttributes(element, false); }
    /// The element with its attributes and its subtree.
    bool SpendOnElement(const xmlNode& element);

private:
    static constexpr size_t kLimit = 10'000'000;

    bool SpendOnAttributes(const xmlNode& element, bool inEntity);
    bool SpendOnNodes(const xmlNode* first, bool inEntity);

    size_t mSpent = 0;
};

}  // namespace Zelto
