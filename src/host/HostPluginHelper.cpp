/*
 * Builds the plug-in folder's path level by level below the user data folder and creates it;
 * `folder` is assigned only once that succeeded, and otherwise stays untouched.
 */
#include "host/HostPluginHelper.h"

#include "basekit/io/Directory.h"

namespace Zelto {

namespace {

constexpr std::u16string_view kPluginFolderPath[] = {u"Tessaform", u"Extensions", u"Plug-Ins"};

}  // namespace

Error HostPluginHelper::GetPluginInstallationFolder(Directory& folder) {
    Directory plugins = Directory::GetDirectory(DirectoryType::kUserData);
    for (std::u16string_view level : kPluginFolderPath) plugins = plugins.GetChild(unistring(level));
    if (Error error = plugins.CreateAll()) return error;
    folder = plugins;
    return {};
}

}  // namespace Zelto
