// The recording time map (plain-text pages below API 1.32, XML from 1.32 on)
// and the readable text of event records.
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DvrServer.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

// 10 March 2024 becomes "240310" in the short form and "2024-03-10" in the long one.
std::string DateText(const RecordedDay& d, bool shortForm) {
    char text[16];
    if (shortForm) {
        std::snprintf(text, sizeof text, "%02d%02d%02d", d.year % 100, d.month, d.day);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    }
    return text;
}

// "[1]~2024-03-10~2024-03-09@[3]~...": cameras numbered from 1, only those
// with recordings, each camera's dates newest first; the client puts every
// date in front of the ones before it, which leaves them oldest first.
std::string LegacyDateList(const DeviceState& s) {
    std::string text;
    for (std::size_t c = 0; c < s.recordings.size(); ++c) {
        std::string dates;
        // Walking backwards gives newest first only as long as each camera's days are stored
        // oldest first.
        for (auto d = s.recordings[c].rbegin(); d != s.recordings[c].rend(); ++d) {
            if (d->HasRecording()) dates += "~" + DateText(*d, s.legacyDateFormat == "short");
        }
        // A camera without dates is left out, but the others keep their own numbers because the
        // number comes from the position c, not from a count of entries.
        if (dates.empty()) continue;
        if (!text.empty()) text += "@";
        text += "[" + std::to_string(c + 1) + "]" + dates;
    }
    return text;
}

// Null stands for a missing or unreadable camera or date as well as for whatever FindDay does not
// find. A missing "ymd" arrives as an empty text, which ParseYmd refuses by its length. The
// parameter name is passed in because the old pages say "camno" and the XML requests "camera".
const RecordedDay* DayOf(const DeviceState& s, const httplib::Request& req, const char* cameraParam) {
    auto camera = IntParam(req, cameraParam);
    int year = 0, month = 0, day = 0;
    if (!camera || !ParseYmd(req.get_param_value("ymd"), year, month, day)) return nullptr;
    return s.FindDay(*camera, year, month, day);
}

// Here cameras count from 0, and one without recordings still gets an empty element, unlike in the
// old list.
std::string TimemapDates(const DeviceState& s) {
    std::string xml = "<supervision>\n";
    for (std::size_t c = 0; c < s.recordings.size(); ++c) {
        xml += "<cam no=\"" + std::to_string(c) + "\">";
        for (const RecordedDay& d : s.recordings[c]) {
            if (d.HasRecording()) xml += "<date name=\"" + DateText(d, false) + "\"/>";
        }
        xml += "</cam>\n";
    }
    return xml + "</supervision>\n";
}

// Every hour of the day, recorded or not; the minute map goes out with
// minute 0 first.
std::string TimemapHours(const RecordedDay* day) {
    std::string xml = "<supervision>\n";
    // Without a day the loop does not run, and the client gets an empty supervision element with
    // status 200.
    for (int h = 0; day && h < 24; ++h) {
        const std::string& map = day->minutes[static_cast<std::size_t>(h)];
        xml += "<hour no=\"" + std::to_string(h) + "\" time=\"" + std::to_string(h) + "\" min=\"" + map + "\" daylight=\"" +
               XmlEscape(day->daylight) + "\"/>\n";
    }
    return xml + "</supervision>\n";
}

// The record must have at least 4 bytes, which the route ensures by checking the body's size
// first. Bytes 0 and 1 select the two words, and any language but "chn" gets the non-Chinese ones.
std::string LogMessage(const std::string& record, const std::string& language) {
    const bool chinese = language == "chn";
    // Goes through unsigned char so that a byte above 127 does not become a negative number.
    const int logType = static_cast<unsigned char>(record[0]);
    const int source = static_cast<unsigned char>(record[1]);
    std::string content = record.substr(4);
    // Cuts the text at its first zero byte; otherwise the padding of the fixed-size record would
    // end up in the XML.
    content.resize(std::strlen(content.c_str()));
    return "<supervision>\n<log log_type=\"" + std::string(LogTypeWord(logType, chinese)) + "\" event_type=\"" +
           EventSourceWord(source, chinese) + "\" content=\"" + XmlEscape(content) + "\"/>\n</supervision>\n";
}

}  // namespace

