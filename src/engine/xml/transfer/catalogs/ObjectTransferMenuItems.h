#pragma once

#include "engine/xml/transfer/ObjectTransferObjectListBase.h"

namespace Zelto {

class CustomMenuItemList;

/// The transfer of chosen items of one custom menu, which the caller lends as the item list, with the menu's key as
/// the member key. The items are written under one list element with "membercount", in the order of the index list;
/// since each goes first, callers list the positions from last to first. Pasted items go to the insertion index, or
/// to the end for -1, and the index list receives their positions.
class ObjectTransferMenuItems : public ObjectTransferObjectListBase {
public:
    /// A menu takes no further pasted items once it holds more than this many.
    static constexpr int kMaxItemsBeforePaste = 999;

    /// `parentTag` names the element that encloses the items; the factory gives "MenuItemList".
    explicit ObjectTransferMenuItems(const unistring& parentTag)
        : ObjectTransferObjectListBase(kObjectTransferType_MenuItems), mParentTag(parentTag) {}

    unistring GetXMLParentTag() const override { return mParentTag; }
    /// True for copying. For pasting, whether the clipboard holds a transfer document with a list of items and no
    /// whole menus.
    bool CanTransfer(bool copying) override;
    /// Adds the list element under `element` and writes the items of the index list. False without an item list or
    /// an index list, or when the task is cancelled.
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// Reads the items of the list element (`element`, or its first child of that name), at most "membercount" of
    /// them. False without an element or an item list, or when the task is cancelled; the items read by then stay and
    /// are moved to the insertion index.
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;

    /// Whether every member that the document brings is in as the items are read, so that what an item's step names
    /// and the file lacks is missing and named (as a script's step names it); not so in the first reading of a
    /// document's menus, which come before its scripts and layouts and are read again after them. Clear at first.
    void SetNamesWhatStepsLack(bool on) { mNamesWhatStepsLack = on; }
    bool NamesWhatStepsLack() const { return mNamesWhatStepsLack; }
    /// Whether a submenu that neither the document nor the file has is named: not in a reading again, where the
    /// first reading named it. Set at first.
    void SetNamesMissingSubmenus(bool on) { mNamesMissingSubmenus = on; }
    bool NamesMissingSubmenus() const { return mNamesMissingSubmenus; }

private:
    CustomMenuItemList* GetItems() const;

    unistring mParentTag;
    bool mNamesWhatStepsLack = false;
    bool mNamesMissingSubmenus = true;
};

}  // namespace Zelto
