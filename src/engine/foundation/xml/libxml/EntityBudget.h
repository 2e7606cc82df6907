#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <string_view>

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

    /// The name of the first entity that the nodes, their attributes or their subtrees refer to; null for none. Such
    /// a reference is neither expanded nor passed over, where its text would go missing: it fails the reading with
    /// `UsesEntityMessage`.
    static const xmlChar* FirstReference(const xmlNode* first);
    static std::string UsesEntityMessage(std::string_view name);

private:
    static constexpr size_t kLimit = 10'000'000;

    bool SpendOnAttributes(const xmlNode& element, bool inEntity);
    bool SpendOnNodes(const xmlNode* first, bool inEntity);

    size_t mSpent = 0;
};

}  // namespace Zelto
