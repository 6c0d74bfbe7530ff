#pragma once

// The record-list object (ProgID "Tovik.QueryRecordList"): the recorded
// files of one camera in a stretch of a day, and the days each camera has
// recordings on.
//
// Threads: the container's thread (the creating one) calls the members and
// receives OnStatus from the object's hidden window. A list query and a day
// list query each run on a worker thread of their own, which posts its
// outcome (with the list or the map it read) to the window; the list and the
// map are only touched on the container's thread. A second query of the same
// kind aborts the first and joins it (its outcome is dropped); the release
// aborts running queries before it joins them, so it never waits for a
// device.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/module/TovikObject.h"
#include "tovik/records/FileList.h"
#include "tovik/typelib/RecordTypes.h"

class CRemoteLinkW;

class QueryRecordList final
    : public tovik::TovikObject<QueryRecordList, IQueryRecordList, platform::ConnectionPointContainerImpl> {
public:
    static constexpr UINT kQueryMessage = 0x8001;  // wParam: the result code, lParam: the query's number

    QueryRecordList();
    ~QueryRecordList() override;

    // IQueryRecordList
    HRESULT ConnectTo(const std::string& Ip, long Port, const std::string& UserName,
                      const std::string& Password) override;
    HRESULT QueryList(long CamNo, const std::string& YYMMDD, long fromHour, long fromMinute, long fromSecond,
                      long toHour, long toMinute, long toSecond) override;
    HRESULT get_RecordList(std::vector<std::string>* pFileName, std::vector<long>* pFileSize,
                           std::vector<std::string>* pStartTime, std::vector<long>* pPlayTime) override;
    HRESULT QueryDateList(int Year, int Month, int Day) override;
    HRESULT get_QueryDateListByCamera(long Camera, std::vector<DATE>* pvar) override;

private:
    // One kind of query: its worker, the link the worker uses (aborted from
    // here), and the number of the query whose outcome counts.
    struct Worker {
        std::thread thread;
        std::shared_ptr<CRemoteLinkW> link;
        std::uint64_t number = 0;
    };
    struct Outcome;

    void Cancel(Worker& worker);
    LRESULT OnMessage(platform::Message& msg);
    void Fire(QUERY_LIST_STATUS status);

    DVR_CONNECT_INFO connection_;
    std::vector<tovik::RecordFile> files_;
    TIMEMAP_LIST dayList_;
    DVR_PRODUCT_INFO product_;
    Worker list_;
    Worker days_;
    std::uint64_t queries_ = 0;
    std::unique_ptr<platform::HiddenWindow> window_;
    platform::ConnectionPoint* events_;
};
