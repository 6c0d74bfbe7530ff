/*
 * Works out which DI/DO counts can be listed, which entry a DVR's inputs select and what link
 * table follows, and converts duration and link texts in both directions. The entry's position
 * ties these together: DidoCountPosition derives it from the inputs, and DidoLinkShapeOf turns it
 * back into rows and columns. Numbers in texts go through DidoNumber, which stops at the first
 * character that is no digit. The overload taking an IRemoteInfo only gathers the data and leaves
 * the entries to the plain one.
 */
#include "qenodvr-client/RemoteSetup3/DidoRules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tovik/typelib/RemoteTypes.h"

namespace remotesetup3 {

namespace {

bool DidoProductCounted(const std::string& product) {
    return product == "kp-5533" || product == "kp" || product == "kp+" || product == "mt-5933";
}

}  // namespace

std::vector<std::string> DidoCountEntries(bool newLayout, const std::string& product, long channels,
                                          const std::vector<DidoPair>& pairs) {
    std::vector<std::string> entries;
    char text[64];
    if (newLayout) {
        // The first pair stands for the DVR without inputs: it has the
        // list's first entry already.
        for (std::size_t i = 1; i < pairs.size(); ++i) {
            const DidoPair& pair = pairs[i];
            // An empty pair leaves no gap, so the entries after it move up and no longer line up
            // with the pair indexes.
            if (pair.di == 0 && pair.dout == 0) continue;
            // A pair of 4 and 4 reads "4 DI/DO", one of 8 and 2 "8 DI /2 DO".
            if (pair.di == pair.dout) std::snprintf(text, sizeof text, "%lu DI/DO", pair.di);
            else std::snprintf(text, sizeof text, "%lu DI /%lu DO", pair.di, pair.dout);
            entries.emplace_back(text);
        }
        return entries;
    }
    if (product == "mt-5533") return {"4DI/1DO", "8DI/2DO"};
    if (product == "mt-7733" || product == "kp-7733") return {"4DI/DO", "8DI/DO"};
    if (DidoProductCounted(product)) {
        // The division drops a remainder: 10 channels give "4DI/DO" and "8DI/DO".
        for (long k = 0; k < channels / 4; ++k) entries.push_back(std::to_string(4 * k + 4) + "DI/DO");
    }
    return entries;
}

std::vector<std::string> DidoCountEntries(IRemoteInfo& info, bool newLayout, const std::string& product) {
    std::vector<DidoPair> pairs;
    long channels = 0;
    if (newLayout) {
        long count = 0;
        info.GetDIDOPairCount(&count);
        // The product information holds a handful of pairs; a count beyond
        // any DVR's is not walked.
        count = std::clamp(count, 0L, 256L);
        for (long i = 0; i < count; ++i) {
            DidoPair pair;
            info.GetDIDOPair(i, &pair.di, &pair.dout);
            pairs.push_back(pair);
        }
    } else {
        info.get_DvrChannel(&channels);
    }
    return DidoCountEntries(newLayout, product, channels, pairs);
}

int DidoCountPosition(long di, int cameras) {
    // With 16 inputs on 8 cameras the count is cut to 8, which selects entry 2; 6 inputs select
    // entry 1, and a negative count entry 0.
    const long inputs = std::max(0L, std::min(di, long(cameras)));
    return int(inputs / 4);
}

int DidoOutputCount(const std::string& product, int position) {
    return product == "mt-5533" ? position : 4 * position;
}

long DidoNumber(const std::string& text) {
    long value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        // A number longer than any the DVR keeps stays at its largest.
        if (value > 100000000L) return value;
        // At most 100000000 gets this far, so the result stays within 1000000009 and fits a 32-bit
        // long.
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> DidoDurationPosition(const std::string& duron) {
    // Going through the number drops leading zeros and any fraction, so "030.0" becomes "30" and
    // matches entry 2.
    const std::string seconds = std::to_string(DidoNumber(duron));
    for (std::size_t i = 0; i < kDidoDurations.size(); ++i) {
        if (seconds == kDidoDurations[i]) return int(i);
    }
    return std::nullopt;
}

std::string DidoDurationText(const std::string& entry) { return entry + ".0"; }

DidoLinkShape DidoLinkShapeOf(int type, int position, const std::string& product, int cameras) {
    // Inputs are four per entry for every product, while outputs may differ: entry 2 of "mt-5533"
    // has 8 inputs and 2 outputs, as its caption says.
    const int inputs = 4 * position;
    const int outputs = DidoOutputCount(product, position);
    switch (type) {
    case kDiToRecord: return {true, "di2rec", inputs, cameras, "DI", "Camera", false};
    case kMotionToDo: return {false, "motion2do", outputs, cameras, "DO", "Camera", false};
    case kVlossToDo: return {false, "vloss2do", outputs, cameras, "DO", "Camera", false};
    case kDiToDo: return {true, "di2do", inputs, outputs, "DI", "DO", false};
    case kSystemEventToDo: return {false, "sysevent2do", 2, outputs, "Type", "DO", true};
    // An unknown type gets a shape without rows or columns, with empty texts and no null pointers.
    default: return {};
    }
}

// Cells are 25 apart from a left edge of 1: column 3 lies at 51. A caption without digits reads as
// 0 and gives -24.
int DidoCellLeft(const std::string& caption) { return 1 + int(DidoNumber(caption) - 1) * 25; }

std::optional<std::array<bool, kDidoGridSize>> DidoLinkMarks(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::array<bool, kDidoGridSize> marks{};
    // Cells beyond a short text stay off and characters beyond the grid are ignored: "101" marks
    // cells 0 and 2.
    for (std::size_t k = 0; k < marks.size() && k < text.size(); ++k) {
        // A character is read as the number it starts.
        marks[k] = DidoNumber(text.substr(k, 1)) != 0;
    }
    return marks;
}

std::string DidoLinkText(const std::array<bool, kDidoGridSize>& marks) {
    // All kDidoGridSize characters are written, even when the table shows fewer cells.
    std::string text;
    for (bool m : marks) text.push_back(m ? '1' : '0');
    return text;
}

}  // namespace remotesetup3
