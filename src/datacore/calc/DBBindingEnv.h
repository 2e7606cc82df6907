#pragma once

#include <span>
#include <vector>

#include "basekit/text/unistring.h"

namespace Zelto {

/// The names that are in scope from the start of a formula: the parameters of a custom function, in order.
class DBBindingEnv {
public:
    DBBindingEnv() = default;
    explicit DBBindingEnv(std::vector<unistring> names) : mNames(std::move(names)) {}

    void Bind(unistring name) { mNames.push_back(std::move(name)); }
    std::span<const unistring> GetNames() const { return mNames; }

private:
    std::vector<unistring> mNames;
};

}  // namespace Zelto
