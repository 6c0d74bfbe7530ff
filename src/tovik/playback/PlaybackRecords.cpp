/*
 * Makes and frees video and audio records while keeping a running byte count for each kind. The
 * budget grows only after the allocations have worked, so a refused or failed record leaves it
 * unchanged. A counted record must be released against the budget it was made with.
 */
#include "tovik/playback/PlaybackRecords.h"

#include <new>

namespace tovik {

namespace {

constexpr std::uint32_t kSpareBytes = 16;

}  // namespace

VideoRecordPtr NewVideoRecord(std::uint32_t length, RECORD_BUDGET& budget) {
    // Added in 64 bits so a huge length cannot wrap past the check. Exactly reaching the limit is
    // refused too: 0x1FFFFF held plus 1 gives null.
    if (std::uint64_t(budget.video) + length >= kRecordBudgetLimit) return nullptr;
    VideoRecordPtr record(new (std::nothrow) VIDEO_RECORD());
    if (!record) return nullptr;
    // Value-initialised: the payload and the spare bytes start cleared.
    record->data.reset(new (std::nothrow) std::uint8_t[std::size_t(length) + kSpareBytes]());
    if (!record->data) return nullptr;
    record->length = length;
    budget.video += length;
    return record;
}

AudioRecordPtr NewAudioRecord(std::uint32_t length, RECORD_BUDGET& budget) {
    if (std::uint64_t(budget.audio) + length >= kRecordBudgetLimit) return nullptr;
    AudioRecordPtr record = NewUncountedAudioRecord(length);
    if (!record) return nullptr;
    budget.audio += length;
    return record;
}

AudioRecordPtr NewUncountedAudioRecord(std::uint32_t length) {
    // The record keeps its length as a signed 32-bit number.
    if (length > 0x7FFFFFFF) return nullptr;
    AudioRecordPtr record(new (std::nothrow) AUDIO_RECORD());
    if (!record) return nullptr;
    record->data.reset(new (std::nothrow) std::uint8_t[length ? length : 1]());
    if (!record->data) return nullptr;
    record->length = static_cast<std::int32_t>(length);
    return record;
}

void ReleaseVideoRecord(VideoRecordPtr record, RECORD_BUDGET& budget) {
    if (!record) return;
    budget.video -= record->length;
}

void ReleaseAudioRecord(AudioRecordPtr record, RECORD_BUDGET& budget) {
    if (!record) return;
    budget.audio -= static_cast<std::uint32_t>(record->length);
}

}  // namespace tovik
