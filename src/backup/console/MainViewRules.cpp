/*
 * Works out the texts, bar values and verdicts that the views show, leaving the drawing to its
 * callers. ReadStats lifts twelve database columns into a Stats, which StatTexts and Summarize
 * format, both taking their percentage from FinishedShare. StatisticsRefresh::Run alone carries
 * state from call to call: megabytes received so far, and the ticks its rates are measured from.
 * It also writes back to its input, zeroing the received counters it has used. JudgeProductInfo
 * and ParameterRows work from their arguments alone.
 */
#include "backup/console/MainViewRules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "libcms/profiles/CXMLParser.h"
#include "platform/TextTable.h"
#include "tovik/xml/XmlBounds.h"

namespace fennick::views {

namespace {

// A result longer than 63 characters is cut off, not overrun.
std::string Printf(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Whole part toward zero, kept inside int for a bar.
int BarValue(double value) {
    // Written as a negated range test so that NaN, which fails both comparisons, lands here too
    // and gives 0. Too large a value gives the largest int and too small a one 0, while -3.7
    // passes through as -3.
    if (!(value > -2147483647.0 && value < 2147483647.0)) return value > 0 ? 2147483647 : 0;
    return static_cast<int>(value);
}

std::string FillNumber(const std::string& format, double value) {
    std::vector<platform::TextArg> args{value};
    return platform::FormatText(format, args);
}

}  // namespace

void Stats::Add(const Stats& other) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i] += other.files[i];
        sizes[i] += other.sizes[i];
    }
}

double FinishedShare(std::int64_t files, std::int64_t waiting) {
    // The 1e-8 keeps an empty set from dividing 0 by 0, so no files gives 0. With 200 files and 50
    // waiting the result is 75, within rounding.
    return static_cast<double>(files - waiting) / (static_cast<double>(files) + 1e-8) * 100.0;
}

// The columns come in pairs of count and size: with first = 3, files[1] is column 5 and sizes[1]
// column 6. A row too short for all six pairs gives nullopt, not partial figures.
std::optional<Stats> ReadStats(const backup::DbRow& row, std::size_t first) {
    if (row.size() < first + 12) return std::nullopt;
    Stats s;
    for (std::size_t k = 0; k < 6; ++k) {
        s.files[k] = row[first + 2 * k].Int();
        const double size = row[first + 2 * k + 1].Real();
        // Negative sizes fall under this as well; a leftover of -0.00001 would otherwise print as
        // "-0.00".
        s.sizes[k] = size < 0.0001 ? 0.0 : size;
    }
    return s;
}

// Counts take the even slots and sizes the odd ones up to 11; slot 12 is the finished percentage.
std::array<std::string, 13> StatTexts(const Stats& stats) {
    std::array<std::string, 13> texts;
    for (std::size_t k = 0; k < 6; ++k) {
        texts[2 * k] = std::to_string(stats.files[k]);
        texts[2 * k + 1] = Printf("%.2f", stats.sizes[k]);
    }
    texts[12] = Printf("%.2f %%", FinishedShare(stats.total(), stats.waiting()));
    return texts;
}

DvrSummary Summarize(const Stats& sums) {
    DvrSummary d;
    const std::int64_t t = sums.total();
    const std::int64_t w = sums.waiting();
    const double ts = sums.totalSize();
    const double ws = sums.waitingSize();
    const double p = FinishedShare(t, w);
    char text[128];
    std::snprintf(text, sizeof text, "%lld / %lld", static_cast<long long>(t - w), static_cast<long long>(t));
    d.backupFiles = text;
    std::snprintf(text, sizeof text, "%.2f MB / %.2f MB", ts - ws, ts);
    d.backupSize = text;
    std::snprintf(text, sizeof text, "%.2f / %.2f MB", ws, ts);
    d.remain = text;
    d.percent = Printf("%.2f %%", p);
    // Each pair is the full length followed by the filled part. The counts are divided as
    // integers, so 95 files with 20 waiting give 9 and 7.
    d.bars[0] = {BarValue(static_cast<double>(t / 10)), BarValue(static_cast<double>((t - w) / 10))};
    d.bars[1] = {BarValue(ts / 100), BarValue((ts - ws) / 100)};
    d.bars[2] = {BarValue(ts / 100), BarValue(ws / 100)};
    d.bars[3] = {100, BarValue(p)};
    d.completed = p;
    // At 100 or more, remaining keeps its default.
    if (p < 100) d.remaining = 100 - p;
    return d;
}

