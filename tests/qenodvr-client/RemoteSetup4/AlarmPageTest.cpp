// The alarm dialogs reached as the operator reaches them: the generation-4
// form's "Alarm" page over the simulator, its "Configure" and its rule
// wizard, then "Save To DVR" and what the DVR keeps and the reload shows.
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "AlarmFixtures.h"
#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmConfig.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventAdvance.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventDiToPtz.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventDiToPtzConfig.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventSetup.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmRule.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmDeviceSource.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventActions.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmEventSource.h"
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmMotionDetection.h"
#include "support/WaitFor.h"
#include "tovik/setup/RemoteSetup4.h"
#include "tovik/xml/XmlPath.h"

namespace {

// Each dialog runs its own nested loop and is worked by the next step, in
// the order the dialogs open (a step may open further dialogs); a box is
// answered with OK.
class AlarmPageStandIns final : public cmsmain::Dialogs {
public:
    using Step = std::function<void(QDialog&)>;
    // The object registers itself as the handler for dialogs, and the destructor puts null back so
    // that no later dialog reaches a destroyed object.
    AlarmPageStandIns() { cmsmain::InstallDialogs(this); }
    ~AlarmPageStandIns() override { cmsmain::InstallDialogs(nullptr); }

    void Message(QWidget* owner, const std::string& text, const std::string& caption, Icon) override {
        boxes.push_back(caption + ": " + text);
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok, owner);
        // The closing call has to be queued before exec(), which blocks; the zero timer then fires
        // inside the box's own event loop. Queued afterwards, it would never run.
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
    }
    int Exec(QDialog& dialog) override {
        runs.push_back(dialog.objectName().toStdString());
        // With no step queued the dialog is simply rejected, so an unplanned one is noted in
        // unexpected and does not hang the test.
        Step step = [](QDialog& d) { d.reject(); };
        if (!steps.empty()) {
            // The step leaves the queue before it runs. A step may press a button that opens
            // another dialog, which re-enters Exec and must find the following step at the front.
            step = std::move(steps.front());
            steps.pop_front();
        } else {
            unexpected.push_back(dialog.objectName().toStdString());
        }
        // The step is captured by value, so the timer owns its own copy. The dialog can be
        // captured by reference because this call does not return before its exec() has ended.
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            step(dialog);
            // Covers a step that ends without closing its dialog, for example after a failed
            // ASSERT inside it; otherwise exec() would go on waiting.
            if (dialog.isVisible()) dialog.reject();
        });
        return dialog.exec();
    }
    void Then(Step step) { steps.push_back(std::move(step)); }

    std::vector<std::string> boxes;
    std::vector<std::string> runs;
    std::vector<std::string> unexpected;
    std::deque<Step> steps;
};

// A failed ASSERT returns from this helper only, and the calling step carries on. The click lands
// 7 pixels from the left edge because a check box reacts on its indicator and label, not on the
// empty space that may lie at the widget's centre.
void Press(QWidget* w) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(7, w->height() / 2));
    QApplication::processEvents();
}
// An index of -1, as findText gives for a missing text, stops here. The index must also be below
// the entry count, because each loop ends only when the keys reach it. Going from 0 to 2 passes
// through 1, so the box's change handling runs for the entries in between too.
void Pick(QComboBox* box, int index) {
    ASSERT_GE(index, 0);
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
    QApplication::processEvents();
}
void PressRow(QTreeWidget* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    // Item views take mouse events on their viewport, and visualItemRect is in viewport
    // coordinates, so the click goes there and not to the list widget itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QApplication::processEvents();
}

