/*
 * Moves chosen items of one custom menu into and out of a transfer document. The lent item list
 * converts each item; the code here finds the list element, walks the items and keeps positions.
 * Both directions count a task step after each item, which is where cancelling takes effect.
 * Reading appends the items first and moves them as one block at the end.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferMenuItems.h"

#include "basekit/text/Text.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/menus/CustomMenuItemList.h"
#include "engine/xml/transfer/ObjectTransferClipboardInterface.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto {

CustomMenuItemList* ObjectTransferMenuItems::GetItems() const {
    // Null when no list is lent or when it is of another class, so both callers test the result.
    return dynamic_cast<CustomMenuItemList*>(GetCatalogItemListPtr());
}

bool ObjectTransferMenuItems::CanTransfer(bool copying) {
    if (copying) return true;
    ObjectTransferClipboardInterface* clipboard = ObjectTransferServicesBase::GetClipboard();
    Text content;
    unistring text;
    // A nonzero result of Get counts as failure and refuses the paste.
    if (!clipboard || !clipboard->Get(content) || content.Get(text)) return false;
    // Whole menus on the clipboard are pasted as menus, never as loose items.
    const size_t root = text.find(kXMLEngine_TFObjectTransfer_Root_Tag);
    // This is a plain text search, not a parse: the list tag must come after the root tag, while a
    // menu catalog tag anywhere refuses.
    return root != unistring::npos && text.find(mParentTag, root) != unistring::npos &&
           text.find(kXMLEngine_CustomMenuCatalog_Tag) == unistring::npos;
}

bool ObjectTransferMenuItems::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    CustomMenuItemList* items = GetItems();
    const IndexList* indexes = GetIndexes();
    if (!items || !indexes || !element) return false;
    TF_XML_Result* list = xml.AddChild(mParentTag, {}, element);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(indexes->size()), list);
    const RefCountedObjPtr<TF_XML_Results> tree(&xml);
    for (const uint32_t index : *indexes) {
        items->SerializeToXML(static_cast<int>(index), tree, list);
        // Cancelling leaves the items written so far in the tree, under a "membercount" that still
        // gives the full number.
        if (!IncrementTaskStep()) return false;
    }
    return true;
}

bool ObjectTransferMenuItems::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    CustomMenuItemList* items = GetItems();
    if (!element || !items) return false;
    // The list's count of its items is not what decides: an item that it leaves out would be lost.
    (void)xml.GetAttribute(kXMLEngine_membercount_Attribute, element);
    TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_CustomMenuItemList_Tag, element);
    if (!list && element->name.CaseInsensitiveEqual(kXMLEngine_CustomMenuItemList_Tag)) list = element;
    TF_XML_Result* current = list ? xml.GetNextChildByName(kXMLEngine_CustomMenuItem_Tag, list) : nullptr;

    const RefCountedObjPtr<TF_XML_Results> tree(&xml);
    const int16_t before = items->GetCount();
    bool finished = true;
    for (uint64_t k = 0; current; current = current->next) {
        if (!current->name.CaseInsensitiveEqual(kXMLEngine_CustomMenuItem_Tag)) continue;
        // Tested before each item: a menu of 999 takes one more, and at 1000 the reading stops but
        // still counts as finished.
        if (items->GetCount() > kMaxItemsBeforePaste) {
            SetInsertionIndex(0);
            break;
        }
        items->DeserializeFromXML(static_cast<int>(k), tree, current, this);
        // The position that the item will have once the block is moved to the insertion index.
        const int16_t first = GetInsertionIndex() < 0 ? before : GetInsertionIndex();
        if (IndexList* indexes = GetIndexes()) indexes->push_back(static_cast<uint32_t>(first + k));
        ++k;
        if (!IncrementTaskStep()) {
            finished = false;
            break;
        }
    }
    const int added = items->GetCount() - before;
    // With 5 items before, 3 added and insertion index 2, the block at 5 to 7 moves to 2 to 4, the
    // positions already listed.
    if (GetInsertionIndex() >= 0 && added > 0) items->Reorder(before, added, GetInsertionIndex());
    return finished;
}

}  // namespace Zelto
