/*
 * Owns one heap block of T, allocated and zeroed at construction and freed by Dispose, which the
 * destructor and move assignment also call. Pointers from GetUnsafePtr and begin/end stay valid
 * until then; moving the array hands the block over without relocating it. Element access is
 * unchecked, so callers keep indexes within Length().
 */
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

namespace engine {

// A fixed-size array of plain records, zero-filled when created and never resized, so jobs can
// hold raw pointers into it. Move-only; Dispose (or destruction) releases it.
template <class T>
class NativeArray {
    // Contents are filled by memset and memcpy, which run no constructor or assignment of T.
    static_assert(std::is_trivially_copyable_v<T>, "NativeArray holds plain records");

public:
    NativeArray() = default;
    explicit NativeArray(int length) { Allocate(length); }
    NativeArray(const T* source, int length) {
        Allocate(length);
        if (length > 0) std::memcpy(static_cast<void*>(data_), source, sizeof(T) * static_cast<size_t>(length));
    }
    ~NativeArray() { Dispose(); }
    NativeArray(const NativeArray&) = delete;
    NativeArray& operator=(const NativeArray&) = delete;
    // The member defaults apply first, so Dispose inside the assignment finds a null pointer, and
    // `other` is left empty.
    NativeArray(NativeArray&& other) noexcept { *this = std::move(other); }
    NativeArray& operator=(NativeArray&& other) noexcept {
        if (this != &other) {
            Dispose();
            std::swap(data_, other.data_);
            std::swap(length_, other.length_);
            std::swap(created_, other.created_);
        }
        return *this;
    }

    bool IsCreated() const { return created_; }
    int Length() const { return length_; }
    T* GetUnsafePtr() { return data_; }
    const T* GetUnsafePtr() const { return data_; }
    T& operator[](int index) { return data_[index]; }
    const T& operator[](int index) const { return data_[index]; }
    T* begin() { return data_; }
    T* end() { return data_ + length_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + length_; }

    // Copies `count` records from `source` into the array from element 0.
    void CopyFrom(const T* source, int count) {
        if (count > 0) std::memcpy(static_cast<void*>(data_), source, sizeof(T) * static_cast<size_t>(count));
    }

    // Repeating the call does nothing, since delete[] accepts the null left by the first.
    void Dispose() {
        delete[] data_;
        data_ = nullptr;
        length_ = 0;
        created_ = false;
    }

private:
    void Allocate(int length) {
        // A length of -3 becomes 0: the array then reads as created with no elements, unlike a
        // disposed one.
        if (length < 0) length = 0;
        data_ = new T[static_cast<size_t>(length)];
        if (length > 0) std::memset(static_cast<void*>(data_), 0, sizeof(T) * static_cast<size_t>(length));
        length_ = length;
        created_ = true;
    }

    T* data_ = nullptr;
    int length_ = 0;
    bool created_ = false;
};

}  // namespace engine
