#include "tovik/http/ReplyBuffer.h"

#include <cstring>
#include <new>

std::size_t ReplyBuffer::CapacityFor(std::size_t capacity, std::size_t total, std::size_t step) {
    return total >= capacity ? (total / step + 1) * step : capacity;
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
