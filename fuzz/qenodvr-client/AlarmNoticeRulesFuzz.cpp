// The alarm notice pages' reading of a notice's marks and numbers, as the
// DVR sends them: the list's source numbers never name a source beyond 16
// or beyond the DI count, and a mark reads alike however it is asked.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "qenodvr-client/RemoteSetup3/AlarmNoticeRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace alarm = remotesetup3::alarm;
    const fuzz::Selected in = fuzz::Select(data, size);
    const std::string_view text = in.body;
    const int diCount = in.selector % 20;

    (void)alarm::TextValue(text);
    const std::size_t half = text.size() / 2;
    alarm::UsedSources used;
    const alarm::NoticeRow row =
        alarm::ListNotice(0, text.substr(0, half), text.substr(half), text, text.substr(half), diCount, &used);
    for (const std::string* list : {&row.camera, &row.di}) {
        const int limit = list == &row.di ? diCount : alarm::kSources;
        std::size_t at = 0;
        while (at < list->size()) {
            const std::size_t comma = list->find(',', at);
            const int n = std::atoi(list->substr(at, comma - at).c_str());
            if (n < 1 || n > alarm::kSources || n > limit) std::abort();
            at = comma == std::string::npos ? list->size() : comma + 1;
        }
    }
    for (int n = diCount; n < alarm::kSources; ++n) {
        if (used.di[std::size_t(n)]) std::abort();
    }
    for (char c : text.substr(0, 16)) {
        const bool one = alarm::MarkSelects(c, alarm::MarkReading::kExactlyOne);
        if (one && !alarm::MarkSelects(c, alarm::MarkReading::kNonZero)) std::abort();
    }
    return 0;
}
