// The generation-4 setup form against the simulator, worked through the
// controls the operator uses: loading and its camera list, the page tabs,
// the system and network pages, saving with each of the DVR's answers,
// leaving, copying camera settings and what the posted document holds.
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4CopyCam.h"
#include "qenodvr-client/libqenodvr/DeviceCall.h"
#include "qenodvr-client/libqenodvr/TFORM_Popupwindow.h"
#include "tovik/setup/RemoteSetup4.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

using Edit = dvrsim::ConfigTreeSetup::Edit;

// Boxes and dialogs as the operator meets them: each is shown and takes
// its own nested event loop; a question is answered by the next step, a
// message box by OK.
class Setup4Dialogs final : public cmsmain::Dialogs {
public:
    using Step = std::function<int(QDialog&)>;
    // Registering in the constructor and clearing in the destructor ties the replacement to this
    // object's lifetime, so one instance has to stay alive for as long as the form under test may
    // raise a box.
    Setup4Dialogs() { cmsmain::InstallDialogs(this); }
    ~Setup4Dialogs() override { cmsmain::InstallDialogs(nullptr); }

    // Records the box before opening it, then runs a real modal box so that the calling code
    // blocks as it would for an operator. The text, the icon and the hold state are noted first,
    // which lets onMessage look at the form before the nested loop starts.
    void Message(QWidget* owner, const std::string& text, const std::string& caption, Icon icon) override {
        boxes.push_back(caption + ": " + text);
        icons.push_back(icon);
        // The operator can answer every box, also one shown from inside a
        // device call's event.
        if (owner && qenodvr::InputHold::Holding(owner)) held.push_back(text);
        if (onMessage) onMessage(text);
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok, owner);
        // The closing timer has to be queued before exec, because exec does not return until the
        // box is done. With a zero delay it fires on the nested loop's first turns. The box is
        // also the timer's context object, so the captured reference cannot be used after the box
        // is gone.
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
    }
    // Takes the next queued step as the operator's answer. With an empty queue the dialog is
    // rejected and its name goes to `unexpected`, so a forgotten step cannot leave a test hanging
    // in a modal loop.
    int Exec(QDialog& dialog) override {
        runs.push_back(dialog.objectName().toStdString());
        Step step = [](QDialog&) { return int(QDialog::Rejected); };
        if (!steps.empty()) {
            // The step leaves the queue before the dialog runs, so a second dialog opened while
            // the first is still up takes the following step and not the same one again.
            step = std::move(steps.front());
            steps.pop_front();
        } else {
            unexpected.push_back(dialog.objectName().toStdString());
        }
        // The step runs inside the dialog's own loop, with the widgets visible and clickable. A
        // step that presses a button closing the dialog has already set the result; the visibility
        // check keeps that result, and the step's return value counts just for a dialog still
        // open.
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            const int result = step(dialog);
            if (dialog.isVisible()) dialog.done(result);
        });
        return dialog.exec();
    }

    std::vector<std::string> boxes;
    std::vector<Icon> icons;
    // Texts of boxes whose owner was under an input hold when they appeared. An entry here means
    // the operator would have faced a box while input to its owner was being held back.
    std::vector<std::string> held;
    std::vector<std::string> runs;
    std::vector<std::string> unexpected;
    std::deque<Step> steps;
    std::function<void(const std::string&)> onMessage;
};

// Clicks a check box on its mark: the frame's boxes are wider than their
// captions, and a click beside the caption hits nothing.
void TickBox(QCheckBox* box) {
    ASSERT_NE(box, nullptr);
    // The point is 7 pixels from the left edge at half the height, which lands on the mark
    // whatever the widget's width.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
    QApplication::processEvents();
}

// Builds a DVR state with a camera on the channels Normalize leaves in place. The version and
// channel count are set before Normalize, the models after it. Tests then overwrite single
// entries, with channel 1 at index 0.
dvrsim::DeviceState Dvr4(const char* api = "7.43", int channels = 4) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.Normalize();
    for (auto& camera : s.cameras) camera.model = "HX31";
    return s;
}

// Pairs one simulator with one form. Start builds both without any exchange, Open also loads the
// configuration, and the helpers below drive the widgets with mouse and keys so that the form's
// own handlers and input filters run. Checks read either the form's document through At or the
// simulator's side through Upload, Stored and Posts; the two differ until a save.
class RemoteSetup4Form : public ::testing::Test {
protected:
    void Start(dvrsim::DeviceState state) {
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        ASSERT_TRUE(dvr->Start());
        form = std::make_unique<TDVRRemoteSetup4>();
        form->InitControl(1);
        // The port is read from the running simulator, so the server has to be started before the
        // form gets its address.
        form->SetServer("127.0.0.1", dvr->Port(), "admin", "admin", 0, 0);
    }
    // Connects and shows the form, as the opener does.
    bool Open(dvrsim::DeviceState state) {
        // The result is Connect's own, where true means failure. That is why the tests write
        // ASSERT_FALSE(Open(...)) for a load that works.
        Start(std::move(state));
        const bool failed = form->Connect();
        form->show();
        QApplication::processEvents();
        return failed;
    }

