#pragma once

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/store/DBError.h"
#include "engine/web/data/HLLayoutInfo.h"

#include <list>

namespace Zelto {

class TFFileUser;
class TFLayout;
class TFLayoutCatalog;

/// The layout list of the data service.
class XWBSession {
public:
    using LayoutIterator = DBCustomOrderIterator<TFLayoutCatalog, TFLayout>;

    /// Appends the file's layouts and folders in the user's order, without the layouts that the account may not use.
    /// Always 0.
    static DBError getLayoutList(TFFileUser* file, std::list<HLLayoutInfo>& layouts);
    /// Reads members up to the end of the current folder: a folder's members go into its children.
    static void buildLayoutListRecursive(LayoutIterator& iterator, std::list<HLLayoutInfo>& layouts);
};

}  // namespace Zelto
