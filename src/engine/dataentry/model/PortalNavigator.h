#pragma once

#include "engine/dataentry/DataEntryModel.h"

#include <functional>

namespace Zelto {

/// Decides, for one move of the focus within a portal, whether it goes on to another row.
class PortalNavigator {
public:
    /// `flags` holds NavigationFlag bits.
    PortalNavigator(const DataEntryModel& model, const PortalLayoutObject& portal, uint32_t flags);

    /// True, with the first place of the next row, when the given place is the last of its row and there is a next.
    /// Otherwise the key and the repetition may become those of the row's last object that can be entered.
    bool GetNextPortalObj(int64_t& row, HBAbstractKey& key, int16_t& repetition);
    /// The first place of the row after `row`. Rows wrap when nothing outside the portal can be entered.
    bool GetFirstPortalObj(int64_t& row, HBAbstractKey& key, int16_t& repetition);

private:
    bool Has(uint32_t flag) const { return (mFlags & flag) != 0; }
    /// Visits the order from one end until `visit` answers false.
    void Walk(bool forward, const std::function<bool(const LayoutObject&, int16_t repetition)>& visit) const;
    bool IsInPopover(const LayoutObject& object, const PopoverLayoutObject* popover) const;
    bool CanEnter(const LayoutObject& object, int64_t row, int16_t repetition) const;

    const DataEntryModel& mModel;
    const PortalLayoutObject& mPortal;
    uint32_t mFlags;
    bool mOtherEnterable = false;
};

}  // namespace Zelto