    QTabBar* Tabs() const { return form->PAGECONTROL_Main->tabBar(); }
    // Clicks the middle of the tab and does not set the index in code, so the form has its chance
    // to refuse the change. Tests therefore compare the page afterwards and do not assume that the
    // click succeeded.
    void ClickTab(int index) {
        QTest::mouseClick(Tabs(), Qt::LeftButton, {}, Tabs()->tabRect(index).center());
        QApplication::processEvents();
    }
    void Click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Steps with the arrow keys, one item per key, until the index matches. The index has to be
    // one the list holds, since the loops end on reaching it. A box with no choice, at -1, gets to
    // item 0 with one Down.
    void Choose(QComboBox* box, int index) {
        box->setFocus();
        while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
    }
    // Types key by key, so filters and limits act on each intermediate text; setting the text
    // directly would bypass the keystrokes. The old text is deleted first, hence an empty `text`
    // leaves the box empty.
    void Retype(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Both conditions are needed: a form that has not been shown is hidden too, without having
    // been closed.
    bool Closed() const { return form->m_closing && form->isHidden(); }

    // The raw body of the last upload named "all", multipart framing included, or an empty string
    // when nothing was uploaded. Searching it shows what went over the wire, whatever the form's
    // document says.
    std::string Upload() const {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.uploads.find("all");
            return it == s.configTree.uploads.end() ? std::string() : it->second;
        });
    }
    // The configuration the simulator holds now, as text. A test that compares with the state
    // before a save has to call this before saving.
    std::string Stored() const {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.parts.find("all");
            return it == s.configTree.parts.end() ? std::string() : it->second;
        });
    }
    // Counts the POSTs to the save address among all requests the simulator saw, so loads and
    // product queries do not disturb the number.
    int Posts() const {
        int n = 0;
        for (const auto& r : dvr->Requests()) n += r.method == "POST" && r.path == "/qaxil/config/set-config.php";
        return n;
    }
    // Reads the form's in-memory document, not the DVR's. A missing attribute gives "(none)",
    // which keeps it apart from one that is present but empty.
    std::string At(const char* path, const char* name, int index = 0) const {
        const char* v = XmlGetAttributeAt(path, form->RemoteSetup1->ConfigDocument(), index, name);
        return v ? v : "(none)";
    }

    // Members are destroyed in reverse order: the form first, then the simulator it talks to, and
    // the dialogs last, so a box raised while the form goes down still finds its handler.
    Setup4Dialogs dialogs;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TDVRRemoteSetup4> form;
};

