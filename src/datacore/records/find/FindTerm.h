#pragma once

#include <functional>
#include <vector>

#include "datacore/records/storage/DBMetaTree.h"

namespace Zelto {

/// One condition on a field. A record meets it when one repetition has a key in one of the ranges, if there are any,
/// and passes the test, if there is one. So an index can give the candidates, and without a test they are the answer.
struct FindTerm {
    IndexKind kind = IndexKind::kValues;
    std::vector<KeyRange> ranges;
    /// It is given no empty value.
    std::function<bool(const DBData&)> test;
    /// Reverses the outcome; alone, it asks for an empty field.
    bool negated = false;
};

}  // namespace Zelto
