/*
 * Turns a file's layout catalog, in which folders open and close with marker members, into nested
 * lists of entries. One iterator is shared by all levels of the recursion, so a nested call starts
 * right after the folder's opening marker and its caller resumes right after the closing one. A
 * missing file or an empty catalog leaves the caller's list as it was.
 */
#include "engine/web/data/json/XWBSession.h"

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/session/TFFileUser.h"

namespace Zelto {

DBError XWBSession::getLayoutList(TFFileUser* file, std::list<HLLayoutInfo>& layouts) {
    if (!file) return {};
    TFLayoutCatalog& catalog = file->GetLayoutCatalog();
    if (!catalog.HasMembers()) return {};
    LayoutIterator iterator(catalog);
    buildLayoutListRecursive(iterator, layouts);
    return {};
}

void XWBSession::buildLayoutListRecursive(LayoutIterator& iterator, std::list<HLLayoutInfo>& layouts) {
    while (iterator.Next(1)) {
        TFLayout& layout = iterator.Current();
        HLLayoutInfo entry;
        entry.name = layout.GetName().ConvertToStdString();
        const uint64_t flags = layout.GetMemberFlags();
        if (flags & DBCatalogMember::kFolderStart) {
            entry.isFolder = true;
            // The members A, folder F, B, end of F, C give A, F with the child B, then C.
            buildLayoutListRecursive(iterator, entry.children);
            layouts.push_back(std::move(entry));
        } else if (flags & DBCatalogMember::kFolderEnd) {
            return;
        } else {
            // A layout that the account may not use is not listed: its name and table are what it may not see.
            const DBAccessLevel access = layout.GetLayoutAccess();
            // Folders skip this check, so one whose layouts are all refused is still listed, with
            // no children.
            if (access == DBAccessLevel::kUnknown || access == DBAccessLevel::kNone) continue;
            entry.tableOccurrenceName = DBTableAlias(iterator.GetCatalog().GetFileUser(), layout.GetTableAliasKey())
                                            .GetName()
                                            .ConvertToStdString();
            layouts.push_back(std::move(entry));
        }
    }
}

}  // namespace Zelto
