#pragma once

// The audio decoders of recorded sound: G.711 (mu-law and A-law), G.723 at
// 24 kbit/s (3-bit ADPCM codes) and G.726 at 32 kbit/s (4-bit ADPCM codes).
// Each turns a block of coded bytes into 16-bit linear samples; a decoder
// state belongs to one stream and carries the ADPCM predictor between blocks.

extern "C" {

typedef struct g711_state_t g711_state_t;
typedef struct g72x_state_t g72x_state_t;

// G.711. Null when memory is short.
g711_state_t* g711_mulaw_decoder_create(void);
g711_state_t* g711_alaw_decoder_create(void);
// One sample per byte. 0, or -1 (nothing written) when a pointer is null,
// length or capacity is not positive or capacity is below length.
int g711_decode(g711_state_t* state, const char* data, int length, unsigned short* samples,
                int capacity);
// Frees any G.711 state; null is ignored.
void g711_encoder_destroy(g711_state_t* state);

// G.723 at 24 kbit/s: every 3 bytes carry eight 3-bit codes, least
// significant bits first. Null when memory is short.
g72x_state_t* g723_decoder_create(void);
// The sample count floor(length * 8 / 3), or -1 (nothing written) when a
// pointer is null, length or capacity is not positive or capacity is below
// the count.
int g723_decode(g72x_state_t* state, const char* data, int length, unsigned short* samples,
                int capacity);
// The samples a block of `length` bytes needs room for, rounded up.
int g723_sample_capacity(int length);
void g723_encoder_destroy(g72x_state_t* state);

// G.726 at 32 kbit/s with 16-bit linear output: two codes per byte, high
// nibble first. Null when memory is short.
g72x_state_t* g726_decoder_create(void);
// 2 * length samples, or -1 (nothing written) on the argument errors of
// g723_decode.
int g726_decode(g72x_state_t* state, const char* data, int length, unsigned short* samples,
                int capacity);
void g726_decoder_destroy(g72x_state_t* state);

}  // extern "C"
