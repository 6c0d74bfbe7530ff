#include "dorvex/codec/iop_yuv420.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int kMinPictureSide = 16;
constexpr int kMaxPictureWidth = 2560;
constexpr int kMaxPictureHeight = 1920;

// Freed picture blocks kept for the next picture of the same size: a live
// stream decodes one picture per frame and frees it right after converting
// it, so a few blocks let decoding run without touching the heap. Bounded in
// count and bytes so that a burst of large pictures does not stay resident.
class PictureCache {
public:
    iop_yuv420_t* Take(int capacity) {
        std::lock_guard<std::mutex> hold(lock_);
        for (int i = 0; i < count_; ++i) {
            if (blocks_[i]->block_capacity == capacity) {
                iop_yuv420_t* found = blocks_[i];
                blocks_[i] = blocks_[--count_];
                bytes_ -= std::size_t(capacity);
                return found;
            }
        }
        return nullptr;
    }

    // False when the cache is full; the caller frees the block.
    bool Keep(iop_yuv420_t* block) {
        std::lock_guard<std::mutex> hold(lock_);
        const std::size_t capacity = std::size_t(block->block_capacity);
        if (count_ == kMaxBlocks || bytes_ + capacity > kMaxBytes) return false;
        blocks_[count_++] = block;
        bytes_ += capacity;
        return true;
    }

private:
    static constexpr int kMaxBlocks = 8;
    static constexpr std::size_t kMaxBytes = 32u << 20;
    std::mutex lock_;
    iop_yuv420_t* blocks_[kMaxBlocks] = {};
    int count_ = 0;
    std::size_t bytes_ = 0;
};

PictureCache& Cache() {
    // Never destroyed: pictures may be freed by threads that outlive static
    // destruction order.
    static PictureCache* cache = new PictureCache;
    return *cache;
}

uint8_t* PlaneBlockStart(iop_yuv420_t* block) {
    const auto start = reinterpret_cast<std::uintptr_t>(block) + sizeof(iop_yuv420_t);
    return reinterpret_cast<uint8_t*>((start + 15) & ~std::uintptr_t(15));
}

}  // namespace

extern "C" {

iop_yuv420_t* iop_yuv420_create(int width, int height) {
    if (width < kMinPictureSide || height < kMinPictureSide || width > kMaxPictureWidth || height > kMaxPictureHeight) return nullptr;
    if (width % 4 != 0 || height % 4 != 0) return nullptr;
    const int size = width * height * 3 / 2;

    iop_yuv420_t* image = Cache().Take(size);
    if (!image) {
        image = static_cast<iop_yuv420_t*>(std::malloc(sizeof(iop_yuv420_t) + 15 + std::size_t(size)));
        if (!image) return nullptr;
        image->block_capacity = size;
    }
    image->width = width;
    image->height = height;
    image->data = PlaneBlockStart(image);
    image->size = size;
    std::memset(image->slot_data, 0, sizeof(image->slot_data));
    image->full_range = 0;
    return image;
}

void iop_yuv420_slot_free(iop_yuv420_t* image, int slot) {
    if (!image || slot < 0 || slot >= IOP_YUV420_SLOT_COUNT || !image->slot_data[slot]) return;
    if (slot == IOP_SLOT_BOX_LIST) std::free(static_cast<iop_box_list_t*>(image->slot_data[slot])->items);
    std::free(image->slot_data[slot]);
    image->slot_data[slot] = nullptr;
}

int iop_yuv420_destroy(iop_yuv420_t* image) {
    if (!image) return 0;
    for (int slot = 0; slot < IOP_YUV420_SLOT_COUNT; ++slot) iop_yuv420_slot_free(image, slot);
    if (!Cache().Keep(image)) std::free(image);
    return 0;
}

}  // extern "C"
