/*
 * Holds the last text put; after an empty one, Get returns false and leaves its argument as it
 * was.
 */
#include "host/HostClipboard.h"

namespace Zelto {

void HostClipboard::Put(const Text& text) { mText = text; }

bool HostClipboard::Get(Text& text) {
    if (mText.empty()) return false;
    text = mText;
    return true;
}

}  // namespace Zelto
