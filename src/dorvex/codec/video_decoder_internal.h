#pragma once

// The shape of a decoder handle, shared by the codec files of this folder.

#include "dorvex/codec/video_decoder.h"

struct video_decoder_t {
    int (*codecid)(video_decoder_t* self);
    int (*decode)(video_decoder_t* self, video_decoder_io_t* io);
    void (*destroy)(video_decoder_t** self);
    void* state;  // the codec's own state
};

namespace dorvex {

// Sets up xvidcore for the process; bit 0 of options forces plain C code.
// False when xvidcore refuses. Safe to call from any thread.
bool InitXvid(int options);

}  // namespace dorvex
