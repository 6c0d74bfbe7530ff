// What the event query makes of an event's texts from the DVR: its camera
// list (selector 0), its time with a pre-record choice (1) and its cells in
// the text and CSV exports (2).
#include <string>

#include "FuzzSupport.h"
#include "qenodvr-client/RemotePlayback3/EventQueryLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Selected in = fuzz::Select(data, size);
    const std::string text(in.body);
    switch (in.selector % 3) {
        case 0: {
            const std::vector<int> numbers = playback::CameraNumbers(text, 64, 16);
            if (numbers.size() > 16) __builtin_trap();
            for (int n : numbers) {
                if (n < 1 || n > 64) __builtin_trap();
            }
            break;
        }
        case 1: {
            const int choice = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % 8;
            const auto start = playback::PlayStartOf(text, playback::PreRecordSeconds(choice));
            if (start && (start->month < 1 || start->month > 12 || start->day < 1 || start->day > 31 ||
                          start->hour > 23 || start->minute > 59 || start->second > 59)) {
                __builtin_trap();
            }
            break;
        }
        default: {
            playback::GridRow row;
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = text.substr(std::min(text.size(), i * 7), 9);
            const std::string csv = playback::CsvLine(row);
            const std::string line = playback::TextLine(row);
            if (line.size() < text.size() / 8 && csv.empty()) __builtin_trap();
            break;
        }
    }
    return 0;
}
