#pragma once

// The places in a file that perform its own scripts.

#include <string>
#include <utility>
#include <vector>

#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class TFFileUser;

/// The script of a reference that performs one of the file's own scripts by a calculated name, which is known only
/// when the calculation runs.
inline constexpr HBAbstractKey kScriptByCalculation = KUnknown;

/// A place that performs one of the file's own scripts when something happens or someone chooses it: a trigger of the
/// file, of a layout or of a layout object, a button, a custom menu item, or a step of a script.
struct ScriptReference {
    /// Who performs the script: the same bytes for the same place for as long as the file has it, whatever its name.
    std::string place;
    /// The place as people know it, such as `The button "Go" on the layout "Board"`.
    unistring description;
    HBAbstractKey script;
};

/// Every reference of the file to a script of its own, file triggers first, then those of each layout, custom menu
/// and script in key order. A script named by a calculation is kScriptByCalculation. Disabled steps, menu items that
/// do not run their step and the scripts of other files take no part. Everything is read as stored, whoever is signed
/// in; a layout whose objects cannot be read is known by its own triggers alone.
std::vector<ScriptReference> FindScriptReferences(TFFileUser& file);

/// A line for each place of the file that performs one of `deleted`, scripts that a document took away, each with its
/// name: `The button "Go" on the layout "Board" performs the script "Shout", which the document deleted.`
std::vector<unistring> DescribePerformersOfDeleted(TFFileUser& file,
                                                   const std::vector<std::pair<HBAbstractKey, unistring>>& deleted);

}  // namespace Zelto
