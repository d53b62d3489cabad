#pragma once
// A non-owning reference to an object or component that tests as missing once its target is destroyed.
#include <memory>

namespace engine {

// Every object and component owns one token; references watch it.
using LifeToken = std::shared_ptr<const bool>;
inline LifeToken make_life_token() { return std::make_shared<const bool>(true); }

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target, std::weak_ptr<const bool> life) : target_(target), life_(std::move(life)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : target_(other.raw()), life_(other.life()) {}

    T* get() const { return life_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { *this = Ref(); }

    T* raw() const { return target_; }
    const std::weak_ptr<const bool>& life() const { return life_; }

private:
    T* target_ = nullptr;
    std::weak_ptr<const bool> life_;
};

}  // namespace engine