// Channels 2 and 5 of six have no camera, so the list reads 1, 3, 4, 6. m_cameraItem maps a
// channel to its row in that list: channel 4 (index 3) is row 2, and an empty channel is -1.
// m_CameraType holds 0 for a camera, 1 for none and 2 for the model "DVR". The seventh entry lies
// past the channel count and must read as no camera.
TEST_F(RemoteSetup4Form, LoadsAndListsTheChannelsThatHaveACamera) {
    dvrsim::DeviceState s = Dvr4("7.43", 6);
    s.cameras[1].model = "Null Camera";
    s.cameras[4].model = "Null Camera";
    s.cameras[2].model = "DVR";
    ASSERT_FALSE(Open(s));
    EXPECT_EQ(form->m_loadState, 4);
    EXPECT_EQ(form->m_apiVersion, 743);
    EXPECT_TRUE(form->BUTTON_Save->isEnabled());
    QStringList listed;
    for (int i = 0; i < form->COMBOBOX_Camno->count(); ++i) listed << form->COMBOBOX_Camno->itemText(i);
    EXPECT_EQ(listed, QStringList({"1", "3", "4", "6"}));
    EXPECT_EQ((std::vector<int>(form->m_cameraItem.begin(), form->m_cameraItem.begin() + 7)),
              (std::vector<int>{0, -1, 1, 2, -1, 3, -1}));
    EXPECT_EQ((std::vector<int>(form->m_CameraType.begin(), form->m_CameraType.begin() + 7)),
              (std::vector<int>{0, 1, 2, 0, 1, 0, 1}));
    EXPECT_EQ(form->m_selCamera, 0);
    EXPECT_TRUE(form->BUTTON_CopyCam->isEnabled());
    EXPECT_TRUE(form->m_popupWindow.isNull() || form->m_popupWindow->isHidden());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(RemoteSetup4Form, NoCameraGivesMinusOneAndTheNoCameraPanel) {
    dvrsim::DeviceState s = Dvr4("7.00", 2);
    for (auto& camera : s.cameras) camera.model = "Null Camera";
    ASSERT_FALSE(Open(s));
    EXPECT_EQ(form->COMBOBOX_Camno->count(), 0);
    EXPECT_EQ(form->m_selCamera, -1);
    EXPECT_TRUE(form->PANEL_NoCam->isVisible());
    EXPECT_FALSE(form->BUTTON_CopyCam->isEnabled());
}

// Uses Start without Connect, so no configuration is there to show. The tab click must leave both
// the tab control and m_pageIndex on page 0, as a page filled from an absent document would have
// nothing to read.
TEST_F(RemoteSetup4Form, ATabBeforeTheLoadDoesNothingAndBackClosesWithoutAsking) {
    Start(Dvr4());
    form->show();
    ClickTab(3);
    EXPECT_EQ(form->PAGECONTROL_Main->currentIndex(), 0);
    EXPECT_EQ(form->m_pageIndex, 0);
    Click(form->BUTTON_Exit);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(dialogs.runs.empty()) << "no quit question before the information was fetched";
}

TEST_F(RemoteSetup4Form, BackAsksOnceTheInformationWasFetched) {
    ASSERT_FALSE(Open(Dvr4()));
    // Answers are queued before the click, because the click does not return until the dialog it
    // opens is finished. After No the form must be usable again, which the second click then
    // relies on.
    dialogs.steps.push_back([](QDialog&) { return int(QMessageBox::No); });
    Click(form->BUTTON_Exit);
    ASSERT_EQ(dialogs.runs.size(), 1u);
    EXPECT_FALSE(form->isHidden());
    EXPECT_TRUE(form->BUTTON_Save->isEnabled());
    dialogs.steps.push_back([](QDialog&) { return int(QMessageBox::Yes); });
    Click(form->BUTTON_Exit);
    EXPECT_TRUE(Closed());
}

TEST_F(RemoteSetup4Form, SystemPageShowsTheDvrsSettingsByVersion) {
    // Each row gives a version, changes to the DVR's tree and what the page must show. An edit
    // with nullopt removes the attribute, so 6.99 hides the daylight label. A watchdog of 17 is
    // not in the list and falls back to row 0. A recycle of 400 exceeds the limit of 365 and
    // leaves the box blank, where 10 is shown as it is. The monitor list has three entries in the
    // 6.x rows and two in the 7.x rows.
    const struct {
        const char* api;
        std::vector<Edit> edits;
        bool systemId;
        QString daylight;  // "shown" or "hidden"
        int watchdog;
        QString recycle;
        QStringList monitors;
        bool pppoe;
    } cases[] = {
        {"6.10", {{"dvrinfo\\timezone", "daylight", "1"}}, false, "shown", 4, "30", {"Disable", "JPEG", "MPEG-4"}, true},
        {"6.99", {{"dvrinfo\\timezone", "daylight", std::nullopt}, {"dvrinfo\\watchdog", "timeout", "17"}},
         false, "hidden", 0, "30", {"Disable", "JPEG", "MPEG-4"}, true},
        {"7.00", {{"dvrinfo\\recycle", "duration", "400"}}, true, "hidden", 4, "", {"Disable", "Enable"}, true},
        {"7.43", {{"dvrinfo\\recycle", "duration", "10"}}, true, "hidden", 4, "10", {"Disable", "Enable"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        dvrsim::DeviceState s = Dvr4(c.api);
        s.configTree.edits = c.edits;
        ASSERT_FALSE(Open(s));
        ClickTab(3);
        EXPECT_EQ(form->m_pageIndex, 3);
        EXPECT_EQ(form->LABEL_Date->text(), "2026/12/17");
        EXPECT_EQ(form->LABEL_Time->text(), "12:00:00");
        EXPECT_EQ(form->LABEL_TZ->text(), "GMT+08:00");
        EXPECT_EQ(form->LABEL_DS->isVisible() ? "shown" : "hidden", c.daylight);
        EXPECT_EQ(form->GROUPBOX_SystemID->isVisible(), c.systemId);
        if (c.systemId) {
            EXPECT_EQ(form->LABEL_SystemID->text(), "SIM-4-0001");
        }
        EXPECT_EQ(form->COMBOBOX_Watchdog->currentIndex(), c.watchdog);
        EXPECT_EQ(form->CSPINEDIT_Recycle->text(), c.recycle);
        EXPECT_EQ(form->LABEL_PlaybackPasswdValue->text(), "Enable");
        EXPECT_EQ(form->LABEL_RemoteRebootValue->text(), "Disable");
        ClickTab(4);
        QStringList monitors;
        for (int i = 0; i < form->COMBOBOX_RemoteMonitor->count(); ++i) monitors << form->COMBOBOX_RemoteMonitor->itemText(i);
        EXPECT_EQ(monitors, c.monitors);
        EXPECT_EQ(form->GROUPBOX_PPPoE->isVisible(), c.pppoe);
        EXPECT_EQ(form->LABEL_PPPoE->text(), "Disable");
        EXPECT_EQ(form->LABEL_DDNS->text(), "Disable");
        EXPECT_EQ(form->LABEL_IP->text(), "127.0.0.1");
        // Start replaces the simulator before the form, so the old form is dropped here first;
        // otherwise it would outlive its server at the next row.
        form.reset();
        dvr.reset();
    }
}

// Visits both pages and saves without an edit. Writing a page back must not turn a value it could
// not display into the control's fallback: watchdog 17, recycle 400 and the 90 frame rate have no
// matching choice or range, and still have to reach the DVR as loaded.
TEST_F(RemoteSetup4Form, ViewingSystemAndNetworkAndSavingPostsTheLoadedTreeUnchanged) {
    dvrsim::DeviceState s = Dvr4("7.43");
    s.configTree.edits = {{"dvrinfo\\watchdog", "timeout", "17"},
                          {"dvrinfo\\recycle", "duration", "400"},
                          {"dvrinfo\\samba", "passwd", "dvr_bk-1"},
                          {"dvrinfo\\samba", "enable", "1"},
                          {"dvrinfo\\qaxil", "monitor_total_output_fps", "90"},
                          {"dvrinfo\\samba", "exports", "11"}};
    ASSERT_FALSE(Open(s));
    const std::string loaded = Stored();
    ClickTab(3);
    ClickTab(4);
    EXPECT_TRUE(form->PANEL_NetworkShare->isVisible());
    EXPECT_EQ(form->EDIT_NetPassword->text(), "dvr_bk-1");
    EXPECT_EQ(form->COMBOBOX_MonitorFrameRate->currentIndex(), -1) << "a rate the list lacks is not chosen";
    Click(form->BUTTON_Save);
    ASSERT_EQ(Posts(), 1);
    const auto post = dvr->Requests("/qaxil/config/set-config.php").back();
    const std::string type = post.Header("Content-Type");
    // Skips the nine characters of "boundary=". The boundary is taken from the request's own
    // header, so the framing check holds whatever boundary the form picks.
    const std::string boundary = type.substr(type.find("boundary=") + 9);
    const std::string body = Upload();
    const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"all\"\r\n\r\n";
    const std::string tail = "\r\n--" + boundary + "--\r\n";
    ASSERT_EQ(body.compare(0, head.size(), head), 0) << body.substr(0, 200);
    // Checked before the cuts below: sizes are unsigned, and a shorter body would make the
    // subtractions wrap round to huge values.
    ASSERT_GE(body.size(), head.size() + tail.size());
    EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
    // The document is the loaded one, the values the pages could not read
    // or did not change among it.
    std::string document = body.substr(head.size(), body.size() - head.size() - tail.size());
    // The loaded text goes through the same parser and printer as the posted one, so differences
    // in spacing or quoting between the DVR's text and the printed form do not count, and the
    // comparison is about content.
    TiXmlDocument tree;
    ASSERT_TRUE(XmlParse(&tree, loaded.c_str()));
    std::string stored;
    XmlPrintDocument(tree, stored);
    EXPECT_EQ(document, stored);
    EXPECT_NE(body.find("<watchdog timeout=\"17\""), std::string::npos);
    EXPECT_NE(body.find("<recycle duration=\"400\""), std::string::npos);
    EXPECT_NE(body.find("passwd=\"dvr_bk-1\""), std::string::npos);
    EXPECT_NE(body.find("exports=\"11\""), std::string::npos) << "the DVR's own flags stay";
    EXPECT_EQ(form->m_pageIndex, 4);
    EXPECT_FALSE(form->isHidden());
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
}

// Follows edits through their whole path: control, document on leaving a page, upload on saving,
// then a reload that fills the pages from the DVR again. The share flags hold one digit per
// camera, so "1010" ticks boxes 0 and 2, and ticking box 1 must give "1110".
TEST_F(RemoteSetup4Form, SystemAndNetworkEditsAreSavedReloadedAndShownAgain) {
    dvrsim::DeviceState s = Dvr4("7.43", 4);
    s.configTree.edits = {{"dvrinfo\\samba", "enable", "0"}, {"dvrinfo\\samba", "exports", "1010"},
                          {"dvrinfo\\qaxil", "monitor", "1"}};
    ASSERT_FALSE(Open(s));
    ClickTab(3);
    Choose(form->COMBOBOX_Watchdog, 4);  // "30"
    // The letter is refused as it is typed, and the cursor has to end after the two digits that
    // remain; a filter that rewrote the text and moved the cursor would scramble the next key.
    Retype(form->CSPINEDIT_Recycle, "4a0");
    EXPECT_EQ(form->CSPINEDIT_Recycle->text(), "40");
    EXPECT_EQ(form->CSPINEDIT_Recycle->cursorPosition(), 2);
    ClickTab(4);
    EXPECT_EQ(At("supervision\\dvrinfo\\watchdog", "timeout"), "30") << "leaving the page wrote it";
    EXPECT_EQ(At("supervision\\dvrinfo\\recycle", "duration"), "40");
    // Changing the page writes to the form's document alone; nothing is sent until Save.
    EXPECT_EQ(Posts(), 0);
    EXPECT_TRUE(form->PANEL_NetworkShare->isHidden());
    TFRAME_SelectDevice& share = *form->FRAME_SambaSelectCam;
    EXPECT_TRUE(share.Box(0)->isChecked());
    EXPECT_FALSE(share.Box(1)->isChecked());
    EXPECT_TRUE(share.Box(2)->isChecked());
    Choose(form->COMBOBOX_SambaEnabled, 1);
    EXPECT_TRUE(form->PANEL_NetworkShare->isVisible());
    // The space, the underscore and the exclamation mark are dropped, letters and digits stay.
    Retype(form->EDIT_PCName, "Lobby DVR_2!");
    EXPECT_EQ(form->EDIT_PCName->text(), "LobbyDVR2");
    TickBox(share.Box(1));
    Retype(form->CSPINEDIT_NetworkPort, "8080");

    std::vector<QString> popupTexts;
    dialogs.onMessage = nullptr;
    // The save and its reload both run inside the click, so the popup's messages can be seen just
    // from a timer that fires in the nested loop. Repeated samples of the same text are stored
    // once.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (form && form->m_popupWindow && form->m_popupWindow->isVisible()) {
            const QString t = form->m_popupWindow->LABEL_Message->text();
            if (popupTexts.empty() || popupTexts.back() != t) popupTexts.push_back(t);
        }
    });
    watch.start(1);
    // Holds back the reload's answer for 150 ms, long enough for the 1 ms timer to catch the
    // popup. It is added after Open, so the first load is not slowed, and it applies to one
    // request.
    dvrsim::Fault slow;
    slow.pathPrefix = "/qaxil/config/get-config.php";
    slow.delayBeforeHeaders = std::chrono::milliseconds(150);
    slow.times = 1;
    dvr->AddFault(slow);
    Click(form->BUTTON_Save);
    watch.stop();
    EXPECT_NE(std::find(popupTexts.begin(), popupTexts.end(), "Reloading..."), popupTexts.end());
    ASSERT_EQ(Posts(), 1);
    const std::string upload = Upload();
    EXPECT_NE(upload.find("<watchdog timeout=\"30\""), std::string::npos);
    EXPECT_NE(upload.find("<recycle duration=\"40\""), std::string::npos);
    EXPECT_NE(upload.find("port=\"8080\""), std::string::npos);
    EXPECT_NE(upload.find("pcname=\"LobbyDVR2\""), std::string::npos);
    EXPECT_NE(upload.find("exports=\"1110\""), std::string::npos);
    EXPECT_EQ(form->m_expectedServerUrl, "http://127.0.0.1:8080");
    // Reloaded and shown again from the DVR.
    EXPECT_EQ(form->m_pageIndex, 4);
    EXPECT_FALSE(form->isHidden());
    EXPECT_EQ(form->CSPINEDIT_NetworkPort->text(), "8080");
    EXPECT_EQ(form->COMBOBOX_SambaEnabled->currentIndex(), 1);
    EXPECT_TRUE(share.Box(1)->isChecked());
    ClickTab(3);
    EXPECT_EQ(form->COMBOBOX_Watchdog->currentText(), "30");
    EXPECT_EQ(form->CSPINEDIT_Recycle->text(), "40");
    EXPECT_TRUE(form->BUTTON_Save->isEnabled());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The box corrects itself at two moments. Limits and leading zeros are handled at once: 364 goes
// up to 365 and stays there on the second click, and "007" becomes "7". An empty text is left
// alone while the operator types and becomes 0 when the focus leaves, so the document never gets
// an empty duration here.
TEST_F(RemoteSetup4Form, TheRecycleBoxStepsWithItsArrowsAndIsClampedWhenLeft) {
    dvrsim::DeviceState s = Dvr4();
    s.configTree.edits = {{"dvrinfo\\recycle", "duration", "364"}};
    ASSERT_FALSE(Open(s));
    ClickTab(3);
    TCSpinEdit* recycle = form->CSPINEDIT_Recycle;
    ASSERT_EQ(recycle->text(), "364");
    Click(recycle->UpButton());
    Click(recycle->UpButton());
    EXPECT_EQ(recycle->text(), "365") << "the arrows stop at the limit";
    Retype(recycle, "007");
    EXPECT_EQ(recycle->text(), "7");
    Click(recycle->DownButton());
    EXPECT_EQ(recycle->text(), "6");
    Retype(recycle, "");
    EXPECT_EQ(recycle->text(), "") << "an emptied box waits for the focus to leave";
    form->COMBOBOX_Watchdog->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(recycle->text(), "0");
    ClickTab(4);
    EXPECT_EQ(At("supervision\\dvrinfo\\recycle", "duration"), "0");
}

// The lower limit is checked on leaving the page, not while typing, since "8" on the way to "8080"
// is itself below 80. The failed check puts 80 in the box, keeps page 4 and leaves the document at
// 80. The upper limit can act during typing: 65536 becomes 65535 at once.
TEST_F(RemoteSetup4Form, APortBelow80StopsThePageChange) {
    ASSERT_FALSE(Open(Dvr4()));
    ClickTab(4);
    Retype(form->CSPINEDIT_NetworkPort, "79");
    EXPECT_EQ(form->CSPINEDIT_NetworkPort->text(), "79");
    ClickTab(3);
    ASSERT_EQ(dialogs.boxes, (std::vector<std::string>{"Warning: Port must be more than 80 less than 65535"}));
    EXPECT_EQ(dialogs.icons.back(), cmsmain::Dialogs::Icon::kError);
    EXPECT_EQ(form->CSPINEDIT_NetworkPort->text(), "80");
    EXPECT_EQ(form->m_pageIndex, 4);
    EXPECT_EQ(At("supervision\\dvrinfo\\qaxil", "port"), "80");
    Retype(form->CSPINEDIT_NetworkPort, "65536");
    EXPECT_EQ(form->CSPINEDIT_NetworkPort->text(), "65535");
}

// Three ways a save can fail: a result code in the DVR's answer, an HTTP status, or a connection
// closed after no bytes at all. Each must give exactly one box and close the form. Codes 304 and
// 399 share a text.
TEST_F(RemoteSetup4Form, EachSaveResultShowsItsTextAndClosesTheForm) {
    const struct {
        std::optional<int> result;
        int httpStatus;
        bool noReply;
        const char* text;
    } cases[] = {
        {1, 0, false, "Unknown Error!"},
        {6, 0, false, "The server has disabled the remote setup!"},
        {302, 0, false, "Error when trying to save configuration on DVR"},
        {303, 0, false, "DVR is in setup status!"},
        {304, 0, false, "DVR denys to save server configuration!"},
        {305, 0, false, "The config data will reboot DVR!"},
        {306, 0, false, "DVR config has been changed!"},
        {307, 0, false, "DVR isn't in monitor status!"},
        {399, 0, false, "DVR denys to save server configuration!"},
        {std::nullopt, 401, false, "Unauthorized! username or password was invalid!"},
        {std::nullopt, 0, true, "Unable to connect to the server!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        dvrsim::DeviceState s = Dvr4();
        if (c.result) s.configTree.results["set_all"] = c.result;
        ASSERT_FALSE(Open(s));
        // The fault is set after the load has finished, and on the save address, so it strikes the
        // save alone.
        dvrsim::Fault fault;
        fault.pathPrefix = "/qaxil/config/set-config.php";
        if (c.httpStatus) fault.status = c.httpStatus;
        if (c.noReply) fault.closeAfterBytes = 0;
        if (c.httpStatus || c.noReply) dvr->AddFault(fault);
        // The dialogs object lives through all the rows, so boxes from the previous row have to go
        // before the exact comparison.
        dialogs.boxes.clear();
        Click(form->BUTTON_Save);
        EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{std::string("Error: ") + c.text}));
        EXPECT_TRUE(dialogs.held.empty()) << "the box takes the operator's click";
        EXPECT_TRUE(Closed());
        form.reset();
        dvr.reset();
    }
}

