#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "tovik/http/DvrRecords.h"

// Parsers of the device queries' replies, each usable without a network.
// Texts are UTF-8. XML replies are read with XPath in document order; a
// document must be well formed and have exactly one root element. Numbers
// are read from the start of a text like atoi (a text that does not begin
// with a number reads as 0). Every text taken from a reply is cut to a
// bounded length before it is stored.

// A fresh DOM document for one reply.
std::unique_ptr<pugi::xml_document> CreateDomDocument();

// Loads a reply into the document; false when it is not a well-formed
// document with one root element.
bool LoadDomDocument(pugi::xml_document& document, std::string_view text);

// The product information; the record is zeroed first. True only with an API
// version, a channel count below 2048 and non-empty firmware and MAC texts.
bool ParseProductInfo(std::string_view text, DVR_PRODUCT_INFO& info);

// "YYYY-MM-DD" (digits checked), or any six characters read as YYMMDD with
// the year 2000 + YY; sets year, month and day only.
bool ParseDateText(std::string_view text, TIMEMAP_DATE& date);

// "HH:MM" exactly; sets hour and minute only.
bool ParseTimeText(std::string_view text, TIMEMAP_HOUR& hour);

// The plain-text date list of older devices: camera markers "[n]" (n 1..16)
// and dates, separated by any of "~@#". Each camera's dates end up in the
// reverse of the reply's order; the map is cut behind the highest camera
// named.
bool ParseLegacyDateList(std::string_view text, TIMEMAP_LIST& map);

// The XML date list: 64 entries, dates added to the entry its `cam` element's
// `no` names (0..63), in document order. A reply that is no XML document
// leaves the 64 empty entries and counts as read.
bool ParseTimemapDates(std::string_view text, TIMEMAP_LIST& map);

// The plain-text hour list "HH:MM#HH:MM..." of one date; replaces the date's
// hours (daylight marker "out", no minute map). False for an index outside
// the map.
bool ParseLegacyHourList(std::string_view text, int camera, int date, TIMEMAP_LIST& map);

// The XML hour list of one date; appends one hour per `hour` element (hour
// from `time`, minute 0, minute map from `min`, daylight marker from
// `daylight`). A reply that is no XML document adds nothing and counts as
// read; a missing attribute stops with false and keeps what was added.
bool ParseTimemapHours(std::string_view text, int camera, int date, TIMEMAP_LIST& map);

// Stores a plain-text minute map, reversed character by character, as the
// hour's minute map. False for an index outside the map.
bool SetLegacyMinuteMap(int camera, std::string_view text, int date, int hour, TIMEMAP_LIST& map);

// The PTZ state: `ptz/status` needs `enable` and `channel`, and
// `ptz/capabilities` needs `preset` and `autopan`, when they are present;
// absent elements leave the caller's presets.
bool ParsePtzStatus(std::string_view text, PTZ_STATUS_INFO& info);

// The readable text of an event: `supervision/log` with `log_type`,
// `event_type` and `content`, read in that order, each required. English and
// Traditional Chinese words set the event type and source; an unknown
// `log_type` keeps the caller's type, an unknown `event_type` gives
// HX_SYSTEM.
bool ParseLogMessage(std::string_view text, EVENT_LOG_TEXT& result);

// The event type a log-type word names, and the event source an event-type
// word names (English or Traditional Chinese, compared exactly); false for
// any other word, leaving the result as it was.
bool EventTypeFromWord(std::string_view word, EVENT_TYPE& type);
bool EventSourceFromWord(std::string_view word, EVENT_SOURCE_TYPE& source);

// The `model` of the first `supervision/dvrinfo/camera/cam` whose `no` is
// camera + 1 and that has one (the device numbers cameras from 1 in this
// document); empty when there is none.
std::string ParseCameraModel(std::string_view text, int camera);

// The word the message query names a language with.
const char* LogLanguageWord(MULTI_LANGUAGE language);
