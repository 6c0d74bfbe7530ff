/*
 * Runs xvidcore over one loaded frame in steps, since a single call may use up only part of the
 * input. After InitXvid and Open, Load copies the frame into a padded buffer and sets the position
 * to its start; each DecodeStep then decodes from there and moves on by the bytes used.
 */
#include "dorvex/codec/CXvidDecoder.h"

#include "dorvex/codec/video_decoder_internal.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <xvid.h>

namespace dorvex {

namespace {
// xvidcore's bit reader fetches whole words ahead of the bits it decodes.
constexpr int kInputPadding = 64;
}  // namespace

bool InitXvid(int options) {
    // xvidcore's set-up swaps its process-wide routine tables, so it runs
    // again only when the wanted kind of code changes.
    static std::mutex lock;
    // -1 means no set-up has succeeded yet; a failed one leaves the value alone, so the next call
    // tries again.
    static int done = -1;
    const int wanted = options & 1;
    std::lock_guard<std::mutex> hold(lock);
    if (done == wanted) return true;
    xvid_gbl_init_t init;
    std::memset(&init, 0, sizeof(init));
    init.version = XVID_VERSION;
    // XVID_CPU_FORCE with no other flag selects the plain C routines, while 0 lets xvidcore detect
    // the processor.
    init.cpu_flags = wanted ? XVID_CPU_FORCE : 0;
    if (xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr) < 0) return false;
    done = wanted;
    return true;
}

CXvidDecoder::~CXvidDecoder() {
    if (handle_) xvid_decore(handle_, XVID_DEC_DESTROY, nullptr, nullptr);
}

bool CXvidDecoder::Open() {
    xvid_dec_create_t create;
    std::memset(&create, 0, sizeof(create));
    create.version = XVID_VERSION;
    if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) < 0) return false;
    handle_ = create.handle;
    return handle_ != nullptr;
}

void CXvidDecoder::Load(const uint8_t* data, int size) {
    size_ = data && size > 0 ? size : 0;
    pos_ = 0;
    // The buffer only grows, so bytes of a longer earlier frame may follow the new data until the
    // padding is zeroed below.
    if (input_.size() < std::size_t(size_) + kInputPadding) input_.resize(std::size_t(size_) + kInputPadding);
    if (size_ > 0) std::memcpy(input_.data(), data, std::size_t(size_));
    std::memset(input_.data() + size_, 0, kInputPadding);
}

CXvidDecoder::Step CXvidDecoder::DecodeStep(int generalFlags, const Output& output) {
    Step step;
    if (!handle_ || pos_ >= size_) return step;

    xvid_dec_frame_t frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.version = XVID_VERSION;
    frame.general = generalFlags;
    frame.bitstream = input_.data() + pos_;
    frame.length = size_ - pos_;
    frame.output.csp = output.plane ? output.colourSpace : XVID_CSP_NULL;
    frame.output.plane[0] = output.plane;
    frame.output.stride[0] = output.stride;

    xvid_dec_stats_t stats;
    std::memset(&stats, 0, sizeof(stats));
    stats.version = XVID_VERSION;

    const int ret = xvid_decore(handle_, XVID_DEC_DECODE, &frame, &stats);
    if (ret < 0) return step;
    // The limit keeps pos_ within size_. If a header takes 30 of 1000 bytes, the next step starts
    // at 30 with 970 left.
    step.consumed = std::min(ret, size_ - pos_);
    pos_ += step.consumed;
    // XVID_TYPE_VOL is negative, so it has to be told apart before the test for picture types
    // above 0.
    if (stats.type == XVID_TYPE_VOL) {
        step.kind = Kind::Header;
        step.width = stats.data.vol.width;
        step.height = stats.data.vol.height;
    } else if (stats.type > 0) {
        step.kind = Kind::Picture;
        step.xvidType = stats.type;
    } else {
        step.kind = Kind::Nothing;
    }
    return step;
}

}  // namespace dorvex
