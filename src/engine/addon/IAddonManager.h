#pragma once

#include <map>
#include <memory>

#include "basekit/geometry/CoordRect.h"
#include "basekit/geometry/CoordSize.h"
#include "basekit/io/UniversalPath.h"
#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class Image2D;

/// The add-ons found on disk and installed in files, as the package reader and the open-file object see them.
// TODO(addon): the add-on manager itself (available and installed add-ons, installing, uninstalling and renaming).
class IAddonManager {
public:
    /// One language's information file of an add-on.
    struct LocalizedAddonMetadata_t {
        unistring title;
        unistring description;
        unistring category;
        unistring features;
        unistring optimized;
    };

    /// One add-on found on disk. Identifiers are compared without regard to case.
    struct AvailableAddonEntry_t {
        unistring identifier;
        LocalizedAddonMetadata_t localized;
        UniversalPath packageFolder;
        /// "Clients", "Attribution", "URL" and "Icon_Color" from the information file, and summaries added later.
        std::map<unistring, unistring> properties;
        /// Compared as a number.
        unistring creationBuildId;
    };

    /// One installation of an add-on in a file.
    struct InstalledAddonEntry_t {
        /// The key of the installation: the owner id of every member and layout object it made.
        unistring instanceId;
        unistring addonIdentifier;
        unistring installedName;
        unistring category;
        std::shared_ptr<Image2D> icon;
        CoordSize iconSize;
        /// Only the size counts; a height of 0 means that the add-on brings no layout objects.
        CoordRect payloadBounds;
        static constexpr uint64_t kBringsRelationships = 0x1;
        uint64_t flags = 0;
        unistring packageTitle;
        unistring userClients;
        HBAbstractKey occurrence = KUnknown;
    };

    /// The localised information of each language, by language code.
    using LocalizedMap = std::map<unistring, LocalizedAddonMetadata_t>;
};

}  // namespace Zelto