// Saving asks for the product information first, and a refusal there must stop it before the POST.
// Unlike a refused save, this leaves the form open, with Save and the pages disabled.
TEST_F(RemoteSetup4Form, ProductInformationRefusedBeforeASavePostsNothing) {
    ASSERT_FALSE(Open(Dvr4()));
    ClickTab(3);
    dvrsim::Fault refuse;
    refuse.pathPrefix = "/qaxil/info/productinfo.php";
    refuse.status = 500;
    dvr->AddFault(refuse);
    Click(form->BUTTON_Save);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Error: Unable to connect to the server!"}));
    EXPECT_EQ(Posts(), 0);
    EXPECT_FALSE(form->BUTTON_Save->isEnabled());
    EXPECT_FALSE(form->PAGECONTROL_Main->isEnabled());
    EXPECT_FALSE(form->isHidden());
}

TEST_F(RemoteSetup4Form, ATreeWithoutVersionCannotBeLoaded) {
    dvrsim::DeviceState s = Dvr4();
    // The empty path addresses the tree's root element, and nullopt takes its version attribute
    // away.
    s.configTree.edits = {{"", "version", std::nullopt}};
    EXPECT_TRUE(Open(s));
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Error: Unable to load server configuration!"}));
    EXPECT_TRUE(form->isHidden());
}

