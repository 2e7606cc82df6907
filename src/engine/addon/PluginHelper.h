#pragma once

#include <cstdint>
#include <limits>

#include "basekit/core/Error.h"
#include "basekit/text/unistring.h"
#include "datacore/plugin/DBPlugIn.h"

namespace Zelto {

class Task;

class DBFieldSpec;
class Directory;
class TFWindowModel;
class UniversalPath;
struct tf_xar_file;
class tf_xar;
struct XarSameFiles;

/// Installs plug-ins that users keep in container fields, and packs and unpacks the xar archives of plug-ins and
/// packages. A plug-in is only placed in the plug-in folder, which the host names; nothing of it is loaded or run here.
/// The host derives from this class. Runs on the caller's thread; installations into one plug-in folder share its
/// cache folder and must not overlap.
class PluginHelper {
public:
    virtual ~PluginHelper() = default;

    /// The plug-in folder's child ".Temp", made when missing.
    virtual Error GetPluginInstallCacheFolder(Directory& folder);
    /// The folder that plug-ins are installed into. The base has none and answers kUnknown.
    virtual Error GetPluginInstallationFolder(Directory& folder);

    /// Exports the plug-in in the container field of the window's current record, unpacks it and installs it. The
    /// cache folder is removed afterwards, whatever happened.
    Error InstallPlugInFromField(TFWindowModel& window, const DBFieldSpec& field);
    /// Writes the file in the container field into `folder` under its stored name, of which only the last part is
    /// used; `path` is the file written.
    Error ExportContainerFile(TFWindowModel& window, const DBFieldSpec& field, const Directory& folder,
                              UniversalPath& path);
    /// Unpacks a compressed plug-in package into ".Extract" beside it; `path` becomes the unpacked plug-in.
    Error ExtractPlugin(const UniversalPath& package, UniversalPath& path, bool deletePackage);
    /// Moves the plug-in into `folder` under a staging name and has the storage engine replace the installed one.
    Error InstallPlugin(const UniversalPath& plugin, const Directory& folder, bool deleteSource);

    /// Gives the folder or file another name in its folder; `path` is changed only on success.
    static Error RenameObject(UniversalPath& path, const unistring& newName);
    /// Whether `name` exists in `folder`; `path` names it, as a folder path when it is a folder.
    static bool Exists(const Directory& folder, const unistring& name, UniversalPath& path);
    /// Whether the path is an existing folder whose name ends in the plug-in bundle extension.
    static bool IsTFPluginPackage(const UniversalPath& path);

    /// Packs `folder` and everything in it into an archive. An archive path without a folder goes into the temporary
    /// folder, one without a name takes the folder's name; `archivePath` is the archive written. A task hears of the
    /// bytes as they are compressed, and once it is stopped the packing ends with kUserCanceled, leaving an archive
    /// that is not whole. Files that `same` knows to hold the same bytes are read once.
    static Error CreateXarFile(const Directory& folder, UniversalPath& archivePath, Task* task = nullptr,
                               const XarSameFiles* same = nullptr);
    /// The bytes that the archive's files declare together, which unpacking it writes at most.
    static Error GetXarUnpackedSize(const UniversalPath& archive, uint64_t& size);
    /// Unpacks an archive whose entries all lie in one top folder into `destination`, which then names that folder.
    /// Nothing is written outside it, through ".." or links, and a failed unpacking leaves no part of the top folder.
    /// An archive whose files declare more than `largest` bytes together is refused before anything is written. A disk
    /// that fills on the way is kDiskFull; any other failure kArchiveDamaged.
    static Error ExtractXarFile(const UniversalPath& archive, UniversalPath& destination,
                                uint64_t largest = std::numeric_limits<uint64_t>::max());

    /// What `UpdatePlugIn` of the storage engine is given.
    DBPlugIn::AddPlugInFlags mAddFlags = 0;
};

/// Adds a folder entry for `folder` under `parent` (the top level without one), then its contents. Folders are given
/// the mode 0755 and files 0644, and each entry the time `made` ("2026-01-31T13:05:09Z") as the time it was made,
/// changed and read; a stopped task ends the walk.
Error AddFolderToXar(tf_xar* archive, tf_xar_file* parent, const Directory& folder, const Task* task,
                     const unistring& made);

/// The text of a name as the archive stores it.
std::string UnistringToXarString(const unistring& text);

}  // namespace Zelto
