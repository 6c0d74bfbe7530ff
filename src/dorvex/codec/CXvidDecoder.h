#pragma once

// One xvidcore decoder instance with a padded copy of its input. Internal to
// dorvex; used by the handle interface and the media-file entry points.

#include <cstdint>
#include <vector>

namespace dorvex {

class CXvidDecoder {
public:
    // What one call of xvidcore produced.
    enum class Kind { Failed, Header, Nothing, Picture };
    struct Step {
        Kind kind = Kind::Failed;
        int consumed = 0;  // input bytes used
        int width = 0;     // Header: the stream's picture size
        int height = 0;
        int xvidType = 0;  // Picture: xvidcore's frame type
    };

    // Output of a call: a colour space of xvidcore (XVID_CSP_*) with its
    // first plane and stride, or none.
    struct Output {
        int colourSpace = 0;
        uint8_t* plane = nullptr;
        int stride = 0;
    };

    CXvidDecoder() = default;
    ~CXvidDecoder();
    CXvidDecoder(const CXvidDecoder&) = delete;
    CXvidDecoder& operator=(const CXvidDecoder&) = delete;

    // Creates the instance with an unknown picture size; false on failure.
    bool Open();

    // Copies one frame into the padded input buffer; later Steps read it.
    void Load(const uint8_t* data, int size);
    int Remaining() const { return size_ - pos_; }

    // One call of xvidcore on the loaded input from the current position,
    // which then moves on by the bytes consumed.
    Step DecodeStep(int generalFlags, const Output& output);

private:
    void* handle_ = nullptr;
    std::vector<uint8_t> input_;
    int size_ = 0;
    int pos_ = 0;
};

}  // namespace dorvex
