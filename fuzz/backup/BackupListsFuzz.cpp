// The DVR's list replies as fennick's file-list run reads them. The first
// byte picks one:
//   0 the XML time map
//   1 the older date list
//   2 the file list
// Every date read must be a "yyyy-mm-dd" that exists, no camera may hold
// more than the bound, and every row must carry a start of the years 100 to
// 9999, a size that fits the databases and a 32-bit length.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "backup/engine/ListReplies.h"
#include "platform/ComDate.h"

namespace {

void CheckDates(const backup::lists::DateLists& lists) {
    for (const auto& dates : lists) {
        if (dates.size() > backup::lists::kMaxDatesPerCamera) std::abort();
        for (const std::string& d : dates) {
            if (d.size() != 10 || d[4] != '-' || d[7] != '-') std::abort();
            const int y = std::atoi(d.substr(0, 4).c_str()), m = std::atoi(d.substr(5, 2).c_str()),
                      day = std::atoi(d.substr(8, 2).c_str());
            if (!platform::PartsToDate({y, m, day, 0, 0, 0, 0})) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Selected in = fuzz::Select(data, size);
    switch (in.selector % 3) {
        case 0: {
            backup::lists::DateLists lists;
            backup::lists::ReadTimemapDates(in.body, lists);
            CheckDates(lists);
            return 0;
        }
        case 1: {
            backup::lists::DateLists lists;
            backup::lists::ReadOlderDateList(in.body, lists);
            CheckDates(lists);
            return 0;
        }
        default: {
            std::size_t rows = 0;
            backup::lists::ReadFileList(in.body, [&](const backup::lists::FileRow& row) {
                if (row.size < 0 || row.size > (std::int64_t(1) << 53)) std::abort();
                if (row.seconds < INT32_MIN || row.seconds > INT32_MAX) std::abort();
                if (!backup::lists::StartDate(row.start)) std::abort();
                if (row.name.empty() || ++rows > in.body.size()) std::abort();
                return true;
            });
            return 0;
        }
    }
}
