/*
 * Decodes one JPEG picture from memory with libjpeg and writes it as packed I420, BGR24 or RGB24
 * rows. A handle keeps the decompressor, its error handler and its data source together, and
 * libjpeg calls back into the functions here for input and for errors. A fatal error jumps back to
 * the setjmp of the running entry point, while warnings about spoilt data only set a flag that is
 * looked at after the last row. Rows go straight to the caller's buffer, so the size checks must
 * come before the first of them.
 */
#include "dorvex/codec/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// base must stay the first member: the callbacks get a jpeg_error_mgr pointer and cast it back to
// this type.
struct ErrorReturn {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // libjpeg's own emit_message, saved before EmitMessage replaces it, so that its warning count
    // and tracing go on working.
    void (*standardEmit)(j_common_ptr, int);
    // A warning of this decode said the picture's data is cut or spoilt;
    // libjpeg goes on and fills the rest with grey.
    bool damaged;
};

// base comes first for the same cast from cinfo->src. data is borrowed from the caller for one
// decode; eoi is the source's own storage because libjpeg reads the marker after FillInput has
// returned.
struct MemorySource {
    jpeg_source_mgr base;
    const JOCTET* data;
    size_t size;
    bool supplied;
    JOCTET eoi[2];
};

}  // namespace

// cinfo points at error and source inside this same block, so the record must not be copied or
// moved.
struct jpegdec_t {
    jpeg_decompress_struct cinfo;
    ErrorReturn error;
    MemorySource source;
};

namespace {

// libjpeg requires that error_exit does not return. The jump goes to the latest setjmp on this
// handle, so jpegdec_create and jpegdec_decode each set their own before calling into libjpeg.
void ErrorExit(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorReturn*>(cinfo->err)->jump, 1);
}

// The warnings that mean pixels were made up rather than decoded. Others
// (an unknown colour transform or JFIF revision, a bad colour profile, bytes
// between markers) leave the picture as the camera drew it.
bool DamagesPicture(int code) {
    // FillInput raises no warning when the data runs out. Cut data shows up as JWRN_HIT_MARKER,
    // when the entropy decoder meets the end marker that FillInput supplied.
    switch (code) {
        case JWRN_ARITH_BAD_CODE:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL: return true;
        default: return false;
    }
}

// Negative levels are warnings; 0 and above are trace messages, which say nothing about damage.
void EmitMessage(j_common_ptr cinfo, int level) {
    auto* error = reinterpret_cast<ErrorReturn*>(cinfo->err);
    if (level < 0 && DamagesPicture(error->base.msg_code)) error->damaged = true;
    error->standardEmit(cinfo, level);
}

// An empty buffer makes libjpeg's first read go through FillInput.
void InitSource(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    src->base.next_input_byte = nullptr;
    src->base.bytes_in_buffer = 0;
    src->supplied = false;
}

// The whole picture on the first request; an end-of-image marker on every
// later one, so truncated data ends the picture instead of waiting for more.
boolean FillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    if (!src->supplied && src->size > 0) {
        src->base.next_input_byte = src->data;
        src->base.bytes_in_buffer = src->size;
    } else {
        src->eoi[0] = 0xFF;
        src->eoi[1] = JPEG_EOI;
        src->base.next_input_byte = src->eoi;
        src->base.bytes_in_buffer = 2;
    }
    src->supplied = true;
    // TRUE tells libjpeg that data is there. FALSE would suspend decoding, which the loop in
    // jpegdec_decode does not handle.
    return TRUE;
}

// A skip may run past the end of the data. With 10 to skip and 4 bytes left, 6 remain and three
// refills of the two-byte marker use them up. The loop ends because each refill supplies at least
// one byte.
void SkipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    while (count > 0) {
        if (size_t(count) <= src->base.bytes_in_buffer) {
            src->base.next_input_byte += count;
            src->base.bytes_in_buffer -= size_t(count);
            return;
        }
        count -= long(src->base.bytes_in_buffer);
        FillInput(cinfo);
    }
}

void TermSource(j_decompress_ptr) {}

}  // namespace

