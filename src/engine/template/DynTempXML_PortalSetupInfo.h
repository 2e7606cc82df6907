#pragma once

#include "basekit/geometry/CoordPoint.h"
#include "basekit/geometry/CoordRect.h"
#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"
#include "datacore/store/Keys.h"

#include <vector>

namespace Zelto {

class LayoutObject;
struct TF_XML_Result;

/// The working record of layout directives: what a portal setup or the placing of an add-on's layout objects carries
/// from one step to the next. Owned by the template director, which resets it with `ResetDirectivesData`. The
/// layout objects and document elements it points to are not owned.
struct DynTempXML_PortalSetupInfo {
    static constexpr CoordRect kDefaultPortalBounds{75, 75, 425, 275};
    static constexpr CoordRect kDefaultButtonBounds{74, 75, 76, 75};
    static constexpr std::u16string_view kDefaultPlacement = u"BR";

    /// Portal directives are applied only while this is set; while it is clear, relationships that add-on
    /// directives create take `portalLayoutName` as their UUID.
    bool setupRequested = false;
    LayoutObject* placeholderPortal = nullptr;
    HBAbstractKey primaryKeyField = KNull;
    /// Base table name, "::", key field name.
    unistring primaryKeyText;
    HBAbstractKey portalTableOccurrence = KNull;
    HBAbstractKey foreignKeyTableOccurrence = KNull;
    HBAbstractKey foreignKeyField = KNull;
    bool manyToMany = false;
    HBAbstractKey additionalField = KNull;
    HBAbstractKey templateTableOccurrence = KNull;
    /// The name under which the document's main table is created.
    unistring newTableName;
    /// The "primary" text of the directives, or the add-on UUID of a package's root.
    unistring primaryTableUUID;
    TF_XML_Result* portalNode = nullptr;
    CoordRect portalBounds = kDefaultPortalBounds;
    LayoutObject* createdPortal = nullptr;
    TF_XML_Result* buttonNode = nullptr;
    CoordRect buttonBounds = kDefaultButtonBounds;
    LayoutObject* createdButton = nullptr;
    /// "TL", "TR", "BL" or "BR".
    unistring placement{kDefaultPlacement};
    CoordPoint placementOffset{0, 0};
    /// The add-on group last made; a reset keeps it.
    LayoutObject* createdGroup = nullptr;
    unistring portalLayoutName;
    /// Working lists of the replace actions.
    std::vector<HBAbstractKey> replacedOwners;
    std::vector<HBAbstractKey> replacedMembers;
};

}  // namespace Zelto
