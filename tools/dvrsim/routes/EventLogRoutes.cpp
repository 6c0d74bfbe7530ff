// The event-log list of one day, streamed as a chunked reply the way devices
// send it while they read their log: "log" elements under "supervision".
#include <httplib.h>

#include <cctype>
#include <ctime>
#include <memory>
#include <vector>

#include "DvrServer.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

// Event sources of the generated records, in turn: System, Device, Disk,
// Alarm, POS.
constexpr int kSources[] = {2, 3, 4, 5, 7};

// Configured lists are used in rotation. Without them the camera is a number counted from one:
// record 5 of a 4-channel device gives 5 % 4 + 1 = 2. This needs at least one channel.
std::string Cameras(const EventLogSetup& setup, int record, int channels) {
    if (!setup.cameraLists.empty()) return setup.cameraLists[static_cast<std::size_t>(record) % setup.cameraLists.size()];
    return std::to_string(record % channels + 1);
}

// The device view takes in disk and alarm records too. The fall-through serves "log-view-all"; the
// route refuses other words before they get here.
bool Wanted(const std::string& control, int source) {
    if (control == "log-view-system") return source == 2;
    if (control == "log-view-device") return source == 3 || source == 4 || source == 5;
    if (control == "log-view-pos") return source == 7;
    return true;
}

// The pieces of the reply: the head, one line per record, the tail.
std::vector<std::string> LogLines(const DeviceState& s, const std::string& control, const std::string& language,
                                  int year, int month, int day) {
    const EventLogSetup& setup = s.eventLog;
    const bool chinese = language == "chn";
    // tm counts years from 1900 and months from zero. timegm reads the fields as UTC, so the day
    // begins at UTC midnight whatever the host's time zone.
    std::tm midnight{};
    midnight.tm_year = year - 1900;
    midnight.tm_mon = month - 1;
    midnight.tm_mday = day;
    const long long base = static_cast<long long>(timegm(&midnight));

    // Upper case applies to the names inside the records, not to their values or to the enclosing
    // "supervision" element.
    auto name = [&](const char* lower) {
        std::string n = lower;
        if (setup.upperCase) {
            for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        return n;
    };
    std::vector<std::string> lines{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<supervision>\n"};
    int number = 0;
    // The index i fixes a record's source, type, time and camera before filtering, while number
    // counts the records sent. In the POS view i = 4 and i = 9 become numbers 1 and 2 but keep
    // their times, 240 and 540 seconds after midnight.
    for (int i = 0; i < setup.records; ++i) {
        const int source = kSources[i % 5];
        if (!Wanted(control, source)) continue;
        // Breaks the document off inside the attribute of the next wanted record, without a tail.
        // With truncateAfter 2, two whole records precede the stump. A negative value never
        // matches, and a value not below the number of wanted records leaves the document whole.
        if (number == setup.truncateAfter) {
            lines.push_back("<" + name("log") + " " + name("no") + "=\"");
            return lines;
        }
        ++number;
        // Records lie one minute apart.
        std::string time = std::to_string(base + 60LL * i);
        if (setup.fractionalTime) time += ".250";
        // The content holds angle brackets on purpose of the format, so it has to pass through
        // XmlEscape to keep the document well formed.
        std::string line = "<" + name("log") + " " + name("no") + "=\"" + std::to_string(number) + "\" " +
                           name("event_type") + "=\"" + EventSourceWord(source, chinese) + "\" " + name("log_type") +
                           "=\"" + LogTypeWord(i % 3, chinese) + "\" " + name("timestamp") + "=\"" + time + "\" " +
                           name("content") + "=\"" + XmlEscape("Event " + std::to_string(number) + " <of the day>") +
                           "\" " + name("cam") + "=\"" + XmlEscape(Cameras(setup, i, s.channels)) + "\"";
        // Counts from zero over the records sent: 0 marks the one numbered 1.
        if (number - 1 == setup.unknownAttributeAt) line += " " + name("extra") + "=\"1\"";
        lines.push_back(line + "/>\n");
    }
    lines.push_back("</supervision>\n");
    return lines;
}

}  // namespace

void AddEventLogRoutes(DvrServer& dvr) {
    DvrServer::RouteOptions options;
    options.params = {{"type", "log"}};
    dvr.Route(
        "GET", "/qaxil/device/storage",
        [&dvr](const httplib::Request& req, httplib::Response& res) {
            const std::string control = req.get_param_value("control");
            int year = 0, month = 0, day = 0;
            if ((control != "log-view-all" && control != "log-view-system" && control != "log-view-device" &&
                 control != "log-view-pos") ||
                !ParseYmd(req.get_param_value("ymd"), year, month, day)) {
                res.status = 400;
                res.set_content("400 Bad Request", "text/plain");
                return;
            }
            // Plain variables, not a structured binding: the lambda below
            // captures them, which not every compiler allows of a binding.
            std::vector<std::string> lines;
            // Copied in the same Read as the lines, so text and pacing come from one state. The
            // provider below runs after this handler has returned and must hold its own copy.
            EventLogSetup setup;
            dvr.Read([&](const DeviceState& s) {
                lines = LogLines(s, control, req.get_param_value("language"), year, month, day);
                setup = s.eventLog;
                return 0;
            });
            // Body and position are shared pointers because the provider outlives this scope and
            // is called repeatedly; copies of it must advance the same position.
            auto body = std::make_shared<std::vector<std::string>>(std::move(lines));
            auto next = std::make_shared<std::size_t>(0);
            res.status = 200;
            res.set_chunked_content_provider(
                "text/xml; charset=utf-8", [&dvr, body, next, setup](std::size_t, httplib::DataSink& sink) {
                    // Line 0 is the head and goes with the first records;
                    // record k is line k.
                    const std::size_t per = static_cast<std::size_t>(setup.chunkRecords > 0 ? setup.chunkRecords : 1);
                    // The line count at which the reply halts: holdAfter 2 gives 3, the head and
                    // two records. Zero means no hold, and cannot match below because the head has
                    // been taken by then.
                    const std::size_t hold = setup.holdAfter >= 0 ? static_cast<std::size_t>(setup.holdAfter) + 1 : 0;
                    const std::size_t limit = *next + per + (*next == 0 ? 1 : 0);
                    std::string chunk;
                    while (*next < body->size() && *next < limit) {
                        chunk += (*body)[(*next)++];
                        // Cuts the chunk short at the hold point, which a larger chunk would
                        // otherwise step over.
                        if (*next == hold) break;
                    }
                    if (!chunk.empty() && !sink.write(chunk.data(), chunk.size())) return false;
                    // Tested before the waits, so a finished reply ends at once, even if the hold
                    // point is its end.
                    if (*next >= body->size()) {
                        sink.done();
                        return true;
                    }
                    if (*next == hold) {
                        // After a full hour the stream goes on: the next call moves past the hold
                        // point and does not match it again.
                        if (!dvr.Wait(std::chrono::hours(1))) return false;
                    } else if (setup.pauseMs > 0 && !dvr.Wait(std::chrono::milliseconds(setup.pauseMs))) {
                        return false;
                    }
                    return true;
                });
        },
        options);
}

}  // namespace dvrsim