// Lists cameras numbered from 1: "1011" with a count of "3" gives "1,3", the fourth flag being
// past the count. An empty count means up to 64, while one that is not a number reads as 0 and
// gives an empty list.
std::string BackupCameraList(const std::string& backupCam, const std::string& cameras) {
    int n = 64;
    if (!cameras.empty()) n = std::atoi(cameras.c_str());
    std::string list;
    for (int c = 0; c < n && static_cast<std::size_t>(c) < backupCam.size(); ++c) {
        if (backupCam[static_cast<std::size_t>(c)] != '1') continue;
        if (!list.empty()) list += ",";
        list += std::to_string(c + 1);
    }
    return list;
}

std::vector<ParameterRow> ParameterRows(const std::function<std::string(const std::string&)>& get,
                                        const ParameterLabels& labels,
                                        const std::function<std::optional<std::string>(const std::string&)>& dateTime) {
    // Index 0 is the header row; a label whose value is missing is written
    // over by the next label in the same row.
    std::vector<ParameterRow> rows(1);
    // Grows the table on demand. The reference is good only until the next call that grows it, so
    // it is used at once and not kept.
    auto at = [&](std::size_t r) -> ParameterRow& {
        if (rows.size() <= r) rows.resize(r + 1);
        return rows[r];
    };
    std::size_t r = 1;
    at(r) = {labels.startTime, std::nullopt};
    if (const std::string start = get("startDateTime"); !start.empty()) {
        // A start time that dateTime cannot convert is shown as stored.
        at(r).value = dateTime(start).value_or(start);
        r = 2;
    }
    // Without a start time r is still 1, so this label replaces the start time's and the later
    // rows move up by one.
    at(r) = {labels.targetDirectory, std::nullopt};
    if (const std::string dir = get("dir"); !dir.empty()) {
        at(r).value = dir;
        ++r;
    }
    at(r) = {labels.limitBandwidth, std::nullopt};
    if (const std::string bandwidth = get("bandwidth"); !bandwidth.empty()) {
        // The unit text this row would take after the number is not in the
        // window's texts, so the number stands alone.
        at(r).value = bandwidth != "0" ? bandwidth : labels.noLimit;
        ++r;
    }
    at(r) = {labels.backupCamera, BackupCameraList(get("backupcam"), get("cameras"))};
    at(r + 1) = {labels.backupSchedule, std::nullopt};
    if (const std::string enable = get("EnableBackup"); !enable.empty()) {
        at(r + 1).value = enable == "1" ? labels.enable : labels.disable;
    } else {
        // Removes the schedule label just written. With every setting missing, what is left is the
        // header and the camera row.
        rows.resize(r + 1);
    }
    return rows;
}

// --- the one-second refresh ---------------------------------------------------

std::string CompletionText(bool open, const std::optional<std::array<double, 5>>& totals) {
    // A closed database gives an empty text, and an open one without totals a fixed zero. Element
    // 1 is the file count and element 3 the part still to do: 200 and 50 give "75.00 %".
    if (!open) return {};
    if (!totals) return "0.00%";
    const double files = (*totals)[1];
    const double done = files - (*totals)[3];
    double completion = done / (files + 1e-8) * 100.0;
    // A share above 100 can only come from inconsistent totals, such as a negative remainder, and
    // is shown as 0.
    if (completion > 100) completion = 0;
    return Printf("%.2f %%", completion);
}

