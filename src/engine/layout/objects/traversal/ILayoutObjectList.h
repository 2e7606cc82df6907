#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace Zelto {

class ILayoutObjectVisitor;
class LayoutObject;

/// Objects in order, and the walks over them and their members.
///
/// A preorder walk gives each object that passes, and then its members. A canonical walk gives the outermost objects
/// that pass, and reaches the members of a popover through its button. Without a visitor, all pass but the deleted.
/// The tree must not change during a Traverse: to move or destroy objects, take a list first.
class ILayoutObjectList {
public:
    using Container = std::deque<LayoutObject*>;
    using Objects = std::vector<LayoutObject*>;
    using Function = std::function<void(LayoutObject&)>;

    virtual ~ILayoutObjectList() = default;

    /// False when the object is null or refused.
    bool Add(LayoutObject* object) { return Insert(object, Size()); }
    /// Places the object before the one that is now at `index`, or else at the end.
    virtual bool Insert(LayoutObject* object, size_t index) = 0;
    virtual void Remove(LayoutObject* object) = 0;
    virtual void Clear() = 0;
    /// Growing adds null entries, which the caller fills before anything else is done with the list.
    virtual void Resize(size_t count) = 0;
    virtual Container& GetContainer() = 0;
    virtual const Container& GetContainer() const = 0;

    size_t Size() const { return GetContainer().size(); }
    bool IsEmpty() const { return GetContainer().empty(); }
    /// Throws std::out_of_range beyond the end.
    LayoutObject* At(size_t index) const { return GetContainer().at(index); }
    Container::const_iterator begin() const { return GetContainer().begin(); }
    Container::const_iterator end() const { return GetContainer().end(); }
    /// Size() when it is not in the list.
    size_t IndexOf(const LayoutObject* object) const;
    bool IsMember(const LayoutObject* object) const { return IndexOf(object) < Size(); }
    /// Whether a preorder walk meets `a`, and no later than `b`.
    bool IsBefore(const LayoutObject* a, const LayoutObject* b) const;

    Objects GetPreorderList() const;
    Objects GetPreorderFilteredList(const ILayoutObjectVisitor& visitor) const;
    void TraversePreorder(const Function& function) const;
    void TraversePreorderFiltered(const ILayoutObjectVisitor& visitor, const Function& function) const;

    Objects GetCanonicalList() const;
    Objects GetCanonicalFilteredList(const ILayoutObjectVisitor& visitor) const;
    void TraverseCanonical(const Function& function) const;
    void TraverseCanonicalFiltered(const ILayoutObjectVisitor& visitor, const Function& function) const;
};

}  // namespace Zelto
