#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace dvrsim {

// Text with the five XML special characters escaped, for attribute values.
std::string XmlEscape(std::string_view text);

void ReplyXml(httplib::Response& response, const std::string& document);
void ReplyText(httplib::Response& response, const std::string& text);
// 404: nothing of that name or number here.
void NotFound(httplib::Response& response);
// 400: a request the device cannot read: a parameter missing, malformed, or
// one the request does not take.
void BadRequest(httplib::Response& response);

// A query parameter read as a decimal number; nullopt when it is missing or
// not a number.
std::optional<int> IntParam(const httplib::Request& request, const char* name);

// The raw query's parameters, split at `separator` (the first generation of
// the recording requests separates with '+') and then percent-decoded.
using QueryParams = std::map<std::string, std::string>;
QueryParams RawQuery(const httplib::Request& request, char separator);
// Whether the target's query (after '?') splits at `separator` into
// name=value pairs, none empty and no name twice; a target without a query
// does. Devices read each name once; a second one, an empty item or an item
// without '=' is a client's fault, not something to guess about.
bool WellFormedQuery(const std::string& target, char separator);
// A parameter of up to ten decimal digits within the int range.
std::optional<int> Number(const QueryParams& query, const char* name);

// "YYMMDD" (year 2000 + YY) of the time-map requests: six digits naming a
// day of the calendar.
bool ParseYmd(const std::string& text, int& year, int& month, int& day);
// "HH-MM-SS", two digits each, as seconds of the day.
std::optional<int> ParseHms(const std::string& text);
// Whether the query names only parameters of `names`.
bool OnlyNames(const QueryParams& query, std::initializer_list<const char*> names);

}  // namespace dvrsim
