#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

namespace Zelto {

/// State that other parts of the system keep on an object without its header knowing them: at most one value of each
/// type, made on first use and destroyed in reverse order. Thread-safe.
class PartSet {
public:
    PartSet() = default;
    ~PartSet() { Clear(); }

    /// The part, made from `owner` if it has such a constructor. When two threads make it at once, one is dropped.
    template <class Part, class Owner>
    Part& Get(Owner& owner) {
        if (Part* part = Find<Part>()) return *part;
        if constexpr (std::is_constructible_v<Part, Owner&>) {
            return *static_cast<Part*>(Insert(typeid(Part), std::make_shared<Part>(owner)));
        } else {
            return *static_cast<Part*>(Insert(typeid(Part), std::make_shared<Part>()));
        }
    }
    /// Null when it has not been made.
    template <class Part>
    Part* Find() const {
        return static_cast<Part*>(Find(typeid(Part)));
    }
    void Clear();

private:
    void* Find(std::type_index type) const;
    void* Insert(std::type_index type, std::shared_ptr<void> part);

    mutable std::mutex mMutex;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> mParts;
};

}  // namespace Zelto