RefreshResult StatisticsRefresh::Run(bool running, std::vector<DvrView>& dvrs, int maxTaskInfo,
                                     const std::function<std::uint32_t()>& now, const RefreshTexts& texts) {
    RefreshResult out;
    out.running = running;
    const int count = static_cast<int>(std::min<std::size_t>(dvrs.size(), 64));
    std::vector<std::string> completion(static_cast<std::size_t>(count));
    std::vector<double> remainMB(static_cast<std::size_t>(count), 0.0);
    out.taskRows.resize(static_cast<std::size_t>(count));
    out.downloadNames.resize(static_cast<std::size_t>(count));
    out.downloadMB.resize(static_cast<std::size_t>(count));
    // Rows from maxTaskInfo on get no number, name or completion here, though the loops below
    // still give them a state.
    for (int i = 0; i < count && i < maxTaskInfo; ++i) {
        const auto k = static_cast<std::size_t>(i);
        DvrView& d = dvrs[k];
        out.taskRows[k][0] = std::to_string(i + 1);
        out.taskRows[k][1] = d.name;
        out.downloadNames[k] = d.name;
        completion[k] = CompletionText(d.open, d.totals);
        if (d.open && d.totals) remainMB[k] = (*d.totals)[4];
    }
    // When stopped, the result is returned before any counter or tick is touched, so the
    // accumulated megabytes survive a stop.
    if (!running) {
        for (int i = 0; i < count; ++i) {
            auto& row = out.taskRows[static_cast<std::size_t>(i)];
            row[2] = texts.stop;
            for (int c = 3; c <= 6; ++c) row[static_cast<std::size_t>(c)] = std::string();
            row[7] = completion[static_cast<std::size_t>(i)];
        }
        return out;
    }
    out.rows = count + 1;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        DvrView& d = dvrs[k];
        auto& row = out.taskRows[k];
        if (d.task) {
            TaskView& s = *d.task;
            row[2] = texts.transfering;
            if (!s.fileName.empty()) {
                char text[512];
                std::snprintf(text, sizeof text, "[CAM%03d] \\%s\\%s", s.camera + 1, s.videoDate.c_str(),
                              s.fileName.c_str());
                row[3] = text;
            } else {
                row[3] = std::string();
            }
            row[4] = s.percent > 100 ? std::string("0.00 %") : Printf("%.2f %%", s.percent);
            double speed = s.speed ? *s.speed : 0.0;
            if (speed > 100000) {
                // A speed this high is discarded, and zeroed at its source so that the next
                // refresh does not read it again.
                speed = 0;
                if (s.speed) *s.speed = 0;
            }
            // What the slot received since the last count is taken once:
            // the slot starts counting again from 0.
            const double received = s.receivedMB ? *s.receivedMB : 0.0;
            sum += received;
            dvrMB_[k] += received;
            if (received > 0) {
                const std::uint32_t t = now();
                // Unsigned subtraction gives the right span even when the tick counter wraps past
                // zero. The factor below turns megabytes per millisecond into KB/s: 2 MB in 1000
                // ms is 2000.
                const std::uint32_t span = t - lastRefreshTick_;
                double rate = span ? received * 1000000.0 / span : 99999.0;
                if (rate > 99999) rate = 99999.00;
                // A trickle is raised to 0.01 so that it does not read as no traffic.
                if (rate > 0 && rate < 0.0099) rate = 0.01;
                row[5] = Printf("%8.2f", rate);
                rateCellTick_ = t;
                if (s.receivedMB) *s.receivedMB = 0;
            } else {
                if (rateCellTick_ == 0) {
                    rateCellTick_ = now();
                    if (s.receivedMB) *s.receivedMB = 0;
                }
                const std::uint32_t t = now();
                // The zero is written only after more than 2000 ms without data; until then row[5]
                // is left unassigned, so one quiet refresh does not put a zero there.
                if (static_cast<std::uint32_t>(t - rateCellTick_) > 2000) {
                    row[5] = Printf("%8.2f", 0.0);
                    rateCellTick_ = t;
                    if (s.receivedMB) *s.receivedMB = 0;
                }
            }
            if (speed > 0) {
                // 100 MB left at a speed of 30 is 3333 seconds, shown as "00:55:33". Hours are not
                // wrapped at 24.
                const auto seconds = static_cast<long long>(remainMB[k] * 1000.0 / (speed + 1e-11));
                char text[64];
                std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                              seconds % 60);
                row[6] = text;
            } else {
                row[6] = std::string();
            }
            row[7] = completion[k];
            row[8] = s.listing ? texts.updating : std::string("X");
        } else {
            std::string state;
            // The first condition that holds wins, so a disabled DVR shows stop even when it is
            // also disconnected or suspended.
            if (!d.enabled) {
                state = texts.stop;
            } else if (!d.connected) {
                state = texts.disconnect;
            } else if (d.suspended) {
                // The finished test below compares printed text, so its "100.00 %" must keep the
                // exact format of CompletionText, space included.
                state = texts.suspend;
            } else if (d.onceOnly && completion[k] == "100.00 %") {
                state = texts.finished;
            } else {
                state = texts.wait;
            }
            row[2] = state;
            for (int c = 3; c <= 6; ++c) row[static_cast<std::size_t>(c)] = std::string();
            row[7] = completion[k];
            row[8] = std::string("X");
        }
        out.downloadMB[k] = Printf("%.2f", dvrMB_[k]);
    }
    // The first running pass has no earlier tick to measure from; it sets one and returns without
    // total or overall rate.
    if (lastRefreshTick_ == 0) {
        lastRefreshTick_ = now();
        return out;
    }
    totalMB_ += sum;
    // When nothing arrived, the rate text, graph point and speed label stay unset.
    if (sum > 0) {
        const std::uint32_t span = now() - lastRefreshTick_;
        const double rate = span ? sum * 1000000.0 / span : 0.0;
        out.statusRate = Printf("DL: %.2f KB/s.", rate);
        out.graphPoint = BarValue(rate);
        out.speedLabel = FillNumber(texts.speedLabel, rate);
    }
    out.totalLabel = FillNumber(texts.totalLabel, totalMB_);
    // Moved on only at the end, because the per-DVR rates and the overall rate are both measured
    // from the previous refresh.
    lastRefreshTick_ = now();
    return out;
}

