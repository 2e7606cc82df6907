/*
 * Walks libxml2 trees to bound the text that entity references stand for, and to find the first
 * reference. Only nodes reached through a reference cost anything: the walk follows each reference
 * into its entity's nodes and adds to a total that the object keeps across calls, so a document
 * can be checked element by element. Documents whose internal subset declares no entities pass
 * without a walk.
 */
#include "engine/foundation/xml/libxml/EntityBudget.h"

#include <libxml/entities.h>

#include "basekit/text/Unicode.h"

namespace Zelto {

namespace {

bool DeclaresEntities(const xmlDoc* document) {
    return document && document->intSubset && document->intSubset->entities;
}

}  // namespace

bool EntityBudget::Spend(const xmlDoc& document) {
    return !DeclaresEntities(&document) || SpendOnNodes(document.children, false);
}

bool EntityBudget::SpendOnElement(const xmlNode& element) {
    return !DeclaresEntities(element.doc) ||
           (SpendOnAttributes(element, false) && SpendOnNodes(element.children, false));
}

bool EntityBudget::SpendOnAttributes(const xmlNode& element, bool inEntity) {
    // Asked here too because the public overload comes straight to this method.
    if (!DeclaresEntities(element.doc)) return true;
    for (const xmlAttr* attribute = element.properties; attribute; attribute = attribute->next) {
        if (!SpendOnNodes(attribute->children, inEntity)) return false;
    }
    return true;
}

// The parser has bounded the depth of both elements and entities, and refused entities that contain themselves.
bool EntityBudget::SpendOnNodes(const xmlNode* first, bool inEntity) {
    for (const xmlNode* node = first; node; node = node->next) {
        // The 1 makes nodes without content cost something, so references to empty elements also
        // reach the limit. A reference's own content is left out, as its entity's nodes are
        // counted below. An entity of one 1,000-byte text costs 1,001 at each use in the document:
        // 9,990 uses come to 9,999,990 and pass, and the next fails.
        if (inEntity) mSpent += 1 + (node->type == XML_ENTITY_REF_NODE ? 0 : xmlStrlen(node->content));
        if (mSpent > kLimit) return false;

        if (node->type == XML_ELEMENT_NODE) {
            if (!SpendOnAttributes(*node, inEntity) || !SpendOnNodes(node->children, inEntity)) return false;
        } else if (node->type == XML_ENTITY_REF_NODE) {
            const xmlEntity* entity = xmlGetDocEntity(node->doc, node->name);
            if (entity && !SpendOnNodes(entity->children, true)) return false;
        }
    }
    return true;
}

// The parser has bounded the depth of elements.
const xmlChar* EntityBudget::FirstReference(const xmlNode* first) {
    // Goes in document order, an element's attributes before its children. The name returned
    // belongs to the tree and must not be freed.
    for (const xmlNode* node = first; node; node = node->next) {
        if (node->type == XML_ENTITY_REF_NODE) return node->name;
        if (node->type != XML_ELEMENT_NODE) continue;
        for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            if (const xmlChar* name = FirstReference(attribute->children)) return name;
        }
        if (const xmlChar* name = FirstReference(node->children)) return name;
    }
    return nullptr;
}

std::string EntityBudget::UsesEntityMessage(std::string_view name) {
    const std::string quoted = Unicode::QuotedInPart(unistring::FromUTF8(name)).ToUTF8();
    return "The document uses the entity \"" + quoted + "\": no entity is read but those of XML itself.";
}

}  // namespace Zelto
