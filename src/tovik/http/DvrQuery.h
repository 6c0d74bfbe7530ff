#pragma once

#include <string>
#include <string_view>

#include "tovik/http/DvrRecords.h"

class CRemoteLinkW;

// Small blocking queries of a DVR. Each opens its own connection with a
// CRemoteLinkW, sends its requests on it, accepts a reply only when the
// request succeeded with HTTP 200, and parses it (DvrParsers.h). They run on
// the caller's thread, share no state and report failure only by their
// result.

bool DvrQueryProductInfo(const DVR_CONNECT_INFO& info, DVR_PRODUCT_INFO& product);

// Recorded dates: the plain-text list of devices below API version 132, and
// the XML time map from 132 on.
bool DvrQueryDateListLegacy(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map);
bool DvrQueryDateList(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map);

// Hours of one date for every camera that has it. The legacy form stops with
// false at the first request that fails; the XML form passes such a camera
// over and is true once connected.
bool DvrQueryHourListLegacy(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map, int year, int month, int day);
bool DvrQueryHourList(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map, int year, int month, int day);

// Minute maps of every hour in the map (devices below API version 132);
// false at the first request that fails.
bool DvrQueryMinuteMapsLegacy(const DVR_CONNECT_INFO& info, TIMEMAP_LIST& map);

// The same queries over a link the caller has connected, so that another
// thread can abort them while the device takes its time.
bool DvrQueryProductInfo(CRemoteLinkW& link, DVR_PRODUCT_INFO& product);
bool DvrQueryDateListLegacy(CRemoteLinkW& link, TIMEMAP_LIST& map);
bool DvrQueryDateList(CRemoteLinkW& link, TIMEMAP_LIST& map);
bool DvrQueryHourListLegacy(CRemoteLinkW& link, TIMEMAP_LIST& map, int year, int month, int day);
bool DvrQueryHourList(CRemoteLinkW& link, TIMEMAP_LIST& map, int year, int month, int day);
bool DvrQueryMinuteMapsLegacy(CRemoteLinkW& link, TIMEMAP_LIST& map);

// The readable text of a 128-byte event record, in the given language.
// The record is POSTed as the whole body under multipart headers.
bool DvrQueryLogMessage(const DVR_CONNECT_INFO& info, const unsigned char* record, EVENT_LOG_TEXT& result,
                        MULTI_LANGUAGE language);
// The same over a link the caller has connected, so that another thread can
// abort it while the device takes its time.
bool DvrQueryLogMessage(CRemoteLinkW& link, const unsigned char* record, EVENT_LOG_TEXT& result,
                        MULTI_LANGUAGE language);

// The PTZ state of a camera (0..63); false without a request for any other.
bool DvrQueryPtzStatus(const DVR_CONNECT_INFO& info, int camera, PTZ_STATUS_INFO& result);

// The model of a camera (0-based) from the device's configuration; empty
// when the request fails or the device names none.
std::string DvrQueryCameraModel(const DVR_CONNECT_INFO& info, int camera);
// The same over a link the caller has connected, so that another thread can
// abort it while the device takes its time.
std::string DvrQueryCameraModel(CRemoteLinkW& link, int camera);

// The event-text request, for RemoteInfo's own link as well: its path for a
// language word (encoded), and its extra headers with a fresh boundary and
// the record's length.
std::string LogMessagePath(std::string_view languageWord);
std::string LogMessageHeaders();
