#pragma once

#include <set>

#include "datacore/catalog/DBUniqueName.h"

namespace Zelto {

class LayoutObjectStore;

/// Orders object names; those that neither precedes are the same name.
struct ObjNameLessThan {
    static int Compare(const unistring& a, const unistring& b);
    bool operator()(const unistring& a, const unistring& b) const { return Compare(a, b) < 0; }
};

/// Makes names that no object of a store had when this was constructed, and that it has not made before.
class LayoutObjectUniqueName : public DBUniqueName {
public:
    explicit LayoutObjectUniqueName(const LayoutObjectStore& store);

    bool IsUniqueName(const unistring& name) const override { return !mNames.contains(name); }
    /// An empty name stays empty.
    void MakeName(unistring& name, bool asCopy = false);

private:
    std::set<unistring, ObjNameLessThan> mNames;
};

}  // namespace Zelto
