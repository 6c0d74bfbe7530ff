#include "dorvex/codec/video_decoder_internal.h"

extern "C" {

int video_decoder_decode(video_decoder_t* decoder, video_decoder_io_t* io) {
    if (!decoder || !io) return VIDEO_DECODER_FAILED;
    return decoder->decode(decoder, io);
}

int video_decoder_codecid_get(video_decoder_t* decoder) {
    return decoder ? decoder->codecid(decoder) : 0;
}

void video_decoder_destroy(video_decoder_t** decoder) {
    if (!decoder || !*decoder) return;
    (*decoder)->destroy(decoder);
    *decoder = nullptr;
}

int vdec_mpeg4_frametype_get(const uint8_t* data) {
    if (data[0] != 0 || data[1] != 0 || data[2] != 1) return 0;
    switch (data[3]) {
        case 0xB0:  // visual object sequence
        case 0x20:  // video object layer (only the first of its 16 codes)
            return 1;
        case 0xB6:  // video object plane: coding type in the top two bits
            return (data[4] & 0xC0) == 0 ? 1 : 0;
        default:
            return 0;
    }
}

int vdec_h264_frametype_get(const uint8_t* data) {
    return data[0] == 0 && data[1] == 0 && data[2] == 1 && (data[3] & 0x1F) == 7 ? 1 : 0;
}

int vdec_jpeg_frametype_get(const uint8_t*) {
    return 1;
}

}  // extern "C"
