/*
 * Defines the 16-byte identifiers that mark the objects of a VQ5 file and the fixed sizes of its
 * layout. MakeVq5Guid turns the groups of an identifier's text form into stored byte order at
 * compile time, so an identifier read from a file can be compared with a constant byte for byte,
 * with no conversion at run time. The sizes and the signature constants at the end are shared with
 * the signing and key code.
 */
#pragma once

#include <array>
#include <cstdint>

namespace dorvex {

// A 16-byte object identifier in its stored byte order: the first group
// little-endian 32-bit, the next two little-endian 16-bit, the last eight
// bytes as they read in the text form.
struct Vq5Guid {
    // Zeroed by default, so a Vq5Guid that was never filled compares equal to another such one.
    std::array<std::uint8_t, 16> bytes{};
    // Compares all 16 bytes. Several identifiers below differ only in their first groups, so a
    // shorter comparison would mix them up.
    friend bool operator==(const Vq5Guid&, const Vq5Guid&) = default;
};

// The first three groups are stored low byte first, the last two high byte first. For example
// VQ5_Data_Object, 75B22636-668E-11CF-A6D9-00AA0062CE6C, becomes 36 26 B2 75 8E 66 CF 11 A6 D9 00
// AA 00 62 CE 6C.
constexpr Vq5Guid MakeVq5Guid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3, std::uint16_t d4,
                              std::uint64_t d5) {
    Vq5Guid g;
    g.bytes[0] = static_cast<std::uint8_t>(d1);
    g.bytes[1] = static_cast<std::uint8_t>(d1 >> 8);
    g.bytes[2] = static_cast<std::uint8_t>(d1 >> 16);
    g.bytes[3] = static_cast<std::uint8_t>(d1 >> 24);
    g.bytes[4] = static_cast<std::uint8_t>(d2);
    g.bytes[5] = static_cast<std::uint8_t>(d2 >> 8);
    g.bytes[6] = static_cast<std::uint8_t>(d3);
    g.bytes[7] = static_cast<std::uint8_t>(d3 >> 8);
    g.bytes[8] = static_cast<std::uint8_t>(d4 >> 8);
    g.bytes[9] = static_cast<std::uint8_t>(d4);
    // The shift runs from 40 down to 0, which stores the low 48 bits of d5 high byte first; its
    // top 16 bits are dropped.
    for (int i = 0; i < 6; ++i) g.bytes[10 + i] = static_cast<std::uint8_t>(d5 >> (8 * (5 - i)));
    return g;
}

}  // namespace dorvex

// The object identifiers of a VQ5 file.
inline constexpr dorvex::Vq5Guid VQ5_Header_Object =
    dorvex::MakeVq5Guid(0xA8A9EB5C, 0xDAEE, 0xC1D4, 0x2B24, 0x0D2A046315ABull);
inline constexpr dorvex::Vq5Guid VQ5_File_Properties =
    dorvex::MakeVq5Guid(0x8CABDCA1, 0xA947, 0x11CF, 0x8EE4, 0x00C00C205365ull);
inline constexpr dorvex::Vq5Guid VQ5_Header_Extension =
    dorvex::MakeVq5Guid(0x5FBF03B5, 0xA92E, 0x11CF, 0x8EE3, 0x00C00C205365ull);
inline constexpr dorvex::Vq5Guid ASF_Reserved_1 =
    dorvex::MakeVq5Guid(0xABD3D211, 0xA9BA, 0x11CF, 0x8EE6, 0x00C00C205365ull);
inline constexpr dorvex::Vq5Guid VQ5_Stream_Properties =
    dorvex::MakeVq5Guid(0xB7DC0791, 0xA9B7, 0x11CF, 0x8EE6, 0x00C00C205365ull);
inline constexpr dorvex::Vq5Guid ASF_Audio_Media =
    dorvex::MakeVq5Guid(0xF8699E40, 0x5B4D, 0x11CF, 0xA8FD, 0x00805F5C442Bull);
// Differs from ASF_Audio_Media in the first group alone: the stored bytes begin C0 EF 19 BC here
// and 40 9E 69 F8 there.
inline constexpr dorvex::Vq5Guid ASF_Video_Media =
    dorvex::MakeVq5Guid(0xBC19EFC0, 0x5B4D, 0x11CF, 0xA8FD, 0x00805F5C442Bull);
