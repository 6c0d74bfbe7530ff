/*
 * Keeps the table as one raw byte image and reaches the integers in it by computed offset, so
 * bytes that no accessor addresses pass through a load and save untouched. The accessors turn a
 * split type and a position into an offset, and Get and Put convert to and from little-endian
 * there. Filling the table ends with the identity arrangement, so a changed arrangement lasts only
 * until the next fill.
 */
#include "qenodvr-client/libqenodvr/PositionTable.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"

namespace qenodvr {

namespace {

constexpr std::size_t kSplitTypeOffset = 100;
constexpr std::size_t kArrangementOffset = 616;

std::size_t RecordOffset(int type) {
    assert(type >= 0 && type < kSplitTypes);
    return static_cast<std::size_t>(type) * kSplitRecordSize;
}

}  // namespace

PositionTable::PositionTable() { SetIdentity(); }

void PositionTable::Load(const std::filesystem::path& file) {
    bytes_.fill(0);
    // A longer file is read only as far as the table goes.
    std::ifstream in(file, std::ios::binary);
    if (in) in.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
    SetIdentity();
}

void PositionTable::Read(std::string_view fileBytes) {
    bytes_.fill(0);
    std::copy_n(fileBytes.data(), std::min(fileBytes.size(), bytes_.size()), bytes_.begin());
    SetIdentity();
}

bool PositionTable::Save(const std::filesystem::path& file) const {
    return platform::WriteFileAtomic(
        file, std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()));
}

int32_t PositionTable::SplitType(int type) const { return Get(RecordOffset(type) + kSplitTypeOffset); }

void PositionTable::SetSplitType(int type, int32_t value) { Put(RecordOffset(type) + kSplitTypeOffset, value); }

int32_t PositionTable::Arrangement(int type, int position) const {
    assert(position >= 0 && position < kPositions);
    // For type 1 and position 3 the offset is 1136 + 616 + 4 * 3 = 1764. The 64 entries end at
    // byte 872 of the record, well inside its 1136.
    return Get(RecordOffset(type) + kArrangementOffset + 4 * static_cast<std::size_t>(position));
}

void PositionTable::SetArrangement(int type, int position, int32_t channel) {
    assert(position >= 0 && position < kPositions);
    Put(RecordOffset(type) + kArrangementOffset + 4 * static_cast<std::size_t>(position), channel);
}

int32_t PositionTable::Get(std::size_t offset) const {
    uint32_t v = 0;
    // Starts at the most significant byte: stored bytes 10 01 00 00 (hex) give 0x110, or 272. The
    // unsigned accumulator keeps the shifts defined for negative values.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[offset + i];
    return static_cast<int32_t>(v);
}

void PositionTable::Put(std::size_t offset, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<unsigned char>(v >> (8 * i));
}

void PositionTable::SetIdentity() {
    for (int type = 0; type < kSplitTypes; ++type) {
        for (int p = 0; p < kPositions; ++p) SetArrangement(type, p, p);
    }
}

}  // namespace qenodvr
