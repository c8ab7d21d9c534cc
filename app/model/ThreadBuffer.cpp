/*
 * Lends each thread one page-aligned byte buffer and takes it back for reuse. The constructor
 * moves the thread's kept memory into the ThreadBuffer, Reserve grows it and the destructor
 * returns it, so a ThreadBuffer must be destroyed on the thread that made it.
 */
#include "model/ThreadBuffer.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

namespace Figura::Util {

namespace {

struct Kept {
    std::unique_ptr<std::uint8_t[], ThreadBuffer::Free> data;
    std::size_t capacity = 0;
    bool lent = false;
};

Kept& ThreadKept() {
    thread_local Kept kept;
    return kept;
}

}  // namespace

ThreadBuffer::ThreadBuffer() {
    Kept& kept = ThreadKept();
    // A second buffer alive on the same thread starts empty, and its memory is freed rather than
    // kept.
    if (kept.lent) return;
    kept.lent = true;
    lent_ = true;
    data_ = std::move(kept.data);
    capacity_ = std::exchange(kept.capacity, 0);
}

ThreadBuffer::~ThreadBuffer() {
    if (!lent_) return;
    Kept& kept = ThreadKept();
    kept.lent = false;
    if (capacity_ <= KeptLimit) {
        kept.data = std::move(data_);
        kept.capacity = capacity_;
    }
}

void ThreadBuffer::Free::operator()(std::uint8_t* p) const { ::operator delete[](p, std::align_val_t{Alignment}); }

void ThreadBuffer::Reserve(std::size_t capacity, std::size_t keep) {
    if (capacity <= capacity_) return;
    std::unique_ptr<std::uint8_t[], Free> larger(
        static_cast<std::uint8_t*>(::operator new[](capacity, std::align_val_t{Alignment})));
    AdviseLargePages(larger.get(), capacity);
    // The old block holds just capacity_ bytes, so a larger keep must not read past it.
    if (keep > 0) std::memcpy(larger.get(), data_.get(), keep < capacity_ ? keep : capacity_);
    data_ = std::move(larger);
    capacity_ = capacity;
}

void AdviseLargePages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
    if (!data || bytes < 2 * kLarge) return;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // Rounds inwards to whole 2 MiB pages: 8 MiB starting at 5 MiB gives 6 to 12 MiB.
    const std::uintptr_t begin = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t end = (start + bytes) & ~(kLarge - 1);
    // Only advice: where large pages are not to be had the memory stays as it was.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace Figura::Util
