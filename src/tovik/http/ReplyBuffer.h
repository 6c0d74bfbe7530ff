#pragma once

#include <cstddef>
#include <memory>

// The buffer a link reads a reply body into. It starts at one step and,
// whenever the body reaches its size, grows to the larger of twice its size
// and the next multiple of the step above the body, so there is always room
// for the terminating zero and a body of n bytes is copied O(n) times in
// all. A body beyond the limit, or one for which memory cannot be had, ends
// the read.
class ReplyBuffer {
public:
    ReplyBuffer(std::size_t step, std::size_t limit) : step_(step), limit_(limit) {}

    // Drops the previous reply and reserves the first step.
    bool Start();
    // Frees the memory.
    void Reset();
    bool Append(const char* data, std::size_t size);
    // Puts the terminating zero behind the body.
    void Terminate();

    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    void set_limit(std::size_t limit) { limit_ = limit; }

    // The capacity a buffer of `capacity` bytes has once the body is `total`
    // bytes long.
    static std::size_t CapacityFor(std::size_t capacity, std::size_t total, std::size_t step);

private:
    std::size_t step_;
    std::size_t limit_;
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};
