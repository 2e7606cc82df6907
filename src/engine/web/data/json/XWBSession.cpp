#include "engine/web/data/json/XWBSession.h"

#include "engine/web/data/DataServiceUnbuilt.h"

Zelto::DBError XWBSession::getLayoutList(Zelto::TFFileUser* /*file*/, std::list<HLLayoutInfo>& /*layouts*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBSession::getLayoutList");
}

void XWBSession::buildLayoutListRecursive(LayoutIterator& /*iterator*/, std::list<HLLayoutInfo>& /*layouts*/) {
    // TODO(web/data): not written yet
    DataServiceUnbuilt("XWBSession::buildLayoutListRecursive");
}
