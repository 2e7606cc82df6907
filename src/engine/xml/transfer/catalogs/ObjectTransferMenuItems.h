#pragma once

#include "engine/xml/transfer/ObjectTransferObjectListBase.h"

namespace Zelto {

/// The transfer of the items of one custom menu.
class ObjectTransferMenuItems : public ObjectTransferObjectListBase {
public:
    /// `parentTag` names the element that encloses the items; the factory gives "MenuItemList".
    explicit ObjectTransferMenuItems(const unistring& parentTag)
        : ObjectTransferObjectListBase(kObjectTransferType_MenuItems), mParentTag(parentTag) {}

    unistring GetXMLParentTag() const override { return mParentTag; }
    bool CanTransfer(bool copying) override;
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;

private:
    unistring mParentTag;
};

}  // namespace Zelto
