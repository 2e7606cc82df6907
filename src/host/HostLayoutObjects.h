#pragma once

#include <string>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/geometry/CoordPoint.h"
#include "basekit/text/unistring.h"
#include "datacore/store/HBAbstractKey.h"

namespace Zelto {

class TFFileUser;

/// Copies layout objects as a layout clipboard document and pastes one into a layout, as an application's layout
/// editor does. On one thread.
namespace HostLayoutObjects {

/// The document of the layout's top-level objects with these keys, in the order given; with no keys, of all of them.
/// Bounds are in layout coordinates. kLayoutMissing for a layout that cannot be read; a key that names no top-level
/// object of the layout is kDataMissing.
Error Copy(TFFileUser& file, const HBAbstractKey& layout, const std::vector<HBAbstractKey>& objects,
           std::string& document);

/// Adds the document's objects to the layout as new objects and commits it. With `where`, the copied selection's top
/// left corner moves there; else the objects keep the bounds of the document. `pasted` receives the keys of the new
/// top-level objects. kWrongFileType, with the layout unchanged, for a document that holds no object that can be
/// pasted. A formula that no file could keep as written (kCalcNestedTooDeep) goes in as a comment, so that its text is
/// stored; `commentedOut` receives a line for each, saying where it stands and why.
Error Paste(TFFileUser& file, const HBAbstractKey& layout, const std::string& document, const CoordPoint* where,
            std::vector<HBAbstractKey>* pasted = nullptr, std::vector<unistring>* commentedOut = nullptr);

}  // namespace HostLayoutObjects
}  // namespace Zelto
