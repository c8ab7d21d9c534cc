#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

class Object;
class GameObject;

// Thrown when a destroyed or empty handle is dereferenced.
class NullReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Transform;

namespace detail {
// Shared between an object and every handle to it; cleared when the object is destroyed.
struct Life {
    bool alive = true;
};

// While Instantiate copies a hierarchy: originals to clones, and the handles copied so far, which
// are pointed at the clones afterwards when they refer into the copied hierarchy.
struct CloneContext {
    std::unordered_map<const Object*, Object*> clones;
    struct Entry {
        void* ref;
        void (*fix)(void*, const CloneContext&);
    };
    std::vector<Entry> refs;
    void Add(void* ref, void (*fix)(void*, const CloneContext&)) { refs.push_back({ref, fix}); }
    void Remove(void* ref) { std::erase_if(refs, [ref](const Entry& e) { return e.ref == ref; }); }
};
inline thread_local CloneContext* cloneContext = nullptr;
}  // namespace detail

// Base of every scene object and component. Not copyable; the scene owns game objects and game
// objects own their components.
class Object {
public:
    Object();
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }

    // Destroys at the end of the current frame (or after `t` seconds of game time).
    static void Destroy(Object* obj, float t = 0.0f);
    // Destroys now. Prefer Destroy inside callbacks.
    static void DestroyImmediate(Object* obj);
    // Keeps a root game object (or a component's object) alive across single-mode scene loads.
    static void DontDestroyOnLoad(Object* obj);

    // Copies a game object with its children and components (named "<name>(Clone)") under
    // `parent`, keeping its local pose (or its world pose when `worldPositionStays`). Components
    // are copied with their copy constructors; a component type that cannot be copied is left out
    // with a warning. Handles (Ref) inside the copies that point into the original hierarchy
    // point at the matching copies. Awake/OnEnable run after the whole copy is made.
    static GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr,
                                   bool worldPositionStays = false);
    // Copies the component's game object; returns the copy's matching component.
    template <class T>
    static T* Instantiate(const T* original, Transform* parent = nullptr, bool worldPositionStays = false);

    // True once Destroy was called (the object still exists until the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }

    const std::shared_ptr<detail::Life>& life() const { return life_; }

protected:
    // Copies get their own identity (Instantiate).
    Object(const Object&);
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
    Ref(const Ref& other) : ptr_(other.ptr_), life_(other.life_) { Track(); }
    Ref& operator=(const Ref& other) {
        ptr_ = other.ptr_;
        life_ = other.life_;
        Track();
        return *this;
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.get());
        Track();
    }
    ~Ref() {
        if (detail::cloneContext) detail::cloneContext->Remove(this);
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
    void Track() {
        if (detail::cloneContext) detail::cloneContext->Add(this, &Fix);
    }
    static void Fix(void* self, const detail::CloneContext& ctx) {
        auto* r = static_cast<Ref*>(self);
        T* target = r->get();
        if (!target) return;
        auto it = ctx.clones.find(static_cast<const Object*>(target));
        if (it != ctx.clones.end()) r->Reset(dynamic_cast<T*>(it->second));
    }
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
