#pragma once

// What a window tells the operator about a DVR's answer to an output
// command: the text identifier of the box (caption "IDS_212", "DO ERROR" in
// English), or none for a command carried out (4096). Unknown codes read as
// an unknown error. Shared by the main window and the monitor windows.
namespace qenodvr {

inline constexpr long kDoCommandDone = 4096;

inline const char* DoStatusTextId(long code) {
    switch (code) {
        case kDoCommandDone: return nullptr;
        case 1: return "IDS_208";
        case 3: return "IDS_209";
        case 4: return "IDS_210";
        case 7: return "IDS_211";
        case 8193: return "IDS_205";
        case 8194: return "IDS_206";
        case 8195: return "IDS_207";
        default: return "IDS_204";
    }
}

}  // namespace qenodvr
