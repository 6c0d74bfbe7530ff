/*
 * Turns device replies and product documents into plain values, keeping no state between calls.
 * XML replies are looked up by path, while plain-text ones are cut into pieces and each piece is
 * parsed alone. The date readers append to a time map that the caller must already have sized, one
 * entry per camera, because entries beyond it are dropped. ReadProductFields also yields the
 * numeric API version, the kind of number on which ReadExpiration and StreamModeChoices branch.
 */
#include "tovik/remote/RemoteInfoReplies.h"

#include <strings.h>

#include <charconv>
#include <cstring>

#include "tovik/http/DvrParsers.h"
#include "tovik/http/LinkStatus.h"
#include "tovik/util/DecimalText.h"
#include "tovik/util/TextPieces.h"
#include "tovik/util/VersionText.h"
#include "tovik/xml/XmlPath.h"

namespace tovik {

namespace {

// Letter case is ignored, so "ADMIN" matches "admin"; both texts must be non-null.
bool SameWord(const char* text, const char* word) { return strcasecmp(text, word) == 0; }

// An unknown word gives 0, the same value an InfoProduct field holds before it is read, so the two
// cases look alike to the caller.
long UserTypeOf(const char* text) {
    if (SameWord(text, "user")) return 1;
    if (SameWord(text, "admin")) return 2;
    return 0;
}

long MonitorOptionOf(const char* text) {
    if (SameWord(text, "disable")) return 1;
    if (SameWord(text, "jpeg")) return 2;
    if (SameWord(text, "mpeg-4")) return 3;
    return 0;
}

long SetupOptionOf(const char* text) {
    if (SameWord(text, "disable")) return 1;
    if (SameWord(text, "enable")) return 2;
    return 0;
}

bool OneOf(unsigned long v, std::initializer_list<unsigned long> values) {
    for (unsigned long x : values) {
        if (v == x) return true;
    }
    return false;
}

}  // namespace

double ReadDecimalFraction(const char* text) {
    if (!text) return 0;
    std::string_view v(text);
    std::size_t i = v.find_first_not_of(" \t\r\n\v\f");
    if (i == std::string_view::npos) return 0;
    // from_chars accepts neither leading blanks nor a plus sign, so both are stepped over by hand
    // first.
    if (v[i] == '+') ++i;
    double value = 0;
    // The fixed format takes no exponent: "1e3" reads as 1. On text without a number from_chars
    // leaves value untouched, so the 0 set above is returned.
    std::from_chars(v.data() + i, v.data() + v.size(), value, std::chars_format::fixed);
    return value;
}

bool ReadProductFields(TiXmlDocument& document, InfoProduct& fields, int& apiNumber) {
    const char* const dvr = "supervision\\dvr";
    const char* text = XmlGetAttribute(dvr, &document, "product");
    if (!text) return false;
    fields.product = text;
    if (!(text = XmlGetAttribute(dvr, &document, "version"))) return false;
    fields.version = text;
    if (!(text = XmlGetAttribute(dvr, &document, "channel"))) return false;
    fields.channel = ReadDecimal(text);
    if (!(text = XmlGetAttribute(dvr, &document, "uptime"))) return false;
    fields.uptime = ReadDecimalFraction(text);
    if (!(text = XmlGetAttribute("supervision\\qaxil", &document, "version"))) return false;
    fields.apiVersionText = text;
    // The number is set before the user type is looked up, so it stays set even when a later field
    // is missing and the result is false.
    apiNumber = VersionTextToNumber(text);
    if (!(text = XmlGetAttribute("supervision\\qaxil\\user", &document, "type"))) return false;
    fields.userType = UserTypeOf(text);
    if (!(text = XmlGetAttribute("supervision\\qaxil\\monitor", &document, "option"))) return false;
    fields.monitorOption = MonitorOptionOf(text);
    if (!(text = XmlGetAttribute("supervision\\qaxil\\setup", &document, "option"))) return false;
    fields.setupOption = SetupOptionOf(text);
    return true;
}

std::vector<std::string> SplitCameraNames(std::string_view body) {
    std::vector<std::string> names;
    for (std::string_view piece : SplitPieces(body, "\n")) {
        if (names.size() == kMaxInfoCameras) break;
        names.emplace_back(piece);
    }
    return names;
}

void ReadLegacyDates(std::string_view body, InfoTimeMap& map) {
    // Stays null until a marker names a camera in the map, so dates ahead of the first marker are
    // dropped.
    INFO_CAMERA* camera = nullptr;
    for (std::string_view piece : SplitPieces(body, "~@#")) {
        if (piece.front() == '[') {
            const std::size_t close = piece.find(']');
            if (close == std::string_view::npos) return;
            // For "[3]" the bracket is found at 2, the text between is "3", and camera becomes
            // &map[2]. A number outside 1 to map.size() resets camera to null, so the dates after
            // it do not fall to the previous camera.
            const int n = ReadDecimal(piece.substr(1, close - 1));
            camera = (n >= 1 && static_cast<std::size_t>(n) <= map.size()) ? &map[static_cast<std::size_t>(n - 1)] : nullptr;
            continue;
        }
        TIMEMAP_DATE date;
        if (camera && ParseDateText(piece, date)) camera->dates.push_back(date);
    }
}

void ReadTimemapDates(TiXmlDocument& document, InfoTimeMap& map) {
    for (std::size_t i = 0; i < map.size(); ++i) {
        TiXmlElement* cam = XmlFindElementAt("supervision\\cam", &document, static_cast<int>(i));
        if (!cam) break;
        for (TiXmlElement* child = cam->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const char* name = child->Attribute("name");
            // This ends only the current camera's children; the outer loop goes on with the next
            // camera.
            if (!name) break;
            TIMEMAP_DATE date;
            if (ParseDateText(name, date)) map[i].dates.push_back(date);
        }
    }
}

std::vector<TIMEMAP_HOUR> ReadLegacyHours(std::string_view body) {
    std::vector<TIMEMAP_HOUR> hours;
    // The search is case-sensitive and covers the whole body, so it must come before any
    // splitting.
    if (body.find("No") != std::string_view::npos) return hours;
    for (std::string_view piece : SplitPieces(body, "#")) {
        TIMEMAP_HOUR hour;
        hour.daylight = "out";
        if (ParseTimeText(piece, hour)) hours.push_back(hour);
    }
    return hours;
}

std::vector<TIMEMAP_HOUR> ReadTimemapHours(TiXmlDocument& document) {
    // A day has at most 25 hours (the hour repeated when clocks go back).
    constexpr int kHourElements = 25;
    const std::string noRecording(60, '0');
    std::vector<TIMEMAP_HOUR> hours;
    for (int i = 0; i < kHourElements; ++i) {
        TiXmlElement* element = XmlFindElementAt("supervision\\hour", &document, i);
        if (!element) break;
        const char* min = element->Attribute("min");
        const char* time = element->Attribute("time");
        // A skipped element still uses up one of the 25 positions. The null test on min has to
        // precede the comparison, which needs a real string, and only a text of exactly 60 zeros
        // counts as empty.
        if (!element->Attribute("no") || !min || !time || min == noRecording) continue;
        TIMEMAP_HOUR hour;
        hour.hour = ReadDecimal(time);
        hour.minute = 0;
        hour.minuteMap = min;
        const char* daylight = element->Attribute("daylight");
        hour.daylight = daylight ? daylight : "";
        hours.push_back(std::move(hour));
    }
    return hours;
}

HRESULT ReadExpiration(const char* enable, const char* diff, int apiNumber, RMINFO_EXPIRE_STATUS* status) {
    if (!enable) {
        *status = EXPIRE_NOPE;
        return E_FAIL;
    }
    // Devices before 5.61 spell the switch as a digit, later ones as a word.
    const bool words = apiNumber >= 561;
    const char* on = words ? "enable" : "1";
    const char* off = words ? "disable" : "0";
    // The comparison is exact and case-sensitive, and only the spelling of the given version
    // counts: at 561 a "1" is neither "enable" nor "disable" and ends as EXPIRE_API_ERROR.
    if (std::strcmp(enable, off) == 0) {
        *status = EXPIRE_NOPE;
        return S_OK;
    }
    if (std::strcmp(enable, on) != 0) {
        *status = EXPIRE_API_ERROR;
        return E_FAIL;
    }
    // The difference matters only once the switch is on. A text of "0" gives EXPIRE_UPDATE and "1"
    // gives EXPIRE_NOPE; a missing one also gives EXPIRE_NOPE, but with E_FAIL.
    if (!diff) {
        *status = EXPIRE_NOPE;
        return E_FAIL;
    }
    *status = ReadDecimal(diff) < 1 ? EXPIRE_UPDATE : EXPIRE_NOPE;
    return S_OK;
}

void StreamModeChoices(const char* product, unsigned long v, STREAM_MODE_STATUS& status, long& showNetworkSaving) {
    static const char* const kKpFamily[] = {"kp", "kp+", "kpmore", "kp5533", "kp-5533", "kp7733", "kp-7733"};
    bool kp = false;
    // Codes must match exactly, case included; a null product leaves kp false and takes the
    // general branches.
    for (const char* code : kKpFamily) kp = kp || (product && std::strcmp(product, code) == 0);
    status = {STREAM_MODE_STANDARD, 0, 1};
    // The family is tested before the version, so one of its products at 730 keeps the standard
    // mode set above and still shows network saving.
    if (kp) {
        showNetworkSaving = (v >= 661 || OneOf(v, {561, 641, 642, 646})) ? 1 : 0;
    } else if (v == 730) {
        status = {STREAM_MODE_ENHANCE, 1, 0};
        showNetworkSaving = 0;
    } else if (OneOf(v, {641, 642}) || v > 730) {
        status.EnhanceVisible = 1;
        showNetworkSaving = 1;
    } else {
        // Versions 641, 642, 730 and above are already handled, so 700 gives 1 here and 650 gives
        // 0.
        showNetworkSaving = ((v >= 661 && v <= 729) || OneOf(v, {561, 646})) ? 1 : 0;
    }
}

// The judged status counts only when the link reports a refusal; for other link results it is
// ignored.
long FailureStatus(int linkStatus, long judgedStatus) {
    switch (linkStatus) {
    case LINK_E_RESULT_309: return RMINFO_AUTH_EXPIRED;
    case LINK_E_WATCHDOG: return RMINFO_NETWORK_ERROR;
    case LINK_E_REFUSED: return judgedStatus;
    case LINK_E_SESSION:
    case LINK_E_CONNECT:
    case LINK_E_OPEN_REQUEST: return RMINFO_NETWORK_ERROR;
    default: return RMINFO_DVR_NOAVAIL_ERROR;
    }
}

}  // namespace tovik
