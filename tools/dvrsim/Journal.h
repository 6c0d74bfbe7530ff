#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace dvrsim {

// One request as the simulated device saw it. Credentials never enter it:
// the Authorization header keeps only its scheme word.
struct JournalEntry {
    std::uint64_t sequence = 0;
    std::string method;
    std::string path;
    std::string query;  // the target after "?"
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t bodySize = 0;
    int status = 0;      // the status answered; 0 while the reply is being made
    int connection = 0;  // the client's port: equal for requests on one connection
    // Places in one order shared by every device of the process, when the
    // request came in and when it was answered (0 while it is not): shows
    // whether a client asked several devices at once or one after another.
    std::uint64_t began = 0;
    std::uint64_t answered = 0;

    std::string Header(const std::string& name) const;
};

// The device's request journal, bounded so a long-running simulator does not
// grow without end.
class Journal {
public:
    static constexpr std::size_t kMaxEntries = 20000;

    std::uint64_t Add(JournalEntry entry);
    void SetStatus(std::uint64_t sequence, int status);
    std::vector<JournalEntry> Entries() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<JournalEntry> entries_;
    std::uint64_t next_ = 1;
};

}  // namespace dvrsim
