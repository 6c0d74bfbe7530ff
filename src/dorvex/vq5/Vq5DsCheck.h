#pragma once

#include <vector>

namespace dorvex {
struct Vq5Keys;
}

// Status of a signature check.
enum VQ5_DSCHECK_STATUS {
    VQ5_DSCHECK_CHECKED = 0,        // checked: see header_valid and the intervals
    VQ5_DSCHECK_BROKE_OFF = 1,      // the verifier could not be made (no public key), or the check broke off
    VQ5_DSCHECK_NOT_VQ5 = 2,        // the file could not be opened as a VQ5 file
    VQ5_DSCHECK_NOT_SIGNED = 3,     // the file has no signature
    VQ5_DSCHECK_UNSUPPORTED = 4,    // the signature type is not supported
    // Reading stopped before the end of the data (a truncated file, a damaged
    // packet, fewer packets than the data object counts, a finished file
    // without its final index or of another length than it says). The
    // intervals before the damage are reported.
    VQ5_DSCHECK_TRUNCATED = 5,
    // Packets follow the last signed one: they are covered by no signature
    // (a copy taken while recording, or a file whose end was lost).
    VQ5_DSCHECK_UNSIGNED_TAIL = 6,
    // The file is unfinished (a copy taken while recording, or a recording
    // that was never closed): what it holds beyond its last header update is
    // not counted, so the intervals cover only part of what may follow.
    VQ5_DSCHECK_UNFINISHED = 7,
};

struct VQ5_DSCHECK_INTERVAL {
    int first_time = 0;  // ms since the file's start time
    int last_time = 0;
    bool valid = false;
};

struct VQ5_DSCHECK_REPORT {
    int type = 0;  // the signature type found, 0 when none
    int status = VQ5_DSCHECK_CHECKED;
    bool header_valid = false;
    std::vector<VQ5_DSCHECK_INTERVAL> intervals;  // one per signed packet, in file order
};

// Checks the header signature and every run of packets of a recording with
// the installation's public key. Returns the report's status (-1 for a null
// report).
int vq5_dscheck(const char* path, VQ5_DSCHECK_REPORT* report);
// The same with the given settings (only their public part is used).
int vq5_dscheck(const char* path, VQ5_DSCHECK_REPORT* report, const dorvex::Vq5Keys& keys);
