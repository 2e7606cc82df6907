/*
 * Builds an error from a plain code and copies one whole, the three texts element by element.
 */
#include "engine/web/data/WPError.h"

namespace TFXWB {

WPError::WPError(const Zelto::Error& value) : error(value) {}

WPError& WPError::operator=(const WPError& other) {
    if (this == &other) return *this;
    error = other.error;
    flag = other.flag;
    for (int i = 0; i < 3; ++i) texts[i] = other.texts[i];
    return *this;
}

}  // namespace TFXWB
