/*
 * Turns the plain-text and XML replies of a device into records for its product, recording map,
 * PTZ state and log messages. XML passes through LoadDomDocument before XPath picks out elements.
 * The recording map is built in steps on one shared TIMEMAP_LIST: a date list sizes it and adds
 * the dates, an hour list then addresses a date by its index, and the legacy minute map addresses
 * an hour within that date. The later steps return false when the entry they address does not
 * exist, so the order of calls matters.
 */
#include "tovik/http/DvrParsers.h"

#include <algorithm>
#include <cstdint>

#include "tovik/util/DecimalText.h"
#include "tovik/util/TextPieces.h"
#include "tovik/util/TextConvert.h"
#include "tovik/util/VersionText.h"
#include "tovik/xml/XmlBounds.h"

namespace {

// Bounds of texts taken from a reply.
constexpr std::size_t kMaxShortText = 255;
constexpr std::size_t kMaxLongText = 4095;

constexpr std::size_t kLegacyCameras = 16;
constexpr std::size_t kTimemapCameras = 64;

// At most `limit` bytes, cut at a character boundary.
std::string Bounded(std::string_view text, std::size_t limit = kMaxShortText) { return CutUtf8Text(text, limit); }

// pugixml gives an empty value for a missing attribute, which reads as 0 here; callers that must
// tell missing from zero test the attribute first.
int Number(const pugi::xml_attribute& attribute) { return ReadDecimal(std::string_view(attribute.value())); }

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

int Number(std::wstring_view text) { return ReadDecimal(text); }

// Both indexes are tested for negatives before the cast, which would turn -1 into a huge number.
// The returned pointer is good only while the map and that camera's dates are not resized.
TIMEMAP_DATE* DateAt(TIMEMAP_LIST& map, int camera, int date) {
    if (camera < 0 || static_cast<std::size_t>(camera) >= map.size()) return nullptr;
    auto& dates = map[static_cast<std::size_t>(camera)].dates;
    if (date < 0 || static_cast<std::size_t>(date) >= dates.size()) return nullptr;
    return &dates[static_cast<std::size_t>(date)];
}

// Works on wide characters because reversing the UTF-8 bytes would tear multi-byte characters
// apart. "1100" becomes "0011".
std::string Reversed(std::string_view text) {
    std::wstring wide = Utf8ToWide(text);
    std::reverse(wide.begin(), wide.end());
    return WideToUtf8(wide);
}

// The value is a plain int so that one table type serves both the event types and the event
// sources; the lookups cast it back to their enum.
struct Word {
    const char* english;
    const char* chinese;  // null when the device has no Chinese word for it
    int value;
};

const Word kLogTypes[] = {
    {"Info", "\xE8\xB3\x87\xE8\xA8\x8A", EVENT_INFO},
    {"Warn", "\xE8\xAD\xA6\xE5\x91\x8A", EVENT_WARNING},
    {"Error", "\xE9\x8C\xAF\xE8\xAA\xA4", EVENT_ERROR},
    {"Timestamp Error", "\xE6\x99\x82\xE9\x96\x93\xE6\x88\xB3\xE8\xA8\x98\xE9\x8C\xAF\xE8\xAA\xA4", EVENTERROR_TIMESTAMP},
};

const Word kEventSources[] = {
    {"None", "\xE7\x84\xA1", HX_NONE},
    {"Extended", "\xE5\xBB\xB6\xE4\xBC\xB8", HX_EXT},
    {"System", "\xE7\xB3\xBB\xE7\xB5\xB1", HX_SYSTEM},
    {"Device", "\xE8\xA8\xAD\xE5\x82\x99", HX_DEVICE},
    {"Disk", "\xE7\xA3\x81\xE7\xA2\x9F", HX_DISK},
    {"Alarm", "\xE8\xAD\xA6\xE5\xA0\xB1", HX_ALARM},
    {"Recording file", "\xE9\x8C\x84\xE5\xBD\xB1\xE6\xAA\x94\xE6\xA1\x88", HX_RECORDING_FILE},
    {"POS", nullptr, HX_POS},
};

// Compares whole words with case, so "Error" does not match "Timestamp Error" and the order of a
// table does not matter. The null test must come before the Chinese comparison, since a
// string_view cannot be compared with a null pointer.
template <std::size_t N>
const Word* Match(const Word (&words)[N], std::string_view text) {
    for (const Word& w : words) {
        if (text == w.english || (w.chinese && text == w.chinese)) return &w;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<pugi::xml_document> CreateDomDocument() { return std::make_unique<pugi::xml_document>(); }

bool LoadDomDocument(pugi::xml_document& document, std::string_view text) {
    // Comments and processing instructions are kept as nodes, so code that walks children has to
    // expect nodes that are not elements.
    const unsigned options = pugi::parse_default | pugi::parse_comments | pugi::parse_pi;
    // Checked on the raw text, before pugixml builds any nodes from it.
    if (!tovik::XmlWithinBounds(text)) return false;
    if (!document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8)) return false;
    // pugixml itself accepts several top-level elements, so they are counted here: "<a/><b/>"
    // gives 2 and is refused. Top-level comments do not count.
    int roots = 0;
    for (pugi::xml_node node : document.children()) {
        if (node.type() == pugi::node_element) ++roots;
        else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return false;
    }
    return roots == 1;
}

bool ParseProductInfo(std::string_view text, DVR_PRODUCT_INFO& info) {
    info = DVR_PRODUCT_INFO{};
    auto document = CreateDomDocument();
    if (!LoadDomDocument(*document, text)) return false;

    if (pugi::xml_node dvr = document->select_node("//supervision/dvr").node()) {
        pugi::xml_attribute channel = dvr.attribute("channel");
        if (!channel) return false;
        info.channelCount = Number(channel);
        pugi::xml_attribute version = dvr.attribute("version");
        if (!version) return false;
        info.firmwareVersion = Bounded(version.value());

        pugi::xml_node ethernet = document->select_node("//supervision/dvr/ethernet").node();
        if (!ethernet) {
            // A placeholder keeps the MAC text non-empty, so a device that reports no ethernet
            // element can still pass the final test. An element that is present but lacks `mac`
            // fails instead.
            info.macAddress = "00:00:00:00:00:00";
        } else {
            pugi::xml_attribute mac = ethernet.attribute("mac");
            if (!mac) return false;
            info.macAddress = Bounded(mac.value());
        }

        if (pugi::xml_node dido = document->select_node("//supervision/dvr/dido").node()) {
            // Only the last child is looked at. Because the loader keeps comments, one standing
            // last makes the whole parse fail; a last element without `do` merely leaves the count
            // unset.
            if (pugi::xml_node last = dido.last_child()) {
                if (last.type() != pugi::node_element) return false;
                if (pugi::xml_attribute out = last.attribute("do")) info.doCount = Number(out);
            }
        }
    }

    if (pugi::xml_node qaxil = document->select_node("//supervision/qaxil").node()) {
        pugi::xml_attribute version = qaxil.attribute("version");
        if (!version) return false;
        info.apiVersion = VersionTextToNumber(version.value());
    }

    // This also catches absent elements: without `dvr` the firmware text is still empty, and
    // without `qaxil` the API version is still 0. The unsigned cast covers negative counts as
    // well, since -1 becomes a value far above 2048.
    return info.apiVersion != 0 && static_cast<unsigned>(info.channelCount) < 2048 && !info.firmwareVersion.empty() &&
           !info.macAddress.empty();
}

bool ParseDateText(std::string_view text, TIMEMAP_DATE& date) {
    // The longest accepted form has ten characters, at most 40 bytes in UTF-8, so longer texts are
    // turned away before the conversion.
    if (text.size() > 40) return false;
    const std::wstring w = Utf8ToWide(text);
    const std::wstring_view v(w);
    if (v.size() == 10) {
        // Digits and dashes are all checked before the first write, so a refused text leaves the
        // record unchanged. "2024-03-07" gives 2024, 3 and 7.
        for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
            if (!IsDigit(v[i])) return false;
        }
        if (v[4] != L'-' || v[7] != L'-') return false;
        date.year = Number(v.substr(0, 4));
        date.month = Number(v.substr(5, 2));
        date.day = Number(v.substr(8, 2));
        return true;
    }
    if (v.size() == 6) {
        // "240307" gives 2000 + 24, month 3 and day 7.
        date.year = 2000 + Number(v.substr(0, 2));
        date.month = Number(v.substr(2, 2));
        date.day = Number(v.substr(4, 2));
        return true;
    }
    return false;
}

bool ParseTimeText(std::string_view text, TIMEMAP_HOUR& hour) {
    // Counting bytes is enough here, since only ASCII digits and the colon pass. "09:45" gives 0 *
    // 10 + 9 and 4 * 10 + 5.
    if (text.size() != 5) return false;
    if (!IsDigit(text[0]) || !IsDigit(text[1]) || text[2] != ':' || !IsDigit(text[3]) || !IsDigit(text[4])) return false;
    hour.hour = (text[0] - '0') * 10 + (text[1] - '0');
    hour.minute = (text[3] - '0') * 10 + (text[4] - '0');
    return true;
}

// Walks the pieces while remembering the camera of the last marker. "[2]#2024-03-07#2024-03-06"
// sets current to 1, collects both dates there, reverses them to 06, 07 and cuts the map to two
// entries, the first without dates. A bad marker fails the whole list, whereas an unreadable date
// is only skipped.
bool ParseLegacyDateList(std::string_view text, TIMEMAP_LIST& map) {
    map.clear();
    map.resize(kLegacyCameras);
    int current = -1;
    int highest = -1;
    for (std::string_view token : SplitPieces(text, "~@#")) {
        // front() needs a non-empty piece, so the splitter must not hand out empty ones.
        if (token.front() == '[') {
            std::size_t close = token.find(']');
            // close == 1 is the empty marker "[]". For "[12]" close is 3, and the two characters
            // after the bracket are read.
            if (close == std::string_view::npos || close == 1) return false;
            int n = ReadDecimal(token.substr(1, close - 1));
            if (n < 1 || n > static_cast<int>(kLegacyCameras)) return false;
            current = n - 1;
            map[static_cast<std::size_t>(current)].camera = current;
            highest = std::max(highest, current);
            continue;
        }
        TIMEMAP_DATE date;
        // Dates ahead of the first marker belong to no camera and are dropped.
        if (current >= 0 && ParseDateText(token, date)) map[static_cast<std::size_t>(current)].dates.push_back(date);
    }
    // Each date went to the front of its camera's list.
    for (TIMEMAP_CAMERA& camera : map) std::reverse(camera.dates.begin(), camera.dates.end());
    // With no marker at all, highest is still -1 and one empty entry remains, so a successful read
    // never leaves the map empty.
    map.resize(static_cast<std::size_t>(highest + 1 > 0 ? highest + 1 : 1));
    return true;
}

bool ParseTimemapDates(std::string_view text, TIMEMAP_LIST& map) {
    map.clear();
    map.resize(kTimemapCameras);
    auto document = CreateDomDocument();
    if (!LoadDomDocument(*document, text)) return true;
    for (pugi::xpath_node selected : document->select_nodes("//supervision/cam")) {
        pugi::xml_node cam = selected.node();
        pugi::xml_attribute no = cam.attribute("no");
        if (!no) return false;
        const int camera = Number(no);
        // The number indexes the map directly, so one out of range ends the read; dates already
        // added for earlier elements stay.
        if (camera < 0 || camera >= static_cast<int>(kTimemapCameras)) return false;
        for (pugi::xml_node child : cam.children()) {
            // Comments kept by the loader have no attributes and would otherwise count as an
            // element without `name`.
            if (child.type() != pugi::node_element) continue;
            pugi::xml_attribute name = child.attribute("name");
            if (!name) return false;
            TIMEMAP_DATE date;
            // An element whose name is no date is passed over. The entry's camera number is set
            // only together with a date, so cameras without dates keep their initial value.
            if (ParseDateText(name.value(), date)) {
                TIMEMAP_CAMERA& entry = map[static_cast<std::size_t>(camera)];
                entry.camera = camera;
                entry.dates.push_back(date);
            }
        }
    }
    return true;
}

bool ParseLegacyHourList(std::string_view text, int camera, int date, TIMEMAP_LIST& map) {
    TIMEMAP_DATE* target = DateAt(map, camera, date);
    if (!target) return false;
    // Cleared only after the index check, so a refused call changes nothing and a repeated one
    // replaces the hours instead of doubling them.
    target->hours.clear();
    for (std::string_view token : SplitPieces(text, "#")) {
        TIMEMAP_HOUR hour;
        if (ParseTimeText(token, hour)) {
            hour.daylight = "out";
            target->hours.push_back(hour);
        }
    }
    return true;
}

bool ParseTimemapHours(std::string_view text, int camera, int date, TIMEMAP_LIST& map) {
    // Nothing is cleared here, unlike in the legacy hour list: reading the same date twice adds
    // its hours twice. The pointer stays good through the loop because only the date's own hours
    // grow.
    TIMEMAP_DATE* target = DateAt(map, camera, date);
    if (!target) return false;
    auto document = CreateDomDocument();
    if (!LoadDomDocument(*document, text)) return true;
    for (pugi::xpath_node selected : document->select_nodes("//supervision/hour")) {
        pugi::xml_node element = selected.node();
        pugi::xml_attribute time = element.attribute("time");
        pugi::xml_attribute minutes = element.attribute("min");
        pugi::xml_attribute daylight = element.attribute("daylight");
        if (!time || !minutes || !daylight) return false;
        TIMEMAP_HOUR hour;
        hour.hour = Number(time);
        hour.minute = 0;
        hour.minuteMap = Bounded(minutes.value());
        hour.daylight = Bounded(daylight.value());
        target->hours.push_back(std::move(hour));
    }
    return true;
}

bool SetLegacyMinuteMap(int camera, std::string_view text, int date, int hour, TIMEMAP_LIST& map) {
    TIMEMAP_DATE* target = DateAt(map, camera, date);
    // `hour` is a position in the date's hour list, not a clock hour: if the list begins at 08:00,
    // 0 addresses 08:00.
    if (!target || hour < 0 || static_cast<std::size_t>(hour) >= target->hours.size()) return false;
    // The text is cut before it is reversed, so what exceeds the bound is lost from the end of the
    // reply, not from its start.
    target->hours[static_cast<std::size_t>(hour)].minuteMap = Reversed(Bounded(text));
    return true;
}

bool ParsePtzStatus(std::string_view text, PTZ_STATUS_INFO& info) {
    auto document = CreateDomDocument();
    if (!LoadDomDocument(*document, text)) return false;
    if (pugi::xml_node status = document->select_node("//ptz/status").node()) {
        pugi::xml_attribute enable = status.attribute("enable");
        pugi::xml_attribute channel = status.attribute("channel");
        // Both attributes are tested before either is stored, so one element is taken whole or not
        // at all. Values from `status` do stay stored when `capabilities` fails afterwards.
        if (!enable || !channel) return false;
        info.channel = Number(channel);
        info.enable = Number(enable);
    }
    if (pugi::xml_node capabilities = document->select_node("//ptz/capabilities").node()) {
        pugi::xml_attribute preset = capabilities.attribute("preset");
        pugi::xml_attribute autopan = capabilities.attribute("autopan");
        if (!preset || !autopan) return false;
        info.presetCount = Number(preset);
        info.autopan = Number(autopan);
    }
    return true;
}

bool ParseLogMessage(std::string_view text, EVENT_LOG_TEXT& result) {
    auto document = CreateDomDocument();
    if (!LoadDomDocument(*document, text)) return false;
    pugi::xml_node log = document->select_node("//supervision/log").node();
    if (!log) return false;

    pugi::xml_attribute logType = log.attribute("log_type");
    if (!logType) return false;
    result.logType = Bounded(logType.value());
    // The result is ignored because an unknown word is no error; the caller's type then stands.
    EventTypeFromWord(logType.value(), result.type);

    pugi::xml_attribute eventType = log.attribute("event_type");
    if (!eventType) return false;
    // Set before the lookup, which writes nothing for an unknown word, so this value remains as
    // the fallback.
    result.source = HX_SYSTEM;
    EventSourceFromWord(eventType.value(), result.source);

    pugi::xml_attribute content = log.attribute("content");
    if (!content) return false;
    // The message body gets the longer bound of 4095 bytes instead of the default 255.
    result.content = Bounded(content.value(), kMaxLongText);
    return true;
}

bool EventTypeFromWord(std::string_view word, EVENT_TYPE& type) {
    const Word* w = Match(kLogTypes, word);
    if (w) type = static_cast<EVENT_TYPE>(w->value);
    return w != nullptr;
}

bool EventSourceFromWord(std::string_view word, EVENT_SOURCE_TYPE& source) {
    const Word* w = Match(kEventSources, word);
    if (w) source = static_cast<EVENT_SOURCE_TYPE>(w->value);
    return w != nullptr;
}

std::string ParseCameraModel(std::string_view text, int camera) {
    auto document = CreateDomDocument();
    if (!LoadDomDocument(*document, text)) return {};
    // Widened before adding 1 so that the largest int cannot overflow. Camera 0 looks for `no`
    // equal to 1.
    const long long wanted = static_cast<long long>(camera) + 1;
    for (pugi::xpath_node selected : document->select_nodes("//supervision/dvrinfo/camera/cam")) {
        pugi::xml_node cam = selected.node();
        pugi::xml_attribute no = cam.attribute("no");
        pugi::xml_attribute model = cam.attribute("model");
        // A matching camera without `model` does not end the search; a later element with the same
        // number may still supply it.
        if (no && model && Number(no) == wanted) return Bounded(model.value());
    }
    return {};
}

const char* LogLanguageWord(MULTI_LANGUAGE language) {
    switch (language) {
    case MULTI_LANGUAGE_GRM: return "grm";
    case MULTI_LANGUAGE_CHN_T: return "chn";
    case MULTI_LANGUAGE_JPN: return "jpn";
    case MULTI_LANGUAGE_FRN: return "frn";
    case MULTI_LANGUAGE_PTG: return "ptg";
    case MULTI_LANGUAGE_SPN: return "spn";
    // Any language without a word of its own is queried in English.
    default: return "eng";
    }
}
