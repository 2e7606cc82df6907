/*
 * Counts picture references for layouts that are not table views: acquiring raises the count at
 * once, while releasing only makes an entry in the layout's deferred bin.
 */
#include "engine/layout/objects/interfaces/PictureReferences.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBLibraryMember.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"

namespace Zelto {

TFLayout* GetCountingLayout(const LayoutObjectStore* store) {
    TFLayout* layout = store ? store->GetLayout() : nullptr;
    return layout && !layout->GetLoadTableLayout() ? layout : nullptr;
}

void AcquirePicture(TFLayout* layout, const HBAbstractKey& picture) {
    if (!layout || picture == KNull) return;
    layout->PutInDeferredBin(picture, true);
    DBLibraryMember(layout->GetFileUser().GetLibraryCatalog(), picture).AdjustReferenceCount(1);
}

void ReleasePictureOnce(const LayoutObjectStore* store, const HBAbstractKey& picture, bool& recorded) {
    TFLayout* layout = GetCountingLayout(store);
    // Without a counting layout `recorded` stays false, so a later call can still record the
    // release. Once it is true, further calls add no second entry.
    if (!layout || recorded) return;
    layout->PutInDeferredBin(picture, false);
    recorded = true;
}

}  // namespace Zelto
