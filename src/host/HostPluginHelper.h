#pragma once

#include "engine/addon/PluginHelper.h"

namespace Zelto {

/// Installs plug-ins into the user's own plug-in folder, "Tessaform/Extensions/Plug-Ins" in the user data folder.
class HostPluginHelper : public PluginHelper {
public:
    /// The folder, made when missing.
    Error GetPluginInstallationFolder(Directory& folder) override;
};

}  // namespace Zelto
