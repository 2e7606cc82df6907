/*
 * Prints a size as its width and height around an x.
 */
#include "basekit/geometry/CoordSize.h"

#include <ostream>

namespace Zelto {

std::ostream& operator<<(std::ostream& out, CoordSize size) { return out << size.width << " x " << size.height; }

}  // namespace Zelto
