// What the record page and the schedule screens make of a DVR's texts: its
// number lists and their limits (selector 0), numbers and sensitivities
// (1), the audio list from its counts and assignments (2) and a rule read
// from the DVR as the list shows it (3).
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"

namespace rec = remotesetup4::record;
namespace sched = remotesetup4::schedule;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Selected in = fuzz::Select(data, size);
    const std::string text(in.body);
    switch (in.selector % 4) {
        case 0: {
            if (sched::SplitNumbers(text).size() > std::size_t(sched::kMaxListValues)) __builtin_trap();
            if (sched::DvrRates(text).size() > std::size_t(sched::kMaxRates)) __builtin_trap();
            ScheduleRuleData rule{};
            sched::SetList(rule.PreRecList, &rule.PreRecNum, sched::SplitNumbers(text));
            if (sched::GetList(rule.PreRecList, rule.PreRecNum) != sched::SplitNumbers(text)) __builtin_trap();
            break;
        }
        case 1: {
            const std::optional<int> n = rec::StrictNumber(text);
            const std::optional<int> item = rec::SensitivityItem(text);
            if (item && (!n || *item < 0 || *item > 9)) __builtin_trap();
            break;
        }
        case 2: {
            // Pieces split at '|': type, on-board count, card count, then
            // each camera's assignment.
            std::vector<std::string> parts;
            std::size_t from = 0;
            for (;;) {
                const std::size_t cut = text.find('|', from);
                parts.push_back(text.substr(from, cut == std::string::npos ? std::string::npos : cut - from));
                if (cut == std::string::npos || parts.size() > 70) break;
                from = cut + 1;
            }
            while (parts.size() < 3) parts.emplace_back();
            const std::vector<std::string> assigned(parts.begin() + 3, parts.end());
            const rec::AudioList list = rec::BuildAudioList(parts[0], parts[1], parts[2], assigned, 1);
            if (list.items.size() > 1 + 64 + 64) __builtin_trap();
            if (list.selected >= int(list.items.size())) __builtin_trap();
            break;
        }
        default: {
            ScheduleRuleData rule{};
            std::memcpy(&rule, text.data(), std::min(text.size(), sizeof rule));
            const QStringList cells = sched::RowTexts(rule, {}, "yyyy/M/d");
            if (cells.size() < 6 || cells.size() > 7) __builtin_trap();
            break;
        }
    }
    return 0;
}
