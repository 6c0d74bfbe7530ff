#pragma once

#include <memory>
#include <string>
#include <vector>

// The recorded dates a DVR lists per camera, for the schedule editor's
// file-date tree. The questions run on a thread of their own with their own
// device-information object, so the asking thread keeps running its events
// (the editor paints) until the DVR has answered or its requests failed.
namespace fennick {

struct DvrAddress {
    std::string host;
    long port = 80;
    std::string user;
    std::string password;
};

struct CameraDates {
    int camera = 0;        // 0..63
    std::string name;      // the DVR's own camera name
    std::vector<std::string> dates;  // "yyyy-mm-dd", as listed
};

// Made, asked and destroyed on the GUI thread.
class DateTreeFetch {
public:
    DateTreeFetch();
    ~DateTreeFetch();
    DateTreeFetch(const DateTreeFetch&) = delete;
    DateTreeFetch& operator=(const DateTreeFetch&) = delete;

    // The cameras with at least one date, in camera order; empty when the
    // DVR cannot be reached or Abort was called. Runs the thread's events
    // while it waits.
    std::vector<CameraDates> Fetch(const DvrAddress& dvr);
    // From the GUI thread (an event inside Fetch): the requests under way
    // end at once and Fetch returns empty.
    void Abort();

private:
    struct Running;
    std::shared_ptr<Running> running_;
    bool aborted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace fennick
