#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class Object;
class GameObject;

// Thrown when a destroyed or empty handle is dereferenced.
class NullReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
// Shared between an object and every handle to it; cleared when the object is destroyed.
struct Life {
    bool alive = true;
};
}  // namespace detail

// Base of every scene object and component. Not copyable; the scene owns game objects and game
// objects own their components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }

    // Destroys at the end of the current frame (or after `t` seconds of game time).
    static void Destroy(Object* obj, float t = 0.0f);
    // Destroys now. Prefer Destroy inside callbacks.
    static void DestroyImmediate(Object* obj);
    // Keeps a root game object (or a component's object) alive across single-mode scene loads.
    static void DontDestroyOnLoad(Object* obj);

    // True once Destroy was called (the object still exists until the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }

    const std::shared_ptr<detail::Life>& life() const { return life_; }

protected:
    // Called by the engine to tear the object down (callbacks, then removal).
    virtual void DestroyNow() = 0;
    friend struct DestroyAccess;

private:
    std::shared_ptr<detail::Life> life_;
    int instanceId_;
    bool destroyRequested_ = false;
    friend class GameObject;
    friend class Component;
};

// A weak handle to an engine object: reads as absent (== nullptr, false) once the object is
// destroyed, like the original engine's destroyed objects compared equal to null.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }

    T* get() const { return (ptr_ && life_ && life_->alive) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    operator T*() const { return get(); }

    // dynamic_cast to another engine type; empty when the object is not one.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
    template <class U>
    friend bool operator==(const Ref& a, const Ref<U>& b) {
        return a.get() == b.get();
    }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    T* Checked() const {
        T* p = get();
        if (!p) throw NullReferenceException("The object of type is null or has been destroyed");
        return p;
    }
    void Reset(T* p) {
        ptr_ = p;
        if (p) {
            life_ = static_cast<const Object*>(p)->life();
        } else {
            life_.reset();
        }
    }

    T* ptr_ = nullptr;
    std::shared_ptr<detail::Life> life_;
};

// True when `obj` is set and not destroyed: the original engine's implicit bool of objects.
inline bool IsAlive(const Object* obj) { return obj && obj->life()->alive; }

}  // namespace engine
