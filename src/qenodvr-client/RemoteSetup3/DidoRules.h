#pragma once

// The plain rules of the DI/DO pages of generations 3 and 2: the entries of
// the DI/DO count list, which entry a DVR's count selects, the link tables'
// shapes and how their texts read and are written. No widgets.

#include <array>
#include <optional>
#include <string>
#include <vector>

struct IRemoteInfo;

namespace remotesetup3 {

// One entry of the DVR's DI/DO pair list (its product information).
struct DidoPair {
    unsigned long di = 0;
    unsigned long dout = 0;
};

// The count list's entries behind its first ("None", "Disable"): with the
// new layout (API 130 and later) the DVR's pairs from the second on, else
// by product code; `channels` is the DVR's channel count.
std::vector<std::string> DidoCountEntries(bool newLayout, const std::string& product, long channels,
                                          const std::vector<DidoPair>& pairs);
// The same, asking `info` for the pairs and the channel count.
std::vector<std::string> DidoCountEntries(IRemoteInfo& info, bool newLayout, const std::string& product);

// The entry a DVR with `di` inputs selects, the inputs cut to its cameras.
int DidoCountPosition(long di, int cameras);
// The outputs behind entry `position`: one per entry for "mt-5533", four
// for every other product.
int DidoOutputCount(const std::string& product, int position);

// A number as the DVR's texts are read: leading decimal digits, 0 when
// there are none (an empty text too).
long DidoNumber(const std::string& text);

// The hold times of an output, in seconds, as listed.
inline constexpr std::array<const char*, 9> kDidoDurations{"5", "10", "30", "60", "120", "300", "600", "1800", "3600"};
// The entry a "duron" text selects; none when no entry says its seconds.
std::optional<int> DidoDurationPosition(const std::string& duron);
// What an entry's seconds are written as.
std::string DidoDurationText(const std::string& entry);

// The link tables, in the order of the type list.
enum DidoLinkType : int {
    kDiToRecord = 0,
    kMotionToDo = 1,
    kVlossToDo = 2,
    kDiToDo = 3,
    kSystemEventToDo = 4,
};
inline constexpr int kDidoLinkTypes = 5;
inline constexpr int kDidoGridSize = 16;

struct DidoLinkShape {
    bool input = false;          // the texts are inputs' (else outputs')
    const char* attribute = "";  // the element's attribute holding the text
    int rows = 0;
    int columns = 0;
    const char* rowHeading = "";
    const char* columnHeading = "";
    // The rows are the event kinds and the columns the outputs: element
    // n's character k is the cell of row k, column n.
    bool transposed = false;
};
// Type `type`'s table for count entry `position` on a DVR with `cameras`
// cameras.
DidoLinkShape DidoLinkShapeOf(int type, int position, const std::string& product, int cameras);

// The left edge of a grid cell captioned with its column number.
int DidoCellLeft(const std::string& caption);

// One element's text as marks, character k (from 0) for cell k; none for
// an empty text, which leaves the cells as they are.
std::optional<std::array<bool, kDidoGridSize>> DidoLinkMarks(const std::string& text);
// The marks as the text written back.
std::string DidoLinkText(const std::array<bool, kDidoGridSize>& marks);

}  // namespace remotesetup3
