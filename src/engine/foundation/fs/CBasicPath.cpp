/*
 * Implements a path as a list of strings, answering an index past the end with null or 0. The
 * pointers it returns lead into the stored strings, so a later append or removal can invalidate
 * them.
 */
#include "engine/foundation/fs/CBasicPath.h"

#include "engine/foundation/fs/PathText.h"

namespace tffs_imp {

const char* CBasicPath::GetPathComponentAt(size_t index) const {
    return index < mComponents.size() ? mComponents[index].c_str() : nullptr;
}

size_t CBasicPath::GetPathComponentLengthAt(size_t index) const {
    return index < mComponents.size() ? mComponents[index].size() : 0;
}

const char* CBasicPath::GetLastPathComponent() const {
    return mComponents.empty() ? nullptr : mComponents.back().c_str();
}

void CBasicPath::AppendPathComponent(const char* name) { mComponents.emplace_back(name); }

void CBasicPath::RemoveLastPathComponent() {
    if (!mComponents.empty()) mComponents.pop_back();
    // Set even when the list was already empty. Removing "b" from "a/b" leaves "a", whose text is
    // then "a/".
    mIsDirectory = true;
}

std::string CBasicPath::CopyPathToUTF8Bytes(char separator) const { return JoinPathComponents(*this, separator); }

}  // namespace tffs_imp
