/*
 * Ends an object with delete, so one counted without SetEmbedded must come from new.
 */
#include "basekit/core/RefCountedObj.h"

namespace Zelto {

void RefCountedObj::DestroyObject() { delete this; }

}  // namespace Zelto