inline constexpr dorvex::Vq5Guid VQ5_Scrambled_Video_Media =
    dorvex::MakeVq5Guid(0x88751A16, 0x6EB2, 0x42CB, 0x9B31, 0x1D72F169C5ACull);
inline constexpr dorvex::Vq5Guid VQ5_Digital_Signature =
    dorvex::MakeVq5Guid(0xA69898E7, 0xA153, 0x5297, 0x96DD, 0xECE053DD33AEull);
inline constexpr dorvex::Vq5Guid VQ5_Time_Zone_Object =
    dorvex::MakeVq5Guid(0x15618B1C, 0x9295, 0x694C, 0x5B1C, 0x8E730C12BE6Cull);
inline constexpr dorvex::Vq5Guid VQ5_Camera_Info_Object =
    dorvex::MakeVq5Guid(0x12DA0D2A, 0x2C80, 0xABB7, 0xECEC, 0x3E68B4695D47ull);
inline constexpr dorvex::Vq5Guid VQ5_Minute_Bitmap_Object =
    dorvex::MakeVq5Guid(0x12343DBE, 0xC479, 0x7065, 0x56B6, 0x154B96D494C2ull);
inline constexpr dorvex::Vq5Guid VQ5_File_Properties_2_Object =
    dorvex::MakeVq5Guid(0xB9B22C60, 0x00A4, 0x8047, 0x85D2, 0x83362597C670ull);
inline constexpr dorvex::Vq5Guid VQ5_Current_Index_Object =
    dorvex::MakeVq5Guid(0xA2BAC46A, 0xC19E, 0x6D53, 0x43CD, 0xE8A3B87C2244ull);
inline constexpr dorvex::Vq5Guid VQ5_Current_Simple_Index =
    dorvex::MakeVq5Guid(0x7C9C9519, 0x2E53, 0x262B, 0x6B90, 0x2E76E2AB61DDull);
inline constexpr dorvex::Vq5Guid VQ5_Current_Index_End =
    dorvex::MakeVq5Guid(0x161E3565, 0x2D72, 0x232A, 0x12ED, 0x3B964C19BAECull);
inline constexpr dorvex::Vq5Guid VQ5_Data_Object =
    dorvex::MakeVq5Guid(0x75B22636, 0x668E, 0x11CF, 0xA6D9, 0x00AA0062CE6Cull);
inline constexpr dorvex::Vq5Guid VQ5_Index_Object =
    dorvex::MakeVq5Guid(0xB55787CA, 0xCCB7, 0xCBA5, 0x1691, 0xD555E52DAB7Dull);
inline constexpr dorvex::Vq5Guid VQ5_Simple_Index =
    dorvex::MakeVq5Guid(0x19080C6D, 0x4B91, 0x5702, 0x6AE6, 0xB51DA94684B2ull);
inline constexpr dorvex::Vq5Guid VQ5_Key_Frame_Index =
    dorvex::MakeVq5Guid(0x1A358A4E, 0x5918, 0x8968, 0x5CE9, 0x774B5DD47109ull);

namespace dorvex {

// Fixed sizes of the layout.
inline constexpr int kVq5ObjectHeadSize = 24;           // identifier + LE64 size
inline constexpr int kVq5HeaderObjectHeadSize = 28;     // ... + LE32 object count
// The object head plus the area: 24 + 4858 = 4882. Change the two index sizes together.
inline constexpr int kVq5CurrentIndexObjectSize = 4882;
inline constexpr int kVq5CurrentIndexAreaSize = 4858;
inline constexpr int kVq5DataObjectHeadSize = 50;
// Two 20-byte numbers, r and then s, as ds_sign writes them.
inline constexpr int kVq5SignatureLength = 40;
inline constexpr int kVq5SignatureType = 17;            // DSA with SHA-1
inline constexpr int kVq5MaskSize = 150;
// The largest value that fits in 24 bits, 16777215.
inline constexpr std::uint32_t kVq5MaxPayload = 0xFFFFFF;
inline constexpr std::uint32_t kVq5NoKeyFrame = 0xFFFFFFFF;

}  // namespace dorvex
