#pragma once

#include <QXmlStreamReader>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// One entry of a DVR's event log. Attributes the device left out stay empty
// (number 0).
struct EVENT_LOG_RECORD {
    int32_t number = 0;
    std::string eventType;
    std::string logType;
    std::string time;  // local time "YYYY-MM-DD HH:MM:SS"
    std::string content;
    std::string camera;
};

// Reads the device's event-log list while it arrives: the reply is fed piece
// by piece as the network delivers it, and every `log` element is handed to
// the sink as soon as its start tag is complete. Element and attribute names
// compare without regard to case. A `log` element with an attribute other
// than no, event_type, log_type, timestamp, content and cam is refused and
// ends the reading, as does XML that is not well formed; records handed out
// before stay handed out.
//
// One thread at a time (the query's worker).
class CQueryContentHandler {
public:
    using RecordSink = std::function<void(EVENT_LOG_RECORD&& record)>;

    // Longest name or value taken from the reply, in characters.
    static constexpr int kMaxText = 999;

    explicit CQueryContentHandler(RecordSink sink);

    // The next piece of the reply; false once the reading has failed.
    bool Feed(const char* data, std::size_t size);
    // The reply has ended; true when it held one complete document.
    bool Finish();
    bool Failed() const { return failed_; }

private:
    bool Pump();
    bool StartElement();

    QXmlStreamReader reader_;
    RecordSink sink_;
    int depth_ = 0;
    bool rootClosed_ = false;
    bool failed_ = false;
};

// A `timestamp` value (seconds since 1970 UTC, a fraction ignored) as local
// time "%Y-%m-%d %H:%M:%S"; empty when it cannot be shown as a date.
std::string EventTimeText(std::string_view timestamp);