// Clears the megabytes but not the ticks, so the next rate is still measured from the last
// refresh.
std::string StatisticsRefresh::Reset(const RefreshTexts& texts) {
    dvrMB_.fill(0);
    totalMB_ = 0;
    return FillNumber(texts.totalLabel, 0.0);
}

// --- the product check ----------------------------------------------------------

ProductVerdict JudgeProductInfo(int sendResult, int status, const std::string& body, int configuredCameras) {
    // Tests run from the outside in: the send result, then the HTTP status, then the body, which
    // is parsed only after a 200.
    if (sendResult == 1) return {2, 2, false};
    if (sendResult != 0) return {7, 2, false};
    if (status == 401) return {5, 2, false};
    if (status == 404 || status == 0) return {2, 2, false};
    if (status != 200) return {6, 2, false};
    std::string version;
    std::string channel;
    {
        // A reply nested or sized past what a product page is stays unread.
        CXMLParser parser(0, tovik::XmlWithinBounds(body) ? body : std::string());
        if (!parser.error()) {
            version = CXMLParser::FindChild(parser.Root(), "qaxil").attribute("version").value();
            channel = CXMLParser::FindChild(parser.Root(), "dvr").attribute("channel").value();
        }
    }
    // The version compares as printed text: "10.00" sorts after "1.21".
    const std::string printed = Printf("%1.2f", version.empty() ? 0.0 : std::atof(version.c_str()));
    if (printed < "1.21") return {1, 1, false};
    // Compared as text: "16" against 8 configured cameras is a mismatch, and so is "08". With 0
    // cameras configured any channel value passes.
    if (channel != std::to_string(configuredCameras)) {
        if (configuredCameras != 0) return {1, 1, true};
        return {0, 0, false};
    }
    return {0, 0, false};
}

}  // namespace fennick::views