// Runs once with the load held and once with the save held. The exchange blocks its caller in a
// nested loop, and the timer acting inside that loop shows that painting goes on and that a click
// on Back is swallowed: no question, no closing, and the exchange completes normally after the
// release.
TEST_F(RemoteSetup4Form, WhileTheDvrHoldsAnExchangeTheBoxPaintsAndBackDoesNothing) {
    for (const char* held : {"/qaxil/config/get-config.php", "/qaxil/config/set-config.php"}) {
        SCOPED_TRACE(held);
        const bool load = std::string(held).find("get-") != std::string::npos;
        Start(Dvr4());
        if (!load) {
            // For the save run the form is loaded and shown before the hold is set; the load run
            // leaves Connect to the held request itself.
            ASSERT_FALSE(form->Connect());
            form->show();
        }
        dvrsim::Fault hold;
        hold.pathPrefix = held;
        hold.hold = true;
        // One request is held. A later one to the same address passes, and so needs no second
        // release.
        hold.times = 1;
        dvr->AddFault(hold);
        int paints = 0;
        bool backTried = false;
        QTimer poke;
        QObject::connect(&poke, &QTimer::timeout, [&] {
            if (!form->Waiting() || !form->m_popupWindow || !form->m_popupWindow->isVisible()) return;
            // Counted once the DVR holds the request: the form waits before
            // the request has reached it, and a release before the hold
            // would let nothing go.
            if (dvr->Holding() != 1) return;
            form->m_popupWindow->repaint();
            ++paints;
            // Back can be clicked just on a visible form, which the test shows beforehand in the
            // save run. The flag is set before the click so that a timer tick during the click
            // does not try again.
            if (!backTried && form->isVisible()) {
                backTried = true;
                QTest::mouseClick(form->BUTTON_Exit, Qt::LeftButton);
            }
            // Twenty repaints at 5 ms intervals keep the hold up for about a tenth of a second.
            // Comparing for equality releases the request once.
            if (paints == 20) dvr->Release();
        });
        poke.start(5);
        if (load) {
            EXPECT_FALSE(form->Connect());
        } else {
            Click(form->BUTTON_Save);
        }
        poke.stop();
        EXPECT_GE(paints, 20);
        EXPECT_FALSE(form->m_closing);
        EXPECT_TRUE(dialogs.runs.empty()) << "Back asked nothing";
        EXPECT_EQ(form->m_loadState, 4);
        form.reset();
        dvr.reset();
    }
}

