#pragma once

#include <ostream>

namespace Zelto::tools {

/// A part of a package that prints itself into a stream.
class Printable {
public:
    virtual ~Printable() = default;
    virtual void print(std::ostream& stream) const = 0;
};

class non_copyable {
public:
    non_copyable(const non_copyable&) = delete;
    non_copyable& operator=(const non_copyable&) = delete;

protected:
    non_copyable() = default;
    ~non_copyable() = default;
};

}  // namespace Zelto::tools
