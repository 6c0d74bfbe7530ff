#include "tovik/http/ReplyBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

std::size_t ReplyBuffer::CapacityFor(std::size_t capacity, std::size_t total, std::size_t step) {
    if (total < capacity) return capacity;
    // At least double, so a long body is copied a bounded number of times
    // in all, not once per step.
    const std::size_t next = (total / step + 1) * step;
    const std::size_t doubled = capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2;
    return std::max(next, doubled);
}

bool ReplyBuffer::Start() {
    size_ = 0;
    if (capacity_ != step_ || !data_) {
        // Not zero-filled: a large first step costs address space, not pages.
        data_.reset(new (std::nothrow) char[step_]);
        capacity_ = data_ ? step_ : 0;
    }
    return data_ != nullptr;
}

void ReplyBuffer::Reset() {
    data_.reset();
    size_ = 0;
    capacity_ = 0;
}

bool ReplyBuffer::Append(const char* data, std::size_t size) {
    if (!data_) return false;
    const std::size_t total = size_ + size;
    if (total < size_ || total > limit_) return false;
    const std::size_t wanted = CapacityFor(capacity_, total, step_);
    if (wanted != capacity_) {
        std::unique_ptr<char[]> grown(new (std::nothrow) char[wanted]);
        if (!grown) return false;
        std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = wanted;
    }
    std::memcpy(data_.get() + size_, data, size);
    size_ = total;
    return true;
}

void ReplyBuffer::Terminate() {
    if (data_ && size_ < capacity_) data_[size_] = '\0';
}
