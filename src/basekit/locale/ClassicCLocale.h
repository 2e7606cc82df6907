#pragma once

#include <locale.h>

namespace Zelto {

/// While it lives, its thread's C library reads and writes numbers in the classic C locale, whatever the process's
/// global one, which is the host's: for code of other libraries that prints or reads numbers through the C library,
/// such as libxml2's XPath. It changes only its own thread's locale, and gives back the one that the thread had.
class ScopedClassicCLocale {
public:
    ScopedClassicCLocale() : mOuter(uselocale(Get())) {}
    ~ScopedClassicCLocale() { uselocale(mOuter); }
    ScopedClassicCLocale(const ScopedClassicCLocale&) = delete;
    ScopedClassicCLocale& operator=(const ScopedClassicCLocale&) = delete;

    /// The classic C locale, for the C library's functions that take one (strtod_l). Lives as long as the process.
    static locale_t Get();

private:
    locale_t mOuter;
};

}  // namespace Zelto
