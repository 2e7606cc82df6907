#pragma once

namespace Zelto {

class UniversalPath;

/// The callback of `Directory::ProcessFiles`.
class ForEachFileFunctor {
public:
    enum class FilterType { kAll = 0, kFiles = 1, kDirectories = 2 };

    explicit ForEachFileFunctor(FilterType filter = FilterType::kAll) : mFilter(filter) {}
    virtual ~ForEachFileFunctor() = default;

    FilterType GetFilterType() const { return mFilter; }

    /// Gets each entry that passes the filter; a folder comes as a path without a name. False keeps the walk out of
    /// that folder, and the walk goes on with the next entry either way.
    virtual bool operator()(const UniversalPath& path) = 0;

private:
    FilterType mFilter;
};

}  // namespace Zelto