void AddStorageRoutes(DvrServer& dvr) {
    // Asked anew on every request, so the choice between the old pages and the XML follows the
    // device's present state. For any state one family answers and the other gives 404.
    auto legacy = [&dvr] { return dvr.Read([](const DeviceState& s) { return s.LegacyTimemap(); }); };
    auto notHere = [](httplib::Response& res) {
        res.status = 404;
        res.set_content("404 Not Found", "text/plain");
    };

    dvr.Route("GET", "/lib/php/fun_date.php", [&dvr, legacy, notHere](const httplib::Request&, httplib::Response& res) {
        if (!legacy()) return notHere(res);
        ReplyText(res, dvr.Read([](const DeviceState& s) { return LegacyDateList(s); }));
    });

    dvr.Route("GET", "/lib/php/fun_hour.php", [&dvr, legacy, notHere](const httplib::Request& req, httplib::Response& res) {
        if (!legacy()) return notHere(res);
        ReplyText(res, dvr.Read([&](const DeviceState& s) {
            std::string hours;
            // A recording in hours 0 and 13 gives "00:00#13:00". A bad camera or date looks just
            // like an empty day: "No Record" with status 200.
            if (const RecordedDay* day = DayOf(s, req, "camno")) {
                for (int h = 0; h < 24; ++h) {
                    char text[8];
                    std::snprintf(text, sizeof text, "%02d:00", h);
                    if (day->HasHour(h)) hours += (hours.empty() ? "" : "#") + std::string(text);
                }
            }
            return hours.empty() ? std::string("No Record") : hours;
        }));
    });

    dvr.Route("GET", "/lib/php/fun_scanmap.php", [&dvr, legacy, notHere](const httplib::Request& req, httplib::Response& res) {
        if (!legacy()) return notHere(res);
        ReplyText(res, dvr.Read([&](const DeviceState& s) {
            auto hour = IntParam(req, "hour");
            const RecordedDay* day = DayOf(s, req, "camno");
            // Bad parameters get 60 zeros, one for each minute, instead of an error status.
            if (!day || !hour || *hour < 0 || *hour > 23) return std::string(60, '0');
            // This page gives the map the other way round, minute 59 first.
            std::string map = day->minutes[static_cast<std::size_t>(*hour)];
            // Reverses a copy, so the stored map keeps minute 0 first for TimemapHours.
            std::reverse(map.begin(), map.end());
            return map;
        }));
    });

    DvrServer::RouteOptions dates;
    // The three requests on this path are told apart by type and control; this one and the next
    // also share the GET method.
    dates.params = {{"type", "timemap"}, {"control", "date-query"}};
    dvr.Route(
        "GET", "/qaxil/device/storage",
        [&dvr, legacy, notHere](const httplib::Request&, httplib::Response& res) {
            if (legacy()) return notHere(res);
            ReplyXml(res, dvr.Read([](const DeviceState& s) { return TimemapDates(s); }));
        },
        dates);

    DvrServer::RouteOptions hours;
    hours.params = {{"type", "timemap"}, {"control", "hour-query"}};
    dvr.Route(
        "GET", "/qaxil/device/storage",
        [&dvr, legacy, notHere](const httplib::Request& req, httplib::Response& res) {
            if (legacy()) return notHere(res);
            // The day is looked up and turned into text within one Read, so the pointer from DayOf
            // is not used after the call.
            ReplyXml(res, dvr.Read([&](const DeviceState& s) { return TimemapHours(DayOf(s, req, "camera")); }));
        },
        hours);

    DvrServer::RouteOptions message;
    message.params = {{"type", "log"}, {"control", "message-query"}};
    dvr.Route(
        "POST", "/qaxil/device/storage",
        [](const httplib::Request& req, httplib::Response& res) {
            // LogMessage indexes the first bytes and cuts at offset 4 without checking, so a body
            // of any other size has to be turned away here.
            if (req.body.size() != kEventRecordSize) {
                res.status = 400;
                res.set_content("400 Bad Request", "text/plain");
                return;
            }
            ReplyXml(res, LogMessage(req.body, req.get_param_value("language")));
        },
        message);
}

}  // namespace dvrsim
