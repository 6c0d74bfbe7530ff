/*
 * Resizes pictures within the block they already own, copies them with their analysis slots, draws
 * on the luma plane and converts to and from JPEG files. Copies into an existing picture go
 * through the size setter first, so the limits and the block's capacity are checked before a plane
 * byte is written. Slots belong to their picture: copying duplicates them and clearing frees them.
 * The rectangle routines share one argument check and then clip for themselves.
 */
#include "dorvex/image-op/iop_picture.h"

#include "dorvex/codec/jpeg_codec.h"
#include "platform/OutputFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int kMinSide = 16;
constexpr int kMaxWidth = 2560;
constexpr int kMaxHeight = 1920;
// The largest JPEG file read, and the encoder's output buffer.
constexpr std::size_t kJpegBytes = 5038848;

struct FileCloser {
    // unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void RangeError(int line) { std::fprintf(stderr, "%s(%d) : Variable Range Error\n", __FILE_NAME__, line); }
void NullError(int line) { std::fprintf(stderr, "%s(%d) : NULL Pointer\n", __FILE_NAME__, line); }

// CopySlot both allocates and reads this many bytes, so the size here must match what the slot
// really holds.
std::size_t SlotBytes(int slot) {
    switch (slot) {
        case IOP_SLOT_SCENE_CHANGE:
        case IOP_SLOT_LINE_CROSSING:
            return sizeof(int);
        case IOP_SLOT_BOX_LIST:
            return sizeof(iop_box_list_t);
        default:
            return 3 * sizeof(int);
    }
}

// A deep copy of one slot; null when memory is short.
void* CopySlot(int slot, const void* from) {
    void* to = std::malloc(SlotBytes(slot));
    if (!to) return nullptr;
    std::memcpy(to, from, SlotBytes(slot));
    if (slot != IOP_SLOT_BOX_LIST) return to;
    auto* list = static_cast<iop_box_list_t*>(to);
    const auto* source = static_cast<const iop_box_list_t*>(from);
    // The byte copy left this list pointing at the source's items. The pointer is dropped so that
    // the two lists never share, and later free, one array.
    list->items = nullptr;
    if (source->items && source->capacity > 0) {
        // The whole capacity is allocated and copied, not just the used count, so the capacity
        // field taken over from the source stays true.
        list->items = static_cast<iop_box_t*>(std::malloc(sizeof(iop_box_t) * std::size_t(source->capacity)));
        if (!list->items) {
            std::free(list);
            return nullptr;
        }
        std::memcpy(list->items, source->items, sizeof(iop_box_t) * std::size_t(source->capacity));
    } else {
        // Without an item array the copied numbers would describe storage that is not there.
        list->capacity = 0;
        list->count = 0;
    }
    return list;
}

// The far edges are not tested: x = 700 with width 100 passes on a picture 720 wide, and the
// callers clip it. The line is the caller's own, so the message tells which routine refused.
bool RectAcceptable(const iop_rect_t& r, int value, const iop_yuv420_t* p, int line) {
    if (!p) {
        NullError(line);
        return false;
    }
    if (r.x < 0 || r.x >= p->width || r.width <= 0 || r.width > p->width || r.y < 0 || r.y >= p->height ||
        r.height <= 0 || r.height > p->height || value < 0 || value >= 256) {
        RangeError(line);
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

int iop_yuv420_set_size(int width, int height, iop_yuv420_t* picture) {
    if (!picture) return 0;
    if (width < kMinSide || width > kMaxWidth || height < kMinSide || height > kMaxHeight) return 0;
    if (width % 2 != 0 || height % 2 != 0) return 0;
    if (picture->width == width && picture->height == height) return 1;
    // Cannot overflow, as the limits above cap it at 2560 * 1920 * 3 / 2 = 7372800.
    const int size = width * height * 3 / 2;
    if (size > picture->block_capacity) return 0;
    picture->width = width;
    picture->height = height;
    picture->size = size;
    return 1;
}

void iop_yuv420_clear(iop_yuv420_t* picture) {
    if (!picture) return;
    // Covers the bytes of the current size only; the size itself and the range flag stay as they
    // are.
    std::memset(picture->data, 0, std::size_t(picture->size));
    for (int slot = 0; slot < IOP_YUV420_SLOT_COUNT; ++slot) iop_yuv420_slot_free(picture, slot);
}

int iop_yuv420_copy(const iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!src || !dst) return 0;
    if (src == dst) return 1;
    if (!iop_yuv420_set_size(src->width, src->height, dst)) return 0;
    std::memcpy(dst->data, src->data, std::size_t(src->size));
    dst->full_range = src->full_range;
    iop_yuv420_copy_slots(src, dst);
    return 1;
}

void iop_yuv420_copy_slots(const iop_yuv420_t* src, iop_yuv420_t* dst) {
    if (!src || !dst || src == dst) return;
    for (int slot = 0; slot < IOP_YUV420_SLOT_COUNT; ++slot) {
        iop_yuv420_slot_free(dst, slot);
        // When memory is short the slot stays empty, and iop_yuv420_copy still returns 1.
        if (src->slot_data[slot]) dst->slot_data[slot] = CopySlot(slot, src->slot_data[slot]);
    }
}

// The range flag and the slots keep their earlier values, so a caller that reuses a picture must
// refresh them itself.
int iop_yuv420_copy_planes(iop_yuv420_t* picture, const uint8_t* i420, int width, int height) {
    if (!picture || !i420) return 0;
    if (!iop_yuv420_set_size(width, height, picture)) return 0;
    std::memcpy(picture->data, i420, std::size_t(picture->size));
    return 1;
}

// The int stays the picture's own: the pointer is valid only until the slot is freed, which
// clearing the picture or copying another into it does.
int* iop_yuv420_int_slot(iop_yuv420_t* picture, int slot) {
    if (!picture || (slot != IOP_SLOT_SCENE_CHANGE && slot != IOP_SLOT_LINE_CROSSING)) return nullptr;
    if (!picture->slot_data[slot]) picture->slot_data[slot] = std::calloc(1, sizeof(int));
    return static_cast<int*>(picture->slot_data[slot]);
}

void iop_rect_draw(iop_rect_t rect, int value, iop_yuv420_t* picture) {
    if (!RectAcceptable(rect, value, picture, __LINE__)) return;
    const int W = picture->width;
    const int H = picture->height;
    // Both edges are inclusive. With x = 700 and width 100 on a picture 720 wide, right is 799:
    // the horizontal lines stop at column 719 and no right edge is drawn.
    const int right = rect.x + rect.width - 1;
    const int bottom = rect.y + rect.height - 1;
    uint8_t* y = picture->data;
    for (int x = rect.x; x <= right && x < W; ++x) {
        y[rect.y * W + x] = uint8_t(value);
        if (bottom < H) y[bottom * W + x] = uint8_t(value);
    }
    for (int row = rect.y; row <= bottom && row < H; ++row) {
        y[row * W + rect.x] = uint8_t(value);
        if (right < W) y[row * W + right] = uint8_t(value);
    }
}

void iop_rect_fill(iop_rect_t rect, int value, iop_yuv420_t* picture) {
    if (!RectAcceptable(rect, value, picture, __LINE__)) return;
    const int W = picture->width;
    // Exclusive here, unlike in the outline: the same rectangle gives right = 720 and fills 20
    // bytes a row.
    const int right = rect.x + rect.width < W ? rect.x + rect.width : W;
    const int bottom = rect.y + rect.height < picture->height ? rect.y + rect.height : picture->height;
    for (int row = rect.y; row < bottom; ++row) std::memset(picture->data + row * W + rect.x, value, right - rect.x);
}

double iop_point_distance(const iop_point_t* a, const iop_point_t* b) {
    if (!a || !b) {
        NullError(__LINE__);
        return 0;
    }
    if (a->x < 0 || a->y < 0 || b->x < 0 || b->y < 0) {
        RangeError(__LINE__);
        return 0;
    }
    // Taken as doubles because the squares may not fit an int; 50000 squared already does not.
    const double dx = double(a->x) - b->x;
    const double dy = double(a->y) - b->y;
    return std::sqrt(dx * dx + dy * dy);
}

iop_yuv420_t* iop_jpeg_load(const char* filename) {
    if (!filename) return nullptr;
    File file(std::fopen(filename, "rb"));
    if (!file) {
        std::fprintf(stderr, "Can't open file %s\n", filename);
        return nullptr;
    }
    std::vector<uint8_t> bytes(kJpegBytes);
    // A longer file is cut at the buffer's size, and the decoder gets just that part.
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file.get());
    if (read == 0) {
        std::fprintf(stderr, "Can't read jpeg file %s\n", filename);
        return nullptr;
    }
    // The real size is known only after decoding, so the planes go into a buffer of the decoder's
    // maximum first and the picture is created from the reported size.
    std::vector<uint8_t> planes(std::size_t(JPEGDEC_MAX_WIDTH) * JPEGDEC_MAX_HEIGHT * 3 / 2);
    jpegdec_t* decoder = jpegdec_create(nullptr);
    codec_frame_t in{bytes.data(), int(read), CODEC_FRAME_I420, planes.data(), int(planes.size()), 0};
    codec_result_t out{};
    const int decoded = decoder ? jpegdec_decode(decoder, &in, &out) : 0;
    jpegdec_destroy(decoder);
    iop_yuv420_t* picture = decoded ? iop_yuv420_create(out.width, out.height) : nullptr;
    if (!picture) {
        std::fprintf(stderr, "Decode Error\n");
        return nullptr;
    }
    std::memcpy(picture->data, planes.data(), std::size_t(picture->size));
    // JPEG files conventionally store samples over the full 0 to 255 range.
    picture->full_range = 1;
    return picture;
}

void iop_jpeg_save(const iop_yuv420_t* picture, int quality, const char* filename) {
    if (!picture || !filename || quality < 0 || quality > 100) {
        std::fprintf(stderr, "NULL Pointer or Quality Value Error\n");
        return;
    }
    jpegenc_t* encoder = jpegenc_create(picture->width, picture->height, 1.0f, quality);
    if (!encoder) return;
    std::vector<uint8_t> buffer(kJpegBytes);
    // The fields keep their places in both directions, compressed bytes first and planes second,
    // so here the first pair is the output.
    codec_frame_t in{buffer.data(), int(buffer.size()), 1, picture->data, picture->size, 0};
    codec_result_t out{};
    const int encoded = jpegenc_encode(encoder, &in, &out);
    jpegenc_destroy(encoder);
    if (!encoded) return;
    // Whole or not at all: a failed write leaves a file of that name as it was.
    platform::WriteOutputFile(filename, std::string_view(reinterpret_cast<const char*>(buffer.data()),
                                                         std::size_t(out.bytes)));
}

}  // extern "C"
