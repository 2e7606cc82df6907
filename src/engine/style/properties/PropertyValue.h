#pragma once

#include <cassert>
#include <cstddef>
#include <new>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Zelto {

/// The value of one style property: a copy of a value of any type, or the mark "inherit", or nothing. All but images
/// and gradients are held without an allocation of their own.
class PropertyValue {
public:
    PropertyValue() = default;
    template <class T>
    explicit PropertyValue(T value) {
        SetValue(std::move(value));
    }
    PropertyValue(const PropertyValue& other);
    /// Moving leaves `other` empty.
    PropertyValue(PropertyValue&& other) noexcept;
    PropertyValue& operator=(const PropertyValue& other);
    PropertyValue& operator=(PropertyValue&& other) noexcept;
    ~PropertyValue() { DeletePlaceHolder(); }

    template <class T>
    void SetValue(T value) {
        static_assert(!std::is_pointer_v<T> && !std::is_same_v<T, PropertyValue>);
        SetEmpty();
        mHolder = ValueHolder<T>::MakePlaceHolder(std::move(value), mStorage);
    }
    void SetInherited();
    void SetEmpty();

    bool IsInherited() const { return mInherited; }
    /// Neither inherited nor holding a value.
    bool IsEmpty() const { return !mHolder && !mInherited; }

    /// Whether a value of exactly this type is held.
    template <class T>
    bool Holds() const {
        return mHolder && typeid(*mHolder) == typeid(ValueHolder<T>);
    }

    /// The held value; null unless it is a T.
    template <class T>
    const T* GetIf() const {
        return Holds<T>() ? &GetValue<T>() : nullptr;
    }

    /// The held value, which must be a T.
    template <class T>
    const T& GetValue() const {
        assert(Holds<T>());
        return static_cast<const ValueHolder<T>*>(mHolder)->value;
    }
    template <class T>
    T& GetValue() {
        return const_cast<T&>(std::as_const(*this).GetValue<T>());
    }

    /// Kept for callers that trace a value; it does nothing.
    void DebugHolder(std::string_view, int, int, bool) const {}

private:
    static constexpr std::size_t kInlineSize = 40;

    struct PlaceHolder {
        virtual ~PlaceHolder() = default;
        /// Each makes a holder of the same value: in `storage` when it fits, else on the heap.
        virtual PlaceHolder* Clone(void* storage) const = 0;
        virtual PlaceHolder* Move(void* storage) = 0;
    };

    template <class T>
    struct ValueHolder final : PlaceHolder {
        explicit ValueHolder(T held) : value(std::move(held)) {}

        static PlaceHolder* MakePlaceHolder(T held, void* storage) {
            if constexpr (sizeof(ValueHolder) <= kInlineSize && alignof(ValueHolder) <= alignof(double)) {
                return new (storage) ValueHolder(std::move(held));
            } else {
                return new ValueHolder(std::move(held));
            }
        }
        PlaceHolder* Clone(void* storage) const override { return MakePlaceHolder(value, storage); }
        PlaceHolder* Move(void* storage) override { return MakePlaceHolder(std::move(value), storage); }

        T value;
    };

    bool IsInline() const { return static_cast<const void*>(mHolder) == mStorage; }
    void DeletePlaceHolder();

    PlaceHolder* mHolder = nullptr;
    alignas(double) std::byte mStorage[kInlineSize];
    bool mInherited = false;
};

}  // namespace Zelto
