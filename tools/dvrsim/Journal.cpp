/*
 * Keeps the newest requests of one device in memory. Add returns a sequence number, by which
 * SetStatus later fills in the answer, and both take event numbers from a counter shared by all
 * journals.
 */
#include "Journal.h"

#include <atomic>

#include <strings.h>

namespace dvrsim {

namespace {

std::atomic<std::uint64_t> journalEventOrder{0};

}  // namespace

std::string JournalEntry::Header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return {};
}

std::uint64_t Journal::Add(JournalEntry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entry.sequence = next_++;
    entry.began = ++journalEventOrder;
    if (entry.status != 0) entry.answered = ++journalEventOrder;
    entries_.push_back(std::move(entry));
    if (entries_.size() > kMaxEntries) entries_.pop_front();
    return entries_.back().sequence;
}

void Journal::SetStatus(std::uint64_t sequence, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The search starts at the newest entry. One that was cleared or pushed out by the size limit
    // meanwhile is not found, and the status is then dropped silently.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->sequence == sequence) {
            it->status = status;
            it->answered = ++journalEventOrder;
            return;
        }
    }
}

std::vector<JournalEntry> Journal::Entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

void Journal::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

}  // namespace dvrsim