// Sixteen channels, the last eight without a camera, all flagged as shared. Eight boxes are
// visible, and clicking box 2 unticks it. The written flags keep all sixteen places: "11011111"
// for the cameras, with the third at 0, then eight zeros where the loaded tree had ones.
TEST_F(RemoteSetup4Form, TheShareListsTheCamerasAndWritesOneFlagPerCamera) {
    dvrsim::DeviceState s = Dvr4("7.43", 16);
    for (int c = 8; c < 16; ++c) s.cameras[std::size_t(c)].model = "Null Camera";
    s.configTree.edits = {{"dvrinfo\\samba", "enable", "1"}, {"dvrinfo\\samba", "exports", "1111111111111111"}};
    ASSERT_FALSE(Open(s));
    ClickTab(4);
    TFRAME_SelectDevice& share = *form->FRAME_SambaSelectCam;
    int visible = 0;
    for (int i = 0; i < 16; ++i) visible += share.Box(i) && share.Box(i)->isVisible();
    EXPECT_EQ(visible, 8);
    TickBox(share.Box(2));
    Click(form->BUTTON_Save);
    EXPECT_NE(Upload().find("exports=\"1101111100000000\""), std::string::npos);
}

// Adds the copy dialog to the fixture. QueueCopy prepares the answers, and the click on the copy
// button that follows opens the dialog and uses them up.
class CopyCam : public RemoteSetup4Form {
protected:
    // Ticks the boxes of the cameras numbered in `tick` and the groups of
    // `groups` (1 record, 2 motion, 3 schedule), then OK.
    void QueueCopy(std::vector<int> tick, std::vector<int> groups, std::vector<int>* checkedAfterTicks = nullptr) {
        dialogs.steps.push_back([tick, groups, checkedAfterTicks](QDialog& d) {
            // The cast relies on the queue order: this step must be the one the copy dialog takes,
            // so a step for another dialog may not be queued in its place.
            auto& dialog = static_cast<TFORM_K7RSUI4CopyCam&>(d);
            for (int camera : tick) TickBox(dialog.FRAME_SelectDevice->Box(camera - 1));
            // Read after the ticks and before OK, so it shows which further boxes a tick brought
            // along. Box gives null past the last camera, which ends the loop; the numbers stored
            // count from 1.
            if (checkedAfterTicks) {
                for (int i = 0; i < TFRAME_SelectDevice::kMaxItems && dialog.FRAME_SelectDevice->Box(i); ++i) {
                    if (dialog.FRAME_SelectDevice->Box(i)->isChecked()) checkedAfterTicks->push_back(i + 1);
                }
            }
            TImageBtn* buttons[] = {dialog.IMAGEBTN_1, dialog.IMAGEBTN_2, dialog.IMAGEBTN_3};
            for (int g : groups) QTest::mouseClick(buttons[g - 1], Qt::LeftButton);
            QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
            // Matters just when OK did not close the dialog; it is then rejected, and the test
            // goes on without a copy.
            return int(QDialog::Rejected);
        });
    }
    // Cameras count from 0 here, unlike the numbers given to QueueCopy. The count starts at 0 in
    // case the call leaves it untouched.
    long Rules(int camera) {
        long n = 0;
        form->RemoteSetup1->GetScheduleRuleCount(camera, &n);
        return n;
    }
};