extern "C" {

jpegdec_t* jpegdec_create(void*) {
    auto* h = static_cast<jpegdec_t*>(std::calloc(1, sizeof(jpegdec_t)));
    if (!h) return nullptr;
    h->cinfo.err = jpeg_std_error(&h->error.base);
    h->error.base.error_exit = ErrorExit;
    h->error.standardEmit = h->error.base.emit_message;
    h->error.base.emit_message = EmitMessage;
    // Set before jpeg_create_decompress, which can already fail. The error handler has to be in
    // place by then too.
    if (setjmp(h->error.jump)) {
        std::free(h);
        return nullptr;
    }
    jpeg_create_decompress(&h->cinfo);
    h->source.base.init_source = InitSource;
    h->source.base.fill_input_buffer = FillInput;
    h->source.base.skip_input_data = SkipInput;
    h->source.base.resync_to_restart = jpeg_resync_to_restart;
    h->source.base.term_source = TermSource;
    // Attached after jpeg_create_decompress because that call clears the structure apart from a
    // few fields such as err.
    h->cinfo.src = &h->source.base;
    return h;
}

// libjpeg reports errors by longjmp back here: this function holds nothing
// that needs destroying, and the row buffer comes from libjpeg's own pool.
int jpegdec_decode(jpegdec_t* h, const codec_frame_t* in, codec_result_t* out) {
    if (!h || !in || !out || !in->data || in->size <= 0 || !in->output) return 0;
    const int format = in->flags & CODEC_FRAME_FORMAT_MASK;
    if (format != CODEC_FRAME_I420 && format != CODEC_FRAME_BGR24 && format != CODEC_FRAME_RGB24) {
        return 0;
    }
    jpeg_decompress_struct* cinfo = &h->cinfo;
    // Errors below arrive here. Aborting frees the picture's memory but keeps the decompressor, so
    // the handle can take another picture.
    if (setjmp(h->error.jump)) {
        jpeg_abort_decompress(cinfo);
        return 0;
    }
    h->error.damaged = false;
    h->source.data = in->data;
    h->source.size = size_t(in->size);
    h->source.supplied = false;
    h->source.base.bytes_in_buffer = 0;
    h->source.base.next_input_byte = nullptr;
    jpeg_read_header(cinfo, TRUE);
    // Greyscale keeps its single component and is expanded by the row loop. A conversion libjpeg
    // does not offer ends in ErrorExit, and so in a return of 0.
    if (cinfo->jpeg_color_space != JCS_GRAYSCALE) {
        cinfo->out_color_space = format == CODEC_FRAME_I420 ? JCS_YCbCr : JCS_RGB;
    }
    jpeg_start_decompress(cinfo);

    const int width = int(cinfo->output_width);
    const int height = int(cinfo->output_height);
    const int components = cinfo->output_components;
    // A 640 x 480 picture needs 460800 bytes as I420 and 921600 as packed colour.
    long needed = format == CODEC_FRAME_I420 ? long(width) * height * 3 / 2 : long(width) * height * 3;
    if (width > JPEGDEC_MAX_WIDTH || height > JPEGDEC_MAX_HEIGHT || (components != 3 && components != 1) ||
        needed > in->output_size || (format == CODEC_FRAME_I420 && (width % 2 || height % 2))) {
        jpeg_abort_decompress(cinfo);
        return 0;
    }

    // One row in the picture's pool, which both jpeg_finish_decompress and jpeg_abort_decompress
    // release.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 JDIMENSION(width * components), 1);
    uint8_t* const y = in->output;
    uint8_t* const u = y + long(width) * height;
    uint8_t* const v = u + long(width / 2) * (height / 2);
    while (cinfo->output_scanline < cinfo->output_height) {
        // Read before jpeg_read_scanlines, which advances output_scanline.
        const int line = int(cinfo->output_scanline);
        jpeg_read_scanlines(cinfo, row, 1);
        const JSAMPLE* p = row[0];
        if (format == CODEC_FRAME_I420) {
            uint8_t* yrow = y + long(line) * width;
            if (components == 1) {
                std::memcpy(yrow, p, size_t(width));
            } else {
                for (int x = 0; x < width; ++x) yrow[x] = p[3 * x];
            }
            if (line % 2 == 1) {
                uint8_t* urow = u + long(line / 2) * (width / 2);
                uint8_t* vrow = v + long(line / 2) * (width / 2);
                for (int x = 0; x < width; x += 2) {
                    if (components == 1) {
                        // 128 is the neutral chroma value, so the picture stays grey.
                        urow[x / 2] = 128;
                        vrow[x / 2] = 128;
                    } else {
                        urow[x / 2] = uint8_t((p[3 * x + 1] + p[3 * x + 4]) / 2);
                        vrow[x / 2] = uint8_t((p[3 * x + 2] + p[3 * x + 5]) / 2);
                    }
                }
            }
        } else {
            uint8_t* dst = in->output + long(line) * width * 3;
            const bool bgr = format == CODEC_FRAME_BGR24;
            for (int x = 0; x < width; ++x) {
                const JSAMPLE r = components == 1 ? p[x] : p[3 * x];
                const JSAMPLE g = components == 1 ? p[x] : p[3 * x + 1];
                const JSAMPLE b = components == 1 ? p[x] : p[3 * x + 2];
                dst[3 * x] = bgr ? b : r;
                dst[3 * x + 1] = g;
                dst[3 * x + 2] = bgr ? r : b;
            }
        }
    }
    // Checked before the end marker is read: a picture whose scan came
    // whole is taken, whatever follows it.
    if ((in->flags & CODEC_FRAME_WHOLE) && h->error.damaged) {
        jpeg_abort_decompress(cinfo);
        return 0;
    }
    // Reads on to the end marker and can still fail, which gives 0 through the setjmp above. out
    // is filled only after it.
    jpeg_finish_decompress(cinfo);
    out->frame_type = 0;
    // The whole input size, not the place where the picture ended.
    out->bytes = in->size;
    out->width = width;
    out->height = height;
    return 1;
}

void jpegdec_destroy(jpegdec_t* h) {
    if (!h) return;
    // Must precede the free, since cinfo still uses the error handler stored in h.
    jpeg_destroy_decompress(&h->cinfo);
    std::free(h);
}

}  // extern "C"
