/*
 * Creates the classic locale once, on first use, and never frees it.
 */
#include "basekit/locale/ClassicCLocale.h"

namespace Zelto {

locale_t ScopedClassicCLocale::Get() {
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

}  // namespace Zelto
