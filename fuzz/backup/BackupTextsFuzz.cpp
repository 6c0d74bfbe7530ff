// fennick's text readers and name rules. The first byte picks one:
//   0 a schedule date-time: read, written and read again to the same moment
//   1 a schedule interval
//   2 a folder name (sValidFileName) and a token cut (sGetToken)
//   3 a DVR's file name and alias made into a local path, which must stay
//     inside the DVR's folder
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/data/UtilityFunctions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Selected in = fuzz::Select(data, size);
    switch (in.selector % 4) {
        case 0: {
            std::optional<DATE> d = backup::ParseDateTime(in.body);
            if (!d) return 0;
            std::optional<DATE> again = backup::ParseDateTime(backup::DateTimeText(*d));
            if (!again || backup::DbTimeText(*again) != backup::DbTimeText(*d)) std::abort();
            std::optional<DATE> db = backup::ParseDbTime(backup::DbTimeText(*d));
            if (!db || backup::DbTimeText(*db) != backup::DbTimeText(*d)) std::abort();
            return 0;
        }
        case 1: {
            std::optional<DATE> days = backup::IntervalDays(in.body);
            if (days && *days < 0) std::abort();
            return 0;
        }
        case 2: {
            const std::string name = backup::sValidFileName(in.body);
            if (name == "." || name == ".." || name.find('/') != std::string::npos) std::abort();
            std::string source(in.body), token;
            backup::sGetToken(source, ' ', token);
            if (token.size() + source.size() > in.body.size()) std::abort();
            return 0;
        }
        default: {
            const std::size_t cut = in.body.find('\n');
            const std::string_view alias = in.body.substr(0, cut);
            const std::string_view file = cut == std::string_view::npos ? std::string_view{} : in.body.substr(cut + 1);
            const std::filesystem::path folder = "/backup/dvr";
            std::optional<std::filesystem::path> p =
                backup::LocalFilePath(folder, static_cast<int>(size % 64), alias, 38418.99, 900, file);
            if (!p || !backup::Inside(folder, *p) || p->parent_path().parent_path().parent_path() != folder) {
                std::abort();
            }
            return 0;
        }
    }
}