class AlarmPage : public ::testing::Test {
protected:
    // Starts a simulator with the given state, connects a form to the port it reports and clicks
    // the third tab. The test goes on only if Connect() returns false.
    void Open(dvrsim::DeviceState state) {
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        ASSERT_TRUE(dvr->Start());
        form = std::make_unique<TDVRRemoteSetup4>();
        form->InitControl(1);
        form->SetServer("127.0.0.1", dvr->Port(), "admin", "admin", 0, 0);
        ASSERT_FALSE(form->Connect());
        form->show();
        QApplication::processEvents();
        QTabBar* tabs = form->PAGECONTROL_Main->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QApplication::processEvents();
    }
    // Saves and waits for the reload.
    void Save() {
        // Counted before the press, so that posts from an earlier save cannot satisfy the wait
        // below.
        const std::size_t posts = dvr->Requests("/qaxil/config/set-config.php").size();
        Press(form->BUTTON_Save);
        // A new post alone is not enough: the form must also be back in load state 4 with the Save
        // button enabled, or the next step would work on a form that is still reloading.
        ASSERT_TRUE(velmora::test::WaitFor([&] {
            return dvr->Requests("/qaxil/config/set-config.php").size() > posts && form->m_loadState == 4 &&
                   form->BUTTON_Save->isEnabled();
        }));
    }
    // Returns a copy taken inside the Read callback, or an empty string when no "all" part is
    // stored.
    std::string Stored() const {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.parts.find("all");
            return it == s.configTree.parts.end() ? std::string() : it->second;
        });
    }
    // An attribute of the tree the DVR keeps.
    std::string Kept(const char* path, const char* name, int index = 0) const {
        TiXmlDocument doc;
        doc.Parse(Stored().c_str());
        // The index, from 0, picks among elements matching the path, so index 1 on the DO path
        // means the second output. The value points into doc and is copied into the result before
        // doc is destroyed.
        const char* v = XmlGetAttributeAt(path, &doc, index, name);
        return v ? v : "(none)";
    }
    // The rule list's "type" column.
    std::vector<std::string> Types() const {
        std::vector<std::string> t;
        QTreeWidget* list = form->LISTVIEW_AlarmRuleList;
        for (int i = 0; i < list->topLevelItemCount(); ++i) t.push_back(list->topLevelItem(i)->text(3).toStdString());
        return t;
    }
    // The rule-settings step choosing `type`, then Next.
    static AlarmPageStandIns::Step Settings(const char* type) {
        // Only the pointer is captured and the step runs later, so type must stay valid until
        // then; the callers pass string literals.
        return [type](QDialog& d) {
            auto& s = static_cast<TFORM_K7RSUI4AlarmRule&>(d);
            Pick(s.COMBOBOX_Type, s.COMBOBOX_Type->findText(type));
            Press(s.BITBTN_Next);
        };
    }

    // Members are destroyed in reverse order: the form goes first, while the simulator and the
    // dialog handler still exist.
    AlarmPageStandIns dialogs;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TDVRRemoteSetup4> form;
};

TEST_F(AlarmPage, ConfigureSavesTheDevicesAndTheReloadShowsThem) {
    dvrsim::DeviceState s = alarm_fixture::Dvr("7.00");
    // Starts the DVR with authentication off, so the panel is hidden at first and picking entry 1
    // is a real change to save.
    s.configTree.edits.push_back({"dvrinfo\\alarm\\configuration\\email", "smtp_auth", std::string("disable")});
    Open(s);
    dialogs.Then([](QDialog& d) {
        auto& c = static_cast<TFORM_K7RSUI4AlarmConfig&>(d);
        c.PageControl1->setCurrentIndex(1);
        Pick(c.m_ComboBoxDoStatus[1], 1);
        Pick(c.m_ComboBoxDoDuration[1], c.m_ComboBoxDoDuration[1]->findText("60"));
        c.PageControl1->setCurrentIndex(2);
        EXPECT_TRUE(c.PANEL_SmtpAuth->isHidden());
        Pick(c.COMBOBOX_EmailSmtpAuth, 1);
        EXPECT_FALSE(c.PANEL_SmtpAuth->isHidden());
        Press(c.BitBtn1);
    });
    // The press returns only after the dialog has closed, which is why its step is queued
    // beforehand and runs can be checked straight after.
    Press(form->BITBTN_AlarmConfig);
    ASSERT_EQ(dialogs.runs, std::vector<std::string>{"K7RSUI4AlarmConfig"});
    Save();
    EXPECT_EQ(Kept("supervision\\dvrinfo\\alarm\\configuration\\do\\do", "stat", 1), "enable");
    EXPECT_EQ(Kept("supervision\\dvrinfo\\alarm\\configuration\\do\\do", "duration", 1), "60");
    EXPECT_EQ(Kept("supervision\\dvrinfo\\alarm\\configuration\\email", "smtp_auth"), "enable");
    EXPECT_EQ(Kept("supervision\\dvrinfo\\alarm\\configuration\\do\\do", "duration", 0), "10") << "untouched";

    // The reloaded configuration shows them; Cancel keeps them.
    dialogs.Then([](QDialog& d) {
        auto& c = static_cast<TFORM_K7RSUI4AlarmConfig&>(d);
        EXPECT_EQ(c.m_ComboBoxDoStatus[1]->currentText(), "Enable");
        EXPECT_EQ(c.m_ComboBoxDoDuration[1]->currentText(), "60");
        // isHidden() reports the control's own hide flag, so the check holds whichever page of the
        // dialog is current.
        EXPECT_FALSE(c.m_ComboBoxDoDuration[1]->isHidden());
        EXPECT_EQ(c.COMBOBOX_EmailSmtpAuth->currentIndex(), 1);
        // A change that is then cancelled: the save that follows must still leave "enable" on the
        // DVR.
        Pick(c.m_ComboBoxDoStatus[1], 0);
        Press(c.BitBtn2);
    });
    Press(form->BITBTN_AlarmConfig);
    Save();
    EXPECT_EQ(Kept("supervision\\dvrinfo\\alarm\\configuration\\do\\do", "stat", 1), "enable");
    EXPECT_TRUE(dialogs.unexpected.empty());
}

