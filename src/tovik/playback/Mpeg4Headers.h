#pragma once

// The picture size an MPEG-4 (Part 2) frame announces in its sequence
// headers: the video object layer header that a device puts in front of
// its key frames. Read from device data: every field is bounds-checked.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tovik {

// How far into a frame the layer header is looked for; devices put it
// first (after a few bytes of user data at most).
inline constexpr std::size_t kMpeg4HeaderSearchBytes = 1024;

// The width and height of the first rectangular video object layer header
// within the frame's first kMpeg4HeaderSearchBytes; false when there is
// none, it is cut short, or it gives a zero size.
bool Mpeg4FrameSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

// Whether the frame's first video object plane is intra coded (an I-VOP: a
// frame that decodes on its own); nullopt when the frame holds no plane
// start code with its coding type. Start codes cannot occur inside coded
// data, so the first one found is the frame's own.
std::optional<bool> Mpeg4IntraPicture(const std::uint8_t* data, std::size_t size);

}  // namespace tovik