// Ticking one camera can tick others that share its link group. With "kp", 6 brings 5 to 8. With
// "kp+" the partners lie four apart: 8 brings 4 on eight cameras, 9 brings 5 on sixteen, while 13
// stands alone. The last product links none. Camera 1 appears in each expected list because it is
// the source.
TEST_F(CopyCam, LinkGroupsFollowTheProduct) {
    const struct {
        const char* product;
        int cameras;
        int tick;
        std::vector<int> checked;
    } cases[] = {
        {"kp", 16, 6, {1, 5, 6, 7, 8}},
        {"kp+", 8, 8, {1, 4, 8}},
        {"kp+", 16, 9, {1, 5, 9}},
        {"kp+", 16, 13, {1, 13}},
        {"hx1600", 8, 3, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.tick));
        dvrsim::DeviceState s = Dvr4("7.43", c.cameras);
        s.product = c.product;
        ASSERT_FALSE(Open(s));
        std::vector<int> checked;
        // A group is chosen although the test is about the boxes, since OK does not close the
        // dialog without one.
        QueueCopy({c.tick}, {2}, &checked);
        Click(form->BUTTON_CopyCam);
        EXPECT_EQ(checked, c.checked) << "camera 1 is the source, checked and disabled";
        // A reload shows the DVR's own resolutions of the camera, whatever
        // the product.
        form->RemoteSetup1LoadConfig(RMSETUP_LOAD_OK);
        EXPECT_EQ(form->COMBOBOX_Camres->count(), 3);
        EXPECT_EQ(form->COMBOBOX_Camres->currentText(), "704*480");
        form.reset();
        dvr.reset();
    }
}

