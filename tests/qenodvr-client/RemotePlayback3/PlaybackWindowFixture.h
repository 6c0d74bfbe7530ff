/*
 * Builds a fresh window for each test with its clock, stream, version query and current date
 * replaced, so that results do not depend on a network or the real time. A test drives the window
 * from outside by firing stream states and moving the clock, then checks the calls the stream
 * recorded or what the view and the hour tree show. Connected is the usual first step for tests
 * that need the time map.
 */
#pragma once

// The playback window on the offscreen platform, driven by a stand-in
// stream and a manual clock, with two DVRs and a time map on 9 March 2024.

#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"

#include "../libqenodvr/DialogScript.h"
#include "qenodvr-client/RemotePlayback3/TFCalendar.h"
#include "support/FakePlaybackStream.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using testing_support::FakePlaybackStream;

namespace playback_test {

inline DATE Day(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return *platform::PartsToDate({y, m, d, h, mi, s, 0}); }

// std::to_string writes six decimals, so noon on 9 March 2024 reads "45360.500000", and moments
// less than about 0.09 s apart can give the same text.
inline std::string SeekTo(DATE at, int dst) { return "Seek " + std::to_string(at) + " " + std::to_string(dst); }

class PlaybackWindow : public ::testing::Test {
protected:
    void SetUp() override {
        stream = platform::MakeComObject<FakePlaybackStream>();
        stream->state = RMPB_STATE_INIT;
        stream->dates = {Day(2024, 3, 8), Day(2024, 3, 9)};
        stream->permission = std::vector<long>(16, 1);
        // Channel 7 is the one camera without permission.
        stream->permission[7] = 0;
        const std::string empty(60, '0');
        std::string recorded = empty;
        recorded[5] = '1';
        recorded[6] = '2';
        // The hour table is keyed by the whole day number, so the time of day must be cut off.
        const long day = long(Day(2024, 3, 9));
        for (long camera = 0; camera < 16; ++camera) {
            // Hour 14 is listed but has no recorded minute, unlike 13 and 15, which have minutes 5
            // and 6.
            stream->hours[{camera, day}] = {{13, DST_TYPE_UNKNOWN, recorded}, {14, DST_TYPE_IN, empty},
                                            {15, DST_TYPE_IN, recorded}};
        }

        PlaybackWindowServices services;
        services.clock = &clock;
        services.makeStream = [this](IRemotePlaybackStream** s) {
            *s = stream.get();
            (*s)->AddRef();
            // The window receives a reference of its own to release, while the fixture keeps
            // another to drive the stream and read its calls.
            return S_OK;
        };
        services.queryVersion = [this](const DVR_CONNECT_INFO& dvr, CRemoteLinkW&, const std::atomic<bool>&,
                                       int& version) {
            queriedHost = dvr.host;
            // The host is stored before the atomic count rises, so a test that has seen the new
            // count can read queriedHost even if the query ran on another thread.
            ++queries;
            version = dvrVersion;
            return versionKnown.load();
        };
        services.today = [] { return playback::Today{2024, 3, 9}; };
        window = std::make_unique<Thxrplaybackcm>(nullptr, services);
        window->resize(1280, 900);
        ASSERT_TRUE(window->AddServer(0, "Lobby", "127.0.0.1", 8080, "admin", "pw"));
        ASSERT_TRUE(window->AddServer(1, "Yard", "127.0.0.2", 8081, "admin", "pw"));
    }

    // The window must go first: members are destroyed in reverse order, so the strings and
    // counters its services write to would otherwise die before it.
    void TearDown() override { window.reset(); }

    // The DVR connects and its time map is there; the calendar shows the
    // 9th as an opener's request would have set it.
    void Connected() {
        window->FCalendar1->SetDate(24, 3, 9);
        stream->SetState(RMPB_STATE_CONNECTING);
        stream->SetState(RMPB_STATE_PAUSE);
        stream->FireStatusUpdate();
    }

    void Advance(long long ms) {
        clock.Advance(std::chrono::milliseconds(ms));
        // Events posted while the clock moved are delivered here, so their effects are visible
        // when the call returns.
        QCoreApplication::sendPostedEvents();
    }

    std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& c : stream->calls) {
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }

    long Windows() {
        long n = 0;
        window->CMultiChannelPlaybackView1->GetSplitWindows(&n);
        return n;
    }

    long Shown(long position) {
        // The start value -1 tells a call that wrote nothing from camera 0.
        long ch = -1;
        window->CMultiChannelPlaybackView1->get_PosCH(position, &ch);
        return ch;
    }

    std::vector<std::string> HourNodes() {
        std::vector<std::string> out;
        for (int i = 0; i < window->TREEVIEW_Show->topLevelItemCount(); ++i) {
            out.push_back(window->TREEVIEW_Show->topLevelItem(i)->text(0).toStdString());
        }
        return out;
    }

    platform::ManualClock clock;
    platform::ComPtr<FakePlaybackStream> stream;
    std::unique_ptr<Thxrplaybackcm> window;
    dialog_test::DialogScript dialogs;
    std::atomic<int> queries{0};
    std::string queriedHost;
    int dvrVersion = 731;
    std::atomic<bool> versionKnown{true};
};

}  // namespace playback_test
