#pragma once

#include <span>
#include <utility>
#include <vector>

#include "datacore/schema/DBFieldSpec.h"
#include "engine/layout/objects/traversal/ILayoutObjectList.h"

namespace Zelto {

class HBPosition;
class LayoutObjectStore;

/// A list of objects that it does not own.
class LayoutObjectList : public ILayoutObjectList {
public:
    using FieldSpecs = std::vector<std::pair<DBFieldSpec, LayoutObject*>>;

    bool Insert(LayoutObject* object, size_t index) override;
    /// Takes out the first occurrence.
    void Remove(LayoutObject* object) override;
    void Clear() override { mList.clear(); }
    void Resize(size_t count) override { mList.resize(count); }
    Container& GetContainer() override { return mList; }
    const Container& GetContainer() const override { return mList; }

    /// Keeps the objects that `store` has, and tells whether those were all.
    bool Load(const HBPosition& position, const HBAbstractKey& key, const LayoutObjectStore& store);
    void Save(HBPosition& position, const HBAbstractKey& key) const;

    /// The field of each field object and the merge fields of each text. Containers are not entered.
    static FieldSpecs GetFieldSpecsFromList(const ILayoutObjectList& list);
    static FieldSpecs GetFieldSpecsFromList(std::span<LayoutObject* const> objects);

private:
    Container mList;
};

}  // namespace Zelto