TEST_F(CopyCam, OkNeedsAGroupAndCancelCopiesNothing) {
    ASSERT_FALSE(Open(Dvr4()));
    const std::string before = Stored();
    dialogs.steps.push_back([](QDialog& d) {
        auto& dialog = static_cast<TFORM_K7RSUI4CopyCam&>(d);
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "OK without a group stays open";
        // Pressing a group before Cancel makes the dialog ready to copy, so it is the Cancel
        // button that prevents the copy and not a missing choice.
        QTest::mouseClick(dialog.IMAGEBTN_1, Qt::LeftButton);
        EXPECT_TRUE(dialog.IMAGEBTN_1->Down());
        QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    Click(form->BUTTON_CopyCam);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Warning: Nothing to copy, Select Setting"}));
    form->RemoteSetup1->Save();
    EXPECT_EQ(Posts(), 1);
}

// The destinations start with more rules than the source, five and three against two, so a copy
// that just overwrote matching entries would leave some behind. Paths count cameras from 0: cam#1
// is camera 2, whose two existing rules are joined by rule#2 to rule#4. Camera 1 is in the tick
// list as well, to show that clicking the source changes nothing.
TEST_F(CopyCam, TheScheduleCopyLeavesExactlyTheSourcesRules) {
    dvrsim::DeviceState s = Dvr4("7.43", 4);
    // Camera 3 holds rules numbered 3, 5 and 7; camera 2 holds five.
    s.configTree.edits = {{"dvrinfo\\camera\\cam#2\\schedule\\rule#0", "no", "3"},
                          {"dvrinfo\\camera\\cam#2\\schedule\\rule#1", "no", "5"},
                          {"dvrinfo\\camera\\cam#2\\schedule\\rule#2", "no", "7"}};
    for (int r = 2; r < 5; ++r) {
        s.configTree.edits.push_back(
            {"dvrinfo\\camera\\cam#1\\schedule\\rule#" + std::to_string(r), "no", std::to_string(r + 1)});
    }
    ASSERT_FALSE(Open(s));
    ASSERT_EQ(Rules(0), 2);
    ASSERT_EQ(Rules(1), 5);
    ASSERT_EQ(Rules(2), 3);
    const std::string motionBefore = At("supervision\\dvrinfo\\camera\\cam", "enable", 1);
    QueueCopy({1, 2, 3}, {3});
    Click(form->BUTTON_CopyCam);
    EXPECT_EQ(Rules(0), 2) << "the source is never a destination";
    EXPECT_EQ(Rules(1), 2);
    EXPECT_EQ(Rules(2), 2);
    EXPECT_EQ(Rules(3), 2);
    // Compares the second rule of camera 1 with that of camera 3, which carried number 5 before.
    // Equal numbers and rates show that the contents were replaced and not just the count brought
    // down.
    ScheduleRuleData a{}, b{};
    form->RemoteSetup1->GetScheduleRule(0, 1, &a);
    form->RemoteSetup1->GetScheduleRule(2, 1, &b);
    EXPECT_EQ(a.RuleNo, b.RuleNo);
    EXPECT_EQ(a.FullRecordRate, b.FullRecordRate);
    // The camera's own enable attribute lies outside the schedule and must survive a copy of group
    // 3.
    EXPECT_EQ(At("supervision\\dvrinfo\\camera\\cam", "enable", 1), motionBefore);
}

TEST_F(CopyCam, RecordSettingsAndMotionGoToTheTickedCameras) {
    ASSERT_FALSE(Open(Dvr4("7.43", 4)));
    // The page shows camera 1: its signature is set there (the copy writes
    // the page back first), its motion sensitivity in the document.
    Choose(form->COMBOBOX_DS, 1);
    // SetCam writes straight to the document with cameras from 0, so 0 is the source and 3 is
    // camera 4. The destination starts with values that differ from the source in both groups,
    // which makes it visible which group was copied.
    form->RemoteSetup1->SetCam(0, "srate", "7");
    form->RemoteSetup1->SetCam(3, "sign", "0");
    form->RemoteSetup1->SetCam(3, "srate", "2");
    QueueCopy({4}, {2});
    Click(form->BUTTON_CopyCam);
    std::string sign, srate;
    form->RemoteSetup1->GetCam(3, "srate", &srate);
    form->RemoteSetup1->GetCam(3, "sign", &sign);
    EXPECT_EQ(srate, "7");
    EXPECT_EQ(sign, "0") << "motion only: the record settings stay";
    // The second copy takes the record group alone. Its sign of "1" comes from the choice made on
    // the page and not from a SetCam call, so it arrives at camera 4 because the page was written
    // back before the copy.
    QueueCopy({4}, {1});
    Click(form->BUTTON_CopyCam);
    form->RemoteSetup1->GetCam(3, "sign", &sign);
    EXPECT_EQ(sign, "1");
}

}  // namespace
