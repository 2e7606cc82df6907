#pragma once

// How graphics and buttons count their references into the file's library. A new reference counts at once, and is given
// back if the layout's edit is aborted; a dropped one is given back when the edit is committed.

#include "datacore/store/Keys.h"

namespace Zelto {

class LayoutObjectStore;
class TFLayout;

/// The layout of a store whose objects hold references: null for a table view, which only borrows its pictures.
TFLayout* GetCountingLayout(const LayoutObjectStore* store);

/// Does nothing without a layout, or for KNull.
void AcquirePicture(TFLayout* layout, const HBAbstractKey& picture);
/// Drops the reference of an object that is being deleted, unless `recorded` says that this was done.
void ReleasePictureOnce(const LayoutObjectStore* store, const HBAbstractKey& picture, bool& recorded);

}  // namespace Zelto
