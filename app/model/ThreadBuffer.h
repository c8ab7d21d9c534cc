#pragma once
// A byte buffer lent by the calling thread, which keeps the buffer of its latest use for the next
// one: whole files read into it one after another do not fault in fresh pages every time.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Figura::Util {

class ThreadBuffer {
public:
    static constexpr std::size_t Alignment = 4096;
    // Larger buffers are freed after use rather than kept.
    static constexpr std::size_t KeptLimit = std::size_t{32} << 20;

    // The thread's kept buffer when no other ThreadBuffer of the thread holds it, else a new one.
    ThreadBuffer();
    ~ThreadBuffer();
    ThreadBuffer(const ThreadBuffer&) = delete;
    ThreadBuffer& operator=(const ThreadBuffer&) = delete;

    std::uint8_t* Data() { return data_.get(); }
    std::size_t Capacity() const { return capacity_; }
    // Makes room for at least capacity bytes (contents not zeroed); the first keep bytes stay. The
    // bytes start on a page: a file read into a buffer at another offset copies several times slower.
    void Reserve(std::size_t capacity, std::size_t keep);

    struct Free {
        void operator()(std::uint8_t* p) const;
    };

private:
    std::unique_ptr<std::uint8_t[], Free> data_;
    std::size_t capacity_ = 0;
    bool lent_ = false;
};

// Asks for the whole 2 MiB pages inside [data, data + bytes) to be backed by large pages, before
// they are first written: a fresh list of tens of megabytes otherwise takes a page fault for every
// 4 KiB. Lists smaller than two of them are left alone.
void AdviseLargePages(void* data, std::size_t bytes);

}  // namespace Figura::Util
