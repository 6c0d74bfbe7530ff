// Converts a recording into an AVI file that any player opens: MJPEG
// pictures with their time stamp and camera name, PCM sound.
#include "dorvex/avi/CVq5ToAvi.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: vq5toavi RECORDING OUTPUT.avi\n"
                 "Converts a VQ5 recording (.vq5) or a raw MPEG-4 stream (.mp4, .cmp) into an AVI file.\n"
                 "Exit status: 0 converted, 1 the conversion failed, 2 usage error.\n");
}

// Prints how far the conversion got, once per tenth.
void OnProgress(CVq5ToAvi*, void* user, int written, int total, int64_t bytes, bool&) {
    int& shown = *static_cast<int*>(user);
    if (total <= 0) return;
    const int tenth = int(int64_t(written) * 10 / total);
    if (tenth <= shown) return;
    shown = tenth;
    std::printf("  %d of %d packets, %lld bytes\n", written, total, static_cast<long long>(bytes));
    std::fflush(stdout);
}

const char* ResultText(CVq5ToAvi::ConvertResult result) {
    switch (result) {
        case CVq5ToAvi::kConverted: return "converted";
        case CVq5ToAvi::kCancelled: return "cancelled";
        case CVq5ToAvi::kSourceNotOpened: return "the recording cannot be opened";
        case CVq5ToAvi::kStreamsNotCreated: return "the AVI file cannot be written";
        case CVq5ToAvi::kSinkNotSetUp: return "the pictures cannot be drawn";
        case CVq5ToAvi::kPacketNotWritten: return "the recording is damaged or the AVI file could not take a packet";
        case CVq5ToAvi::kOutputIsSource: return "the output is the recording itself; choose another name";
    }
    return "unknown";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strlen(argv[1]) == 0 || std::strlen(argv[2]) == 0) {
        Usage();
        return 2;
    }
    // The pictures' texts are drawn with Qt's fonts; no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    CVq5ToAvi converter;
    int shown = 0;
    converter.SetProgressHandler(OnProgress, &shown);
    const CVq5ToAvi::ConvertResult result = converter.Convert(argv[1], argv[2]);
    std::printf("%s: %s\n", argv[1], ResultText(result));
    return result == CVq5ToAvi::kConverted ? 0 : 1;
}
