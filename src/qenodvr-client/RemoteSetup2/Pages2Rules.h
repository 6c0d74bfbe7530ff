#pragma once

// The plain rules of the generation-2 system and network pages: how they
// read the DVR's values into their lists and labels and what they write
// back. No widgets.

#include <array>
#include <optional>
#include <string>

namespace remotesetup2::pages {

// The TV-out label of a standard number: 0 `disable`, 1 "NTSC-J" to 9
// "PAL-N"; nullopt for anything else (the label keeps its text).
std::optional<std::string> TvOutText(const std::string& value, const std::string& disable);

// Whether a value reads as a number other than 0 (DDNS, PPPoE, daylight
// saving); a text that is no number reads 0.
bool NonZero(const std::string& value);

// The network port: digits only, 80 to 65535.
bool PortAcceptable(const std::string& text);
// The port spinner's position of a port, and the port of a position.
constexpr int kPortOffset = 32766;
constexpr int kPortSpinMin = -32686;
constexpr int kPortSpinMax = 32767;

// The remote monitor's frame-rate level: "30" "Low", "60" "Middle", "120"
// "High"; nullopt for any other value.
std::optional<int> MonitorFrameRateItem(const std::string& value);
std::string MonitorFrameRateValue(int item);

// Whether camera n (from 1) is shared by "exports": its digit is 1 to 9; a
// missing digit reads "0".
bool Exported(const std::string& exports, int n);
// The sixteen share marks as "exports".
std::string ExportsText(const std::array<bool, 16>& shared);

}  // namespace remotesetup2::pages
