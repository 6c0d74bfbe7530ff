/*
 * Tests the camera tours of the split windows, first the rules that work on the group tables
 * alone, then the dialogs that edit those tables. The dialog tests share a fixture with two
 * devices, the groups and a script that plays the user's part in dialogs opened by a click. Script
 * steps must be queued before the click that needs them. Groups and cameras count from 0 in the
 * data but from 1 on screen, so groups[4] shows as window 5.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

#include "DialogScript.h"
#include "RecordingStream.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "qenodvr-client/libqenodvr/SequencerGroups.h"
#include "qenodvr-client/libqenodvr/TFORM_SequencerOrderSet.h"
#include "qenodvr-client/libqenodvr/TFORM_SequencerSetup.h"
#include "qenodvr-client/libqenodvr/TFORM_SequncerGroupConfig.h"

namespace seq = qenodvr::sequencer;
using dialog_test::DialogScript;
using device_test::RecordingStream;

namespace {

// `camera` counts from 0 and `dwell` is in seconds.
SEQUENCER_EVENT Entry(const std::string& host, int camera, int dwell) { return {host, camera, dwell}; }

// An empty host marks a free position. Leaving those out lets a test compare order without caring
// about gaps; tests about packing look at the positions directly.
std::vector<SEQUENCER_EVENT> Used(const SEQUENCER_GROUP& group) {
    std::vector<SEQUENCER_EVENT> out;
    for (const SEQUENCER_EVENT& e : group) {
        if (!e.DVR.empty()) out.push_back(e);
    }
    return out;
}

// Devices as the dialogs see them: a host, camera aliases and a live stream
// that tells the camera count.
class Fleet {
public:
    // The returned pointer stays valid while more devices are added, because the vector moves only
    // the owning pointers. The Fleet has to outlive any dialog given its list.
    CDvrDevice* Add(const std::string& host, int cameras) {
        DEVICEINFO info;
        info.name = host;
        info.host = host;
        for (int c = 0; c < cameras; ++c) info.cameras.push_back({host + " cam " + std::to_string(c + 1), 0});
        auto device = std::make_unique<CDvrDevice>(info);
        auto stream = platform::MakeComObject<RecordingStream>();
        // The stream must agree with the alias list, as the camera count comes from it.
        stream->cameraCount = cameras;
        device->stream = stream;
        devices_.push_back(std::move(device));
        return devices_.back().get();
    }
    // Pointers without ownership, in the order of adding. That order is also the one the DVR list
    // and rebuilt groups follow.
    std::vector<CDvrDevice*> List() const {
        std::vector<CDvrDevice*> out;
        for (const auto& d : devices_) out.push_back(d.get());
        return out;
    }

private:
    std::vector<std::unique_ptr<CDvrDevice>> devices_;
};

class SequencerDialogs : public ::testing::Test {
protected:
    SequencerDialogs() {
        fleet.Add("10.0.0.1", 4);
        fleet.Add("10.0.0.2", 4);
    }

    // The group dialog shown, as the setup dialog runs it.
    std::unique_ptr<TFORM_SequncerGroupConfig> OpenGroup(int group) {
        // The dialog edits the fixture's own `groups` through the pointer. It is shown without a
        // modal loop, so the test can click its cells directly.
        auto dialog = std::make_unique<TFORM_SequncerGroupConfig>(nullptr, fleet.List(), group, &groups);
        dialog->show();
        return dialog;
    }
    // Cell takes the column first. The result is tick, duration and window number; column 0, the
    // camera alias, is left out.
    static std::vector<std::string> Row(const TFORM_SequncerGroupConfig& d, int row) {
        return {d.Cell(1, row), d.Cell(2, row), d.Cell(3, row)};
    }

    Fleet fleet;
    // The braces matter: they start all positions with an empty host, which means free.
    seq::Groups groups{};
    DialogScript script;
};

}  // namespace

// Numbers below 15 become 15 and those above 86400 become 86400, while text that is no plain
// number gives 15. Accepted text comes back as typed, so "00000020" keeps its zeros.
TEST(SequencerGroups, DwellInputIsCheckedInItsOrder) {
    struct Case {
        const char* typed;
        const char* result;
    } cases[] = {{"7", "15"},          {"100000", "86400"}, {"12a", "15"},       {"600", "600"},
                 {"", "15"},           {"15", "15"},        {"86400", "86400"},  {"86401", "86400"},
                 {"123456789", "86400"}, {"-5", "15"},      {"00000020", "00000020"}};
    for (const Case& c : cases) {
        EXPECT_EQ(seq::CheckDwellInput(c.typed), c.result) << c.typed;
    }
}

TEST(SequencerGroups, CleanUpDropsUnknownHostsAndPacksInOrder) {
    seq::Groups g{};
    g[0][0] = Entry("gone", 0, 15);
    g[0][1] = Entry("a", 1, 20);
    g[0][2] = Entry("gone", 2, 15);
    g[0][3] = Entry("a", 3, 30);
    // An entry far from the start shows that packing applies to each group and not just the first:
    // position 10 moves to 0.
    g[5][10] = Entry("b", 0, 40);
    seq::CleanUpGroups(g, {"a", "b"});
    EXPECT_EQ(Used(g[0]), (std::vector<SEQUENCER_EVENT>{Entry("a", 1, 20), Entry("a", 3, 30)}));
    EXPECT_EQ(g[0][1], Entry("a", 3, 30)) << "packed from the first position";
    EXPECT_EQ(g[5][0], Entry("b", 0, 40));
}

// The table is indexed by device and then camera, so dwell[1][1] is camera 1 of "b". Applying it
// rebuilds the group in that order, which puts both entries of "a" ahead of "b" although "b" came
// first before.
TEST(SequencerGroups, ADwellTableMakesAGroupByDeviceThenCameraAndTakesItsCamerasFromOthers) {
    const std::vector<seq::DeviceCameras> devices = {{"a", 4}, {"b", 2}, {"empty", 0}};
    seq::Groups g{};
    g[0] = {Entry("b", 1, 15), Entry("a", 2, 15), Entry("empty", 0, 15)};
    g[3] = {Entry("x", 0, 15), Entry("a", 3, 99), Entry("b", 0, 50)};
    seq::DwellTable dwell = seq::DwellFromGroup(g[0], devices);
    EXPECT_EQ(dwell[1][1], 15);
    EXPECT_EQ(dwell[0][2], 15);
    dwell[0][3] = 60;  // taken from group 3
    seq::ApplyDwellTable(g, 0, devices, dwell);
    EXPECT_EQ(Used(g[0]), (std::vector<SEQUENCER_EVENT>{Entry("a", 2, 15), Entry("a", 3, 60), Entry("b", 1, 15)}))
        << "the DVR without cameras loses its entry";
    // Camera 3 of "a" has moved to group 0 with its new 60 seconds. "x" stays although it is not
    // in the device list: applying a table takes cameras from other groups but does not clean up
    // their unknown hosts.
    EXPECT_EQ(Used(g[3]), (std::vector<SEQUENCER_EVENT>{Entry("x", 0, 15), Entry("b", 0, 50)}));
}

TEST(SequencerGroups, ToursRunOnlyEntriesOfConfiguredDvrsAndCamerasInRange) {
    seq::Groups g{};
    // Only the first entry can run: "nobody" is not a configured host, and cameras 64 and -1 are
    // out of range.
    g[0] = {Entry("10.0.0.2", 0, 15), Entry("nobody", 1, 15), Entry("10.0.0.1", 64, 15), Entry("10.0.0.1", -1, 15)};
    g[1] = {Entry("10.0.0.1", 5, 20)};
    g[4] = {Entry("10.0.0.1", 6, 30)};
    // The repeated host checks that the first match wins, giving device 1 and not 2.
    const std::vector<std::string> hosts = {"10.0.0.1", "10.0.0.2", "10.0.0.2"};
    // A step reads group, device, camera, dwell: {1, 0, 5, 20} is group 1, first host, camera 5,
    // 20 seconds. Group 4 is missing because only the first four groups were asked for.
    EXPECT_EQ(seq::TourSteps(g, 4, hosts), (std::vector<seq::TourStep>{{0, 1, 0, 15}, {1, 0, 5, 20}}));
    EXPECT_TRUE(seq::HasEntries(g, 1)) << "entries of other DVRs count";
    seq::Groups others{};
    others[2][0] = Entry("nobody", 0, 15);
    // The second argument is the number of groups to look at, so an entry in group 2 is found with
    // 4 but not with 1.
    EXPECT_FALSE(seq::HasEntries(others, 1));
    EXPECT_TRUE(seq::HasEntries(others, 4));
    EXPECT_TRUE(seq::TourSteps(others, 4, hosts).empty());
}

TEST_F(SequencerDialogs, TickingGivesFifteenSecondsAndDurationsAreChecked) {
    auto d = OpenGroup(2);
    EXPECT_EQ(d->StringGrid1->rowCount(), 4);
    EXPECT_EQ(d->Cell(0, 0), "10.0.0.1 cam 1");
    // A click in column 1 toggles the tick, and one in column 2 asks for the duration.
    d->StringGrid1SelectCell(1, 0);
    EXPECT_EQ(Row(*d, 0), (std::vector<std::string>{"Y", "15", "3"}));

    for (const auto& [typed, result] : std::vector<std::pair<std::string, std::string>>{
             {"7", "15"}, {"100000", "86400"}, {"12a", "15"}, {"600", "600"}}) {
        // The text is copied into the step, which runs later, inside the click below.
        script.Then([typed = typed](QDialog& dialog) {
            // Casting to a reference throws if some other dialog has opened, so a wrong box cannot
            // pass unnoticed.
            auto& input = dynamic_cast<QInputDialog&>(dialog);
            EXPECT_EQ(input.labelText(), "Please Input Duration Time.");
            EXPECT_EQ(input.windowTitle(), "Velmora");
            input.setTextValue(QString::fromStdString(typed));
            return int(QDialog::Accepted);
        });
        d->StringGrid1SelectCell(2, 0);
        EXPECT_EQ(d->Cell(2, 0), result) << typed;
    }
    // A cancelled box keeps the value; an empty cell asks nothing.
    script.ThenAnswer(QDialog::Rejected);
    d->StringGrid1SelectCell(2, 0);
    EXPECT_EQ(d->Cell(2, 0), "600");
    // Row 1 is not ticked and has no duration, so no box may open; one without a queued step would
    // show up in `unexpected`.
    d->StringGrid1SelectCell(2, 1);
    EXPECT_TRUE(script.unexpected.empty());
    // Ticking again takes the camera out.
    d->StringGrid1SelectCell(1, 0);
    EXPECT_EQ(Row(*d, 0), (std::vector<std::string>{"", "", ""}));
}

TEST_F(SequencerDialogs, ReplacingTakesTheCameraFromTheOtherWindowsTour) {
    // Row 2 is camera 2 of the first DVR. It is in group 1, so the row shows 40 seconds and window
    // 2 without a tick.
    groups[1] = {Entry("10.0.0.1", 2, 40), Entry("10.0.0.2", 0, 15)};
    auto d = OpenGroup(0);
    EXPECT_EQ(Row(*d, 2), (std::vector<std::string>{"", "40", "2"}));

    script.Then([](QDialog& box) {
        EXPECT_EQ(box.windowTitle(), "Replace");
        EXPECT_EQ(dynamic_cast<QMessageBox&>(box).text(),
                  "Repeat setting will replace the setting of the same camera in the other partition.");
        return int(QMessageBox::Cancel);
    });
    d->StringGrid1SelectCell(1, 2);
    EXPECT_EQ(Row(*d, 2), (std::vector<std::string>{"", "40", "2"})) << "Cancel changes nothing";

    script.ThenAnswer(QMessageBox::Ok);
    d->StringGrid1SelectCell(1, 2);
    // The camera arrives with the default 15 seconds, not the 40 it had in the other window.
    EXPECT_EQ(Row(*d, 2), (std::vector<std::string>{"Y", "15", "1"}));
    d->BitBtn1Click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Used(groups[0]), (std::vector<SEQUENCER_EVENT>{Entry("10.0.0.1", 2, 15)}));
    // Only the replaced camera leaves group 1; its other entry stays.
    EXPECT_EQ(Used(groups[1]), (std::vector<SEQUENCER_EVENT>{Entry("10.0.0.2", 0, 15)}));
}

TEST_F(SequencerDialogs, NextUntouchedKeepsTheGroupAndItsOrderButDropsUnknownDvrs) {
    groups[0] = {Entry("10.0.0.2", 3, 20), Entry("old", 0, 15), Entry("10.0.0.1", 1, 30)};
    auto d = OpenGroup(0);
    // Showing another DVR does not count as a change, so the saved order must survive the click
    // that follows.
    d->COMBOBOX_DvrList->setCurrentIndex(1);
    d->BitBtn1Click();
    EXPECT_FALSE(d->Changed());
    EXPECT_EQ(Used(groups[0]), (std::vector<SEQUENCER_EVENT>{Entry("10.0.0.2", 3, 20), Entry("10.0.0.1", 1, 30)}));

    // After a change the order is by DVR, then camera.
    auto again = OpenGroup(0);
    again->StringGrid1SelectCell(1, 0);
    again->BitBtn1Click();
    EXPECT_EQ(Used(groups[0]), (std::vector<SEQUENCER_EVENT>{Entry("10.0.0.1", 0, 15), Entry("10.0.0.1", 1, 30),
                                                              Entry("10.0.0.2", 3, 20)}));
}

TEST_F(SequencerDialogs, TheSplitColumnFollowsTheDvrShown) {
    // Camera 3 of each DVR, in different windows' tours.
    groups[4] = {Entry("10.0.0.1", 2, 15)};
    groups[9] = {Entry("10.0.0.2", 2, 25)};
    auto d = OpenGroup(0);
    EXPECT_EQ(d->Cell(3, 2), "5");
    d->StringGrid1SelectCell(1, 1);
    d->COMBOBOX_DvrList->setCurrentIndex(1);
    // The same row now stands for camera 2 of the other DVR, which is in group 9 and so shows
    // window 10.
    EXPECT_EQ(Row(*d, 2), (std::vector<std::string>{"", "25", "10"}));
    EXPECT_EQ(Row(*d, 1), (std::vector<std::string>{"", "", ""})) << "the tick belongs to the other DVR";
    d->COMBOBOX_DvrList->setCurrentIndex(0);
    EXPECT_EQ(Row(*d, 1), (std::vector<std::string>{"Y", "15", "1"})) << "kept while another DVR was shown";
    EXPECT_EQ(d->Cell(3, 2), "5");
}

TEST_F(SequencerDialogs, ATourTakesAtMostSixtyFourCameras) {
    Fleet big;
    big.Add("10.0.0.9", 64);
    big.Add("10.0.0.8", 2);
    // Fills the group completely, so one more camera has to be refused.
    for (int c = 0; c < 64; ++c) groups[0][static_cast<std::size_t>(c)] = Entry("10.0.0.9", c, 15);
    TFORM_SequncerGroupConfig d(nullptr, big.List(), 0, &groups);
    d.show();
    d.COMBOBOX_DvrList->setCurrentIndex(1);
    d.StringGrid1SelectCell(1, 0);
    EXPECT_EQ(d.Cell(1, 0), "");
    ASSERT_EQ(script.boxes.size(), 1u);
    EXPECT_EQ(script.boxes[0], "Velmora: A window's tour holds at most 64 cameras.");
    // Making room first lets it in.
    d.COMBOBOX_DvrList->setCurrentIndex(0);
    // Camera index 63 is already ticked, so this click takes it out and leaves 63 entries. The
    // camera refused before then fits.
    d.StringGrid1SelectCell(1, 63);
    d.COMBOBOX_DvrList->setCurrentIndex(1);
    d.StringGrid1SelectCell(1, 0);
    EXPECT_EQ(d.Cell(1, 0), "Y");
}

TEST_F(SequencerDialogs, ADvrWithoutCamerasLosesItsEntriesAfterAChange) {
    Fleet f;
    f.Add("10.0.0.1", 4);
    f.Add("silent", 0);
    groups[0] = {Entry("silent", 1, 15), Entry("10.0.0.1", 0, 15)};
    TFORM_SequncerGroupConfig d(nullptr, f.List(), 0, &groups);
    d.show();
    d.COMBOBOX_DvrList->setCurrentIndex(1);
    EXPECT_EQ(d.StringGrid1->rowCount(), 0);
    d.COMBOBOX_DvrList->setCurrentIndex(0);
    // The change makes the group be rebuilt from the camera tables, where "silent" has no camera
    // to hold its entry.
    d.StringGrid1SelectCell(1, 3);
    d.BitBtn1Click();
    EXPECT_EQ(Used(groups[0]), (std::vector<SEQUENCER_EVENT>{Entry("10.0.0.1", 0, 15), Entry("10.0.0.1", 3, 15)}));
}

TEST_F(SequencerDialogs, WithoutDevicesOnlyTheHeaderShows) {
    groups[0] = {Entry("10.0.0.1", 0, 15)};
    TFORM_SequncerGroupConfig d(nullptr, {}, 0, &groups);
    d.show();
    EXPECT_EQ(d.StringGrid1->rowCount(), 0);
    EXPECT_EQ(d.COMBOBOX_DvrList->count(), 0);
    // There is no row 0 here, so the click must do nothing. OK must then not clean up against an
    // empty host list, which would drop the entry.
    d.StringGrid1SelectCell(1, 0);
    d.BitBtn1Click();
    EXPECT_EQ(Used(groups[0]).size(), 1u) << "nothing to clean up against, nothing changed";
}

TEST_F(SequencerDialogs, UpAndDownStopAtTheEnds) {
    SEQUENCER_GROUP g = {Entry("a", 0, 15), Entry("a", 1, 15), Entry("a", 2, 15)};
    TFORM_SequencerOrderSet d(nullptr, &g);
    d.show();
    ASSERT_EQ(d.LISTVIEW_OrderView->rowCount(), 3);
    EXPECT_EQ(d.SelectedRow(), 0);
    EXPECT_EQ(d.LISTVIEW_OrderView->item(0, 2)->text(), "1") << "cameras from 1";
    d.BITBTN_OrderUpClick();
    EXPECT_EQ(g[0], Entry("a", 0, 15));
    // Selection follows the moved entry: two clicks take camera 0 from row 0 to row 2, and the
    // other two move up.
    d.BITBTN_OrderDownClick();
    d.BITBTN_OrderDownClick();
    EXPECT_EQ(d.SelectedRow(), 2);
    EXPECT_EQ(Used(g), (std::vector<SEQUENCER_EVENT>{Entry("a", 1, 15), Entry("a", 2, 15), Entry("a", 0, 15)}));
    d.BITBTN_OrderDownClick();
    EXPECT_EQ(g[2], Entry("a", 0, 15)) << "the last row stays";
    d.BITBTN_OrderUpClick();
    EXPECT_EQ(d.SelectedRow(), 1);
    // Column 0 is the position and column 2 the camera, both from 1. After one step back up,
    // camera 0 is in row 1 and shows as position 2, camera 1.
    EXPECT_EQ(d.LISTVIEW_OrderView->item(1, 0)->text(), "2");
    EXPECT_EQ(d.LISTVIEW_OrderView->item(1, 2)->text(), "1");
}

TEST_F(SequencerDialogs, BackKeepsTheEditsAndCancelDropsThem) {
    int32_t split = 1;
    TFORM_SequencerSetup setup(nullptr, fleet.List(), &groups, &split);
    setup.show();
    // Window 2 of the four: tick camera 1, go on, come back, tick camera 2,
    // go on and confirm.
    script.Then([](QDialog& d) {
        auto& cameras = dynamic_cast<TFORM_SequncerGroupConfig&>(d);
        cameras.StringGrid1SelectCell(1, 0);
        cameras.BitBtn1Click();
        return cameras.result();
    });
    // Going back opens the camera choice again instead of ending the edit.
    script.ThenAnswer(TFORM_SequencerOrderSet::kModalBack);
    script.Then([](QDialog& d) {
        auto& cameras = dynamic_cast<TFORM_SequncerGroupConfig&>(d);
        EXPECT_EQ(cameras.Cell(1, 0), "Y") << "the edit so far is kept";
        cameras.StringGrid1SelectCell(1, 1);
        cameras.BitBtn1Click();
        return cameras.result();
    });
    script.Then([](QDialog& d) {
        auto& order = dynamic_cast<TFORM_SequencerOrderSet&>(d);
        // Moves the first entry, camera 0, behind camera 1, which gives the order expected after
        // confirming.
        order.BITBTN_OrderDownClick();
        return int(QDialog::Accepted);
    });
    // Button 1 is window 2 and edits groups[1]. The click returns only after the whole chain of
    // dialogs has closed.
    setup.BUTTON_Split4[1]->click();
    EXPECT_TRUE(script.steps.empty());
    EXPECT_EQ(Used(groups[1]), (std::vector<SEQUENCER_EVENT>{Entry("10.0.0.1", 1, 15), Entry("10.0.0.1", 0, 15)}));

    // Cancel in the order dialog drops the camera choice.
    script.Then([](QDialog& d) {
        auto& cameras = dynamic_cast<TFORM_SequncerGroupConfig&>(d);
        cameras.StringGrid1SelectCell(1, 3);
        cameras.BitBtn1Click();
        return cameras.result();
    });
    script.ThenAnswer(QDialog::Rejected);
    setup.BUTTON_Split4[1]->click();
    // Camera index 3 was ticked and accepted in the first dialog, but rejecting the second leaves
    // the two earlier entries.
    EXPECT_EQ(Used(groups[1]).size(), 2u);
    // So does Cancel in the camera choice.
    script.ThenAnswer(QDialog::Rejected);
    setup.BUTTON_Split4[1]->click();
    // Four dialogs for the round with Back, two for the cancelled order and one for the cancelled
    // camera choice.
    EXPECT_EQ(script.runs, (std::vector<std::string>{"FORM_SequncerGroupConfig", "FORM_SequencerOrderSet",
                                                     "FORM_SequncerGroupConfig", "FORM_SequencerOrderSet",
                                                     "FORM_SequncerGroupConfig", "FORM_SequencerOrderSet",
                                                     "FORM_SequncerGroupConfig"}));
}

TEST_F(SequencerDialogs, TheSplitCodeIsWrittenAsSoonAsASplitIsPicked) {
    int32_t split = 1;
    {
        TFORM_SequencerSetup setup(nullptr, fleet.List(), &groups, &split);
        setup.show();
        EXPECT_EQ(setup.COMBOBOX_SelSplit->currentText(), "4");
        EXPECT_EQ(setup.PageControl1->currentIndex(), 1);
        // Picking the entry writes its code through the pointer, so `split` is already 7 when the
        // dialog is rejected.
        setup.COMBOBOX_SelSplit->setCurrentIndex(2);
        setup.reject();
    }
    EXPECT_EQ(split, 7) << "Cancel keeps the pick";

    // A code that matches no split falls back to the single window, and opening the dialog writes
    // 0 back over it.
    int32_t odd = 5;
    TFORM_SequencerSetup setup(nullptr, fleet.List(), &groups, &odd);
    setup.show();
    EXPECT_EQ(setup.COMBOBOX_SelSplit->currentText(), "1");
    EXPECT_EQ(odd, 0);
    EXPECT_EQ(setup.BUTTON_Split16.size(), 16u);
    EXPECT_EQ(setup.BUTTON_Split16[15]->text(), "16");
    // The caption counts from 1 but the tag from 0, like the group index.
    EXPECT_EQ(setup.BUTTON_Split16[15]->property("tag").toInt(), 15);
}
