/*
 * Builds the predicates with which a search picks out a window. Each lambda captures its argument
 * by value, so it can outlive the caller's string or path; WindowValid copies a bare pointer,
 * which is compared with the window's address and never dereferenced.
 */
#include "engine/session/WindowFunctors.h"

#include "engine/session/TFWindowModel.h"

namespace Zelto {

WindowFindIfFunctor WindowMatchName(const unistring& name) {
    return [name](TFWindowModel& window) { return window.GetWindowName().CaseInsensitiveEqual(name); };
}

WindowFindIfFunctor WindowMatchUUID(const unistring& uuid) {
    return [uuid](TFWindowModel& window) { return window.GetWindowUUID().CaseInsensitiveEqual(uuid); };
}

WindowFindIfFunctor WindowMatchFile(const UniversalPath& path) {
    return [path](TFWindowModel& window) { return window.GetFileUser().GetPath() == path; };
}

WindowFindIfFunctor WindowMatchByID(uint32_t id) {
    return [id](TFWindowModel& window) { return window.GetWindowID() == id; };
}

WindowFindIfFunctor WindowValid(const TFWindowModel* candidate) {
    return [candidate](TFWindowModel& window) { return &window == candidate; };
}

}  // namespace Zelto
