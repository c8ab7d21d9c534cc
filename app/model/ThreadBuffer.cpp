#include "model/ThreadBuffer.h"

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
    if (keep > 0) std::memcpy(larger.get(), data_.get(), keep < capacity_ ? keep : capacity_);
    data_ = std::move(larger);
    capacity_ = capacity;
}

}  // namespace Figura::Util
