/*
 * Gives the record tests a device state to start a server with, a reader for the server's journal
 * and sinks for the events of the objects under test. A test attaches its sink with Advise before
 * the call whose events it wants and then reads the sink's vectors, which grow in order of arrival
 * and are not cleared in between.
 */
#pragma once

// A simulated DVR with recordings, and sinks that keep what the record
// objects report.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DvrServer.h"
#include "LoopbackPort.h"
#include "platform/ConnectionPoint.h"
#include "support/WaitFor.h"
#include "tovik/typelib/RecordTypes.h"

namespace records_test {

using velmora::test::WaitFor;

inline constexpr const char* kPassword = "p\xC3\xA4ss";  // UTF-8, not ASCII

// Recordings on 2024-03-08 and 2024-03-09, four cameras.
inline dvrsim::DeviceState Recorder(const char* api = "7.43") {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = 4;
    s.password = kPassword;
    // The days are counted back from the end, so 2 gives the 8th and the 9th.
    s.calendar.end = "2024-03-09";
    s.calendar.days = 2;
    return s;
}

// The requests whose path starts with the prefix, without the first tries
// that the authentication challenge answered.
inline std::vector<dvrsim::JournalEntry> Sent(const dvrsim::DvrServer& dvr, const std::string& prefix) {
    std::vector<dvrsim::JournalEntry> out;
    for (dvrsim::JournalEntry& e : dvr.Requests(prefix)) {
        // A challenged request stands in the journal twice, first with 401 and then with its
        // answer; dropping the first leaves one entry per request.
        if (e.status != 401) out.push_back(std::move(e));
    }
    return out;
}

class ListSink : public platform::ComObject<ListSink, _IQueryRecordListEvents> {
public:
    HRESULT OnStatus(QUERY_LIST_STATUS status) override {
        statuses.push_back(status);
        return S_OK;
    }
    std::vector<QUERY_LIST_STATUS> statuses;
};

class DownloadSink : public platform::ComObject<DownloadSink, _IDownloadRecordEvents> {
public:
    HRESULT OnStatus(DL_RECORD_STATUS status) override {
        events.push_back("status " + std::to_string(status));
        statuses.push_back(status);
        // The hook runs inside the event and after the status is stored, so it already finds its
        // own status in the vectors. Calling an empty std::function would throw, hence the test.
        if (onStatus) onStatus(status);
        return S_OK;
    }
    HRESULT OnRecevieBytes(long bytes) override {
        events.push_back("bytes " + std::to_string(bytes));
        received.push_back(bytes);
        if (onBytes) onBytes(bytes);
        return S_OK;
    }
    // False until a first status arrives. Any last status other than the two early ones counts as
    // an end; byte counts have no say.
    bool Ended() const {
        return !statuses.empty() && statuses.back() != DL_RECORD_INIT && statuses.back() != DL_RECORD_CONNECTING;
    }
    // Both kinds of event as text in one sequence, which shows their order across the two typed
    // vectors.
    std::vector<std::string> events;
    std::vector<DL_RECORD_STATUS> statuses;
    std::vector<long> received;
    std::function<void(DL_RECORD_STATUS)> onStatus;
    std::function<void(long)> onBytes;
};

// The caller names only SinkType; Interface is deduced from source.
template <class SinkType, class Interface>
platform::ComPtr<SinkType> Advise(Interface* source, const IID& iid) {
    auto sink = platform::MakeComObject<SinkType>();
    DWORD cookie = 0;
    EXPECT_EQ(platform::AdviseSink(source, iid, sink.get(), &cookie), S_OK);
    return sink;
}

}  // namespace records_test