TEST_F(AlarmPage, RulesMadeInTheWizardStepsReachTheDvrAndBackOrCancelChangeNothing) {
    Open(alarm_fixture::Dvr("7.00"));
    // The new rules are appended, so this count is also the index of the first of them.
    const std::size_t before = Types().size();

    // "Anything -> E-Mail": camera 1's motion, one address.
    dialogs.Then(Settings("All Events -> E-Mail"));
    dialogs.Then([](QDialog& d) {
        auto& step = static_cast<TFORM_K7RSUI4AlarmEventAdvance&>(d);
        // This opens the camera picker, which takes the next queued step and closes before the
        // press returns. The address is therefore typed after camera 1 has been chosen.
        Press(step.m_SourceFrame->BITBTN_MotionSetup);
        step.m_EmailFrame->EDIT_EmailTo1->setFocus();
        step.m_EmailFrame->EDIT_EmailTo1->selectAll();
        QTest::keyClicks(step.m_EmailFrame->EDIT_EmailTo1, "guard@site.test");
        Press(step.BITBTN_OK);
    });
    dialogs.Then([](QDialog& d) {
        auto& picker = static_cast<TFORM_K7RSUI4AlarmEventSetup&>(d);
        Press(picker.TFRAME_SelectDevice1->Box(0));
        Press(picker.BITBTN_OK);
    });
    Press(form->BITBTN_AlarmAdd);

    // "DI -> Camera PTZ": DI 1 moves camera 2 to its preset 3.
    dialogs.Then(Settings("DI -> Camera PTZ"));
    dialogs.Then([](QDialog& d) {
        auto& grid = static_cast<TFORM_K7RSUI4AlarmEventDiToPtz&>(d);
        PressRow(grid.LISTVIEW_DiToPtz, 0);
        // Opens the preset dialog, worked by the step queued after this one; the grid's column 2
        // shows the chosen preset once that dialog is accepted.
        Press(grid.BUTTON_Setup);
        EXPECT_EQ(grid.LISTVIEW_DiToPtz->topLevelItem(0)->text(2), "3");
        Press(grid.BITBTN_Ok);
    });
    dialogs.Then([](QDialog& d) {
        auto& presets = static_cast<TFORM_K7RSUI4AlarmEventDiToPtzConfig&>(d);
        // The dialog is not ready for input as soon as it opens, so the step waits for Prepared()
        // before touching the camera rows. If the wait fails, the step returns and Exec rejects
        // the dialog.
        ASSERT_TRUE(velmora::test::WaitFor([&] { return presets.Prepared(); }));
        // Rows are indexed from 0, so this is camera 2, which the fixture gives 16 presets; preset
        // 3 is within its range.
        Press(presets.m_CheckBoxCamera[1]);
        presets.m_SpinEditPresetPoint[1]->setFocus();
        presets.m_SpinEditPresetPoint[1]->selectAll();
        QTest::keyClicks(presets.m_SpinEditPresetPoint[1], "3");
        Press(presets.BITBTN_Ok);
    });
    Press(form->BITBTN_AlarmAdd);

    // "Camera Motion -> Camera PTZ": camera 4's whole picture moves camera 5.
    dialogs.Then(Settings("Camera Motion -> Camera PTZ"));
    dialogs.Then([](QDialog& d) {
        auto& step = static_cast<TFORM_K7RSUI4AlarmEventAdvance&>(d);
        // The motion step has a wait of its own, for PtzAsked(), before its Setup button is used.
        ASSERT_TRUE(velmora::test::WaitFor([&] { return step.m_MotionFrame->PtzAsked(); }));
        PressRow(step.m_DeviceFrame->LISTVIEW_Device, 3);
        Press(step.m_MotionFrame->BITBTN_SetAll);
        Press(step.m_MotionFrame->BITBTN_Setup);
        Press(step.BITBTN_OK);
    });
    dialogs.Then([](QDialog& d) {
        auto& presets = static_cast<TFORM_K7RSUI4AlarmEventDiToPtzConfig&>(d);
        ASSERT_TRUE(velmora::test::WaitFor([&] { return presets.Prepared(); }));
        // Index 4 is camera 5, the fixture's other PTZ camera; its preset is left as the dialog
        // offers it.
        Press(presets.m_CheckBoxCamera[4]);
        Press(presets.BITBTN_Ok);
    });
    Press(form->BITBTN_AlarmAdd);
    EXPECT_TRUE(dialogs.unexpected.empty());
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    ASSERT_EQ(Types().size(), before + 3);
    Save();

    const char* rules = "supervision\\dvrinfo\\alarm\\rule_set_list";
    const int n = int(before);
    EXPECT_EQ(Kept(rules, "type", n), "anything_to_email");
    EXPECT_EQ(Kept(rules, "type", n + 1), "di_to_camera_ptz");
    EXPECT_EQ(Kept(rules, "type", n + 2), "camera_motion_to_camera_ptz");
    TiXmlDocument doc;
    doc.Parse(Stored().c_str());
    // Reads an attribute of the first event of the rule at the given index, walking the sibling
    // "rule_set_list" elements. "(none)" means the event or attribute is absent and "(no rule)"
    // that the index is past the last rule, so a failure shows which it was.
    auto event = [&](int rule, const char* name) {
        int r = 0;
        for (TiXmlElement* e = TiXmlHandle(&doc).FirstChild("supervision").FirstChild("dvrinfo").FirstChild("alarm")
                                   .FirstChild("rule_set_list").ToElement();
             e; e = e->NextSiblingElement("rule_set_list"), ++r) {
            if (r != rule) continue;
            TiXmlElement* ev = TiXmlHandle(e).FirstChild("rule_list").FirstChild("rule").ToElement();
            const char* v = ev ? ev->Attribute(name) : nullptr;
            return std::string(v ? v : "(none)");
        }
        return std::string("(no rule)");
    };
    // Stored numbers count from 0 while the dialogs count from 1: camera 1 is kept as "0", preset
    // 3 as "2", camera 4 as "3" and camera 5 as "4".
    EXPECT_EQ(event(n, "source_type"), "camera_motion");
    EXPECT_EQ(event(n, "source_arg"), "0");
    EXPECT_EQ(event(n, "action_type"), "email");
    EXPECT_EQ(event(n + 1, "source_type"), "di");
    EXPECT_EQ(event(n + 1, "cam"), "1");
    EXPECT_EQ(event(n + 1, "preset_point"), "2");
    EXPECT_EQ(event(n + 2, "source_arg"), "3");
    EXPECT_EQ(event(n + 2, "cam"), "4");
    // Setting the whole picture gives a mask of 300 digits, all F.
    EXPECT_EQ(event(n + 2, "mask"), std::string(300, 'F'));

    // Back from a step and Cancel in a step: the next save posts the same
    // rules.
    const std::string saved = Stored();
    // One press of Add runs three dialogs here: Back in the second returns to the rule settings,
    // which then take the third step and are cancelled.
    dialogs.Then(Settings("All Events -> FTP"));
    dialogs.Then([](QDialog& d) { Press(static_cast<TFORM_K7RSUI4AlarmEventAdvance&>(d).BITBTN_Back); });
    dialogs.Then([](QDialog& d) { Press(static_cast<TFORM_K7RSUI4AlarmRule&>(d).BITBTN_Cencel); });
    Press(form->BITBTN_AlarmAdd);
    // Selects the "DI -> Camera PTZ" rule made above, which Modify then opens. Its type is left
    // alone, so Next leads to the DI grid.
    PressRow(form->LISTVIEW_AlarmRuleList, n + 1);
    dialogs.Then([](QDialog& d) { Press(static_cast<TFORM_K7RSUI4AlarmRule&>(d).BITBTN_Next); });
    dialogs.Then([](QDialog& d) {
        auto& grid = static_cast<TFORM_K7RSUI4AlarmEventDiToPtz&>(d);
        // The preset is shown as 3 again although the DVR keeps 2, so the reload converts it back.
        EXPECT_EQ(grid.LISTVIEW_DiToPtz->topLevelItem(0)->text(2), "3");
        Press(grid.BITBTN_Cancel);
    });
    Press(form->BITBTN_AlarmModify);
    EXPECT_TRUE(dialogs.unexpected.empty());
    Save();
    // Compares the whole stored text, so even a change outside the rules touched here would fail.
    EXPECT_EQ(Stored(), saved);
}

}  // namespace
