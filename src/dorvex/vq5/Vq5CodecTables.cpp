/*
 * Maps codec ids to the format codes stored in files and back, by linear search through two
 * constant tables. Several codes share an id and some ids share a code, so a round trip need not
 * return the value it started from.
 */
#include "dorvex/vq5/Vq5CodecTables.h"

namespace dorvex {

namespace {

struct VideoRow {
    int id;
    std::uint32_t fourcc;
};

// Row order matters: lookups stop at the first match.
constexpr VideoRow kVideoRows[] = {
    {7, MakeFourcc('M', 'J', 'P', 'G')},
    {9, MakeFourcc('D', 'I', 'V', 'X')},
    {9, MakeFourcc('d', 'i', 'v', 'x')},
    {9, MakeFourcc('D', 'X', '5', '0')},
    {9, MakeFourcc('X', 'V', 'I', 'D')},
    {9, MakeFourcc('x', 'v', 'i', 'd')},
    {9, MakeFourcc('m', 'p', '4', 's')},
    {9, MakeFourcc('M', 'P', '4', 'S')},
    {9, MakeFourcc('M', '4', 'S', '2')},
    {9, MakeFourcc('m', '4', 's', '2')},
    {10, MakeFourcc('f', 'f', 'm', '4')},
    {9, 4},
    {7, MakeFourcc('M', 'J', 'P', 'G')},
    {23, MakeFourcc('H', 'F', 'Y', 'U')},
    {23, MakeFourcc('h', 'f', 'y', 'u')},
    {36, MakeFourcc('H', '2', '6', '4')},
};

struct AudioRow {
    int id;
    int tag;
};

constexpr AudioRow kAudioRows[] = {
    {4, 0x0050},  {5, 0x0055},  {6, 0x2000},  {24, 0x0123}, {25, 0x0001}, {30, 0x0001},
    {32, 0x0006}, {31, 0x0007}, {35, 0x0002}, {34, 0x0011}, {19, 0x0160}, {20, 0x0161},
};

}  // namespace

// Id 9 gives DIVX, its first row, though XVID and others also map to 9; reordering the rows would
// change what is returned.
std::uint32_t VideoFourccForCodecId(int codecId) {
    for (const auto& row : kVideoRows) {
        if (row.id == codecId) return row.fourcc;
    }
    return 0;
}

int VideoCodecIdForFourcc(std::uint32_t fourcc) {
    for (const auto& row : kVideoRows) {
        if (row.fourcc == fourcc) return row.id;
    }
    return 0;
}

int AudioTagForCodecId(int codecId) {
    for (const auto& row : kAudioRows) {
        if (row.id == codecId) return row.tag;
    }
    return -1;
}

// Tag 1 stands in the rows of both 25 and 30. The search meets 25 first, so the sample size has to
// pick 30 here; with the rows swapped, 25 could not be returned.
int AudioCodecIdForTag(int formatTag, int bitsPerSample) {
    for (const auto& row : kAudioRows) {
        if (row.tag == formatTag) {
            if (row.id == 25 && bitsPerSample == 8) return 30;
            return row.id;
        }
    }
    return 0;
}

}  // namespace dorvex
