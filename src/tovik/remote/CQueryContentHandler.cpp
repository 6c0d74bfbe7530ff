/*
 * Turns the pieces of an event-log reply into records while they arrive. Feed appends bytes to one
 * incremental XML reader, Pump drains the tokens that are complete, and StartElement builds a
 * record from a log element's attributes and moves it into the sink before Feed returns. A set
 * failed_ makes later Feed and Finish calls return false at once. Call Finish after the last
 * piece, since only it can tell a reply cut short from one still arriving.
 */
#include "tovik/remote/CQueryContentHandler.h"

#include <ctime>

#include "tovik/remote/RemoteLog.h"
#include "tovik/util/DecimalText.h"

namespace {

// At most kMaxText characters, never splitting a surrogate pair.
QStringView Bounded(QStringView text) {
    if (text.size() <= CQueryContentHandler::kMaxText) return text;
    qsizetype n = CQueryContentHandler::kMaxText;
    // If the last character kept is the first half of a pair, its partner is already cut off, so
    // 998 characters are kept instead of 999.
    if (text[n - 1].isHighSurrogate()) --n;
    return text.left(n);
}

std::string Utf8(QStringView text) { return Bounded(text).toUtf8().toStdString(); }

bool Is(QStringView name, const char* word) { return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }

}  // namespace

CQueryContentHandler::CQueryContentHandler(RecordSink sink) : sink_(std::move(sink)) {}

bool CQueryContentHandler::Feed(const char* data, std::size_t size) {
    if (failed_) return false;
    // QByteArray makes its own copy here, so the caller may reuse its buffer after Feed.
    reader_.addData(QByteArray(data, static_cast<qsizetype>(size)));
    return Pump();
}

bool CQueryContentHandler::Finish() {
    if (failed_) return false;
    Pump();
    // Without the root's end tag the reply was cut short.
    if (!rootClosed_) failed_ = true;
    return !failed_;
}

bool CQueryContentHandler::Pump() {
    while (!reader_.atEnd()) {
        const QXmlStreamReader::TokenType token = reader_.readNext();
        if (reader_.hasError()) {
            // Running out of data only means the next piece has not come yet.
            if (reader_.error() == QXmlStreamReader::PrematureEndOfDocumentError) return true;
            qCDebug(lcTovikRemote) << "event log is no well-formed XML:" << reader_.errorString();
            failed_ = true;
            return false;
        }
        switch (token) {
        case QXmlStreamReader::StartElement:
            ++depth_;
            if (!StartElement()) {
                failed_ = true;
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            qCDebug(lcTovikRemote) << "</" << Bounded(reader_.name()) << ">";
            // For a root holding one log element the depth runs 1, 2, 1, 0, so 0 is reached only
            // at the root's end tag. An empty element also yields both a start and an end token,
            // which keeps the count balanced.
            if (--depth_ == 0) rootClosed_ = true;
            break;
        case QXmlStreamReader::Characters:
            if (!reader_.isWhitespace()) qCDebug(lcTovikRemote) << Bounded(reader_.text());
            break;
        default: break;
        }
    }
    return true;
}

bool CQueryContentHandler::StartElement() {
    qCDebug(lcTovikRemote) << "<" << Bounded(reader_.name()) << reader_.attributes().size() << "attributes";
    if (!Is(reader_.name(), "log")) return true;
    EVENT_LOG_RECORD record;
    for (const QXmlStreamAttribute& a : reader_.attributes()) {
        const QStringView name = Bounded(a.qualifiedName());
        const QStringView value = a.value();
        if (Is(name, "no")) {
            // The view refers to a temporary string that lives only until the end of this
            // statement, so it must not be kept.
            record.number = ReadDecimal(std::string_view(Utf8(value)));
        } else if (Is(name, "event_type")) {
            record.eventType = Utf8(value);
        } else if (Is(name, "log_type")) {
            record.logType = Utf8(value);
        } else if (Is(name, "timestamp")) {
            record.time = EventTimeText(Utf8(value));
        } else if (Is(name, "content")) {
            record.content = Utf8(value);
        } else if (Is(name, "cam")) {
            record.camera = Utf8(value);
        } else {
            qCDebug(lcTovikRemote) << "event log record with unknown attribute" << name;
            // The partly filled record is dropped, because the sink is called only once the
            // attributes have all been recognised. Pump then sets failed_.
            return false;
        }
    }
    sink_(std::move(record));
    return true;
}

// Reads an optional sign and the leading digits and stops at the first other character:
// "1700000000.75" counts as 1700000000, which is 2023-11-14 22:13:20 in UTC before the shift to
// local time.
std::string EventTimeText(std::string_view timestamp) {
    std::size_t i = timestamp.find_first_not_of(" \t\r\n\v\f");
    if (i == std::string_view::npos) i = timestamp.size();
    bool negative = false;
    if (i < timestamp.size() && (timestamp[i] == '+' || timestamp[i] == '-')) negative = timestamp[i++] == '-';
    // Whole seconds; beyond the year 9999 nothing can be shown anyway.
    constexpr long long kLatest = 253402300799LL;
    long long seconds = 0;
    for (; i < timestamp.size() && timestamp[i] >= '0' && timestamp[i] <= '9'; ++i) {
        seconds = seconds * 10 + (timestamp[i] - '0');
        // Testing after each digit keeps the value small enough that the next multiplication by
        // ten cannot overflow, however long the text is.
        if (seconds > kLatest) return {};
    }
    if (negative) seconds = -seconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (seconds < 0 || !localtime_r(&t, &local)) return {};
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return {};
    return text;
}
