#pragma once

namespace Zelto {

class DBFileUser;
class HBAbstractKey;

/// Draws the charts of a window. The application implements it.
class ChartRenderer {
public:
    virtual ~ChartRenderer() = default;

    /// The charts that were drawn from the found set with this list key are out of date.
    virtual void Refresh(const HBAbstractKey& foundSetList, int options, const DBFileUser& file) = 0;
};

}  // namespace Zelto
