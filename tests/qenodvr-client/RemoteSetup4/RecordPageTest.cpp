// The record page of the generation-4 form, its detection dialog, schedule
// list and schedule wizard against the simulator, worked through the
// controls the operator uses; what the setup object holds afterwards and
// what "Save To DVR" posts.
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QAbstractItemView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Motion.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Schedule.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4ScheduleDialog.h"
#include "qenodvr-client/libqenodvr/TFMotionSetup.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup4.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

using Edit = dvrsim::ConfigTreeSetup::Edit;

// Boxes and dialogs as the operator meets them: each runs its own nested
// loop; a dialog is worked by the next queued step, a message box is
// answered with OK.
class RecordPageDialogs final : public cmsmain::Dialogs {
public:
    using Step = std::function<int(QDialog&)>;
    // Takes over the process-wide dialog hook until destruction, so the forms of a test must be
    // gone before this object is.
    RecordPageDialogs() { cmsmain::InstallDialogs(this); }
    ~RecordPageDialogs() override { cmsmain::InstallDialogs(nullptr); }

    void Message(QWidget* owner, const std::string& text, const std::string& caption, Icon) override {
        // Caption and text are kept as one string, "Warning: ...", so a test checks both and the
        // order of the boxes in one comparison.
        boxes.push_back(caption + ": " + text);
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok, owner);
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
    }
    int Exec(QDialog& dialog) override {
        // Records the order in which dialogs open, whether or not a step was waiting for them.
        runs.push_back(dialog.objectName().toStdString());
        // Fallback for a dialog nobody queued a step for: it is rejected at once, so the test goes
        // on instead of hanging, and its name lands in `unexpected`.
        Step step = [](QDialog&) { return int(QDialog::Rejected); };
        if (!steps.empty()) {
            // The step leaves the queue before it runs. A step that opens another dialog, such as
            // the list's "Add", comes back into Exec while still running and must find the next
            // step at the front. Steps are therefore queued in the order the dialogs open, not the
            // order they close.
            step = std::move(steps.front());
            steps.pop_front();
        } else {
            unexpected.push_back(dialog.objectName().toStdString());
        }
        // Queued ahead of exec(), so it runs in the dialog's own loop once that has started. The
        // step is captured by copy because `step` is a local of this call.
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            const int result = step(dialog);
            // A step that pressed OK or Cancel has already closed the dialog, and that button's
            // result stands. The returned value counts only while the dialog is still open.
            if (dialog.isVisible()) dialog.done(result);
        });
        return dialog.exec();
    }

    std::vector<std::string> boxes;
    std::vector<std::string> runs;
    std::vector<std::string> unexpected;
    std::deque<Step> steps;
};

void Click(QWidget* w) {
    // A failed ASSERT leaves only this helper; the calling test goes on. The enabled check is
    // needed because a click on a disabled widget is silently ignored.
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

void Tick(QAbstractButton* box) {
    ASSERT_NE(box, nullptr);
    // Aims at the indicator near the left edge. A check box reacts only over its indicator and
    // label, so the middle of a wide box with a short label could miss.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
    QApplication::processEvents();
}

// Walks to the entry key by key, so the box's change handler also runs for the entries passed on
// the way. The index must exist: the loops end only when it is reached. Use PickItem where passing
// entries has effects of its own.
void Choose(QComboBox* box, int index) {
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
    QApplication::processEvents();
}

// Opens the list and clicks the item: one choice, as the operator makes it.
void PickItem(QComboBox* box, int index) {
    ASSERT_GE(index, 0);
    box->showPopup();
    // The popup must be laid out before visualRect() is asked for the item's place, or the click
    // could land elsewhere.
    QApplication::processEvents();
    QAbstractItemView* view = box->view();
    const QRect at = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
    QApplication::processEvents();
    EXPECT_EQ(box->currentIndex(), index);
}

// Runs the window's events until `done` holds or `ms` passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
    // Checks before each wait of 10 ms and once more at the end, so a condition met during the
    // last wait still counts. The limit adds up nominal waits, so the real time may be longer.
    for (int waited = 0; !done() && waited < ms; waited += 10) QTest::qWait(10);
    return done();
}

void ChooseText(QComboBox* box, const QString& text) {
    // A text that is not in the list gives -1, and Choose would never get there; the ASSERT stops
    // it first.
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    Choose(box, at);
}

void Retype(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    // The box is emptied first and then typed into key by key, so its filter sees each step: "99"
    // arrives as "", "9", "99". An empty `text` leaves the box empty.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

std::string Print(const TiXmlDocument& doc) {
    std::string text;
    XmlPrintDocument(doc, text);
    return text;
}

// Where two trees differ: "path@attribute" for an attribute changed, added
// or removed, "path+" and "path-" for elements only one tree has.
void DiffElements(const TiXmlElement* a, const TiXmlElement* b, const std::string& path, std::set<std::string>& out) {
    // First pass finds attributes of `a` that differ in `b` or are missing there; the second adds
    // those only `b` has. Both kinds get the same "@" mark.
    for (const TiXmlAttribute* x = a->FirstAttribute(); x; x = x->Next()) {
        const char* other = b->Attribute(x->Name());
        if (!other || std::string(other) != x->Value()) out.insert(path + "@" + x->Name());
    }
    for (const TiXmlAttribute* y = b->FirstAttribute(); y; y = y->Next()) {
        if (!a->Attribute(y->Name())) out.insert(path + "@" + y->Name());
    }
    // Counts siblings of one name from zero, so the third rule of a schedule is reported as
    // "rule#2".
    std::map<std::string, int> seen;
    const TiXmlElement* cb = b->FirstChildElement();
    // Children are paired by position, not by name. Once one list runs out, the rest of the other
    // is reported as "-" or "+". Two different names at the same position give "~" and are not
    // descended into, so an element inserted in the middle shows up as a run of differences. Text
    // between elements is not compared.
    for (const TiXmlElement* ca = a->FirstChildElement(); ca || cb; ca = ca ? ca->NextSiblingElement() : nullptr) {
        const TiXmlElement* e = ca ? ca : cb;
        const std::string name = e->Value();
        const std::string at = path + "/" + name + "#" + std::to_string(seen[name]++);
        if (ca && cb && name == cb->Value()) DiffElements(ca, cb, at, out);
        else if (ca && !cb) out.insert(at + "-");
        else if (!ca && cb) out.insert(at + "+");
        else out.insert(at + "~");
        if (cb) cb = cb->NextSiblingElement();
    }
}

std::set<std::string> DiffTrees(const std::string& before, const std::string& after) {
    TiXmlDocument a, b;
    EXPECT_TRUE(XmlParse(&a, before.c_str()));
    EXPECT_TRUE(XmlParse(&b, after.c_str()));
    std::set<std::string> out;
    // An unreadable document without a root yields an empty set, which looks like "no difference";
    // the two EXPECTs above are what makes the test fail then.
    if (a.RootElement() && b.RootElement()) DiffElements(a.RootElement(), b.RootElement(), "", out);
    return out;
}

dvrsim::DeviceState RecordDvr(const char* api = "7.43", int channels = 4) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.Normalize();
    // Runs after Normalize() and covers the cameras as they stand then. Tests that need another
    // model overwrite single entries afterwards.
    for (auto& camera : s.cameras) camera.model = "HX31";
    return s;
}

class RecordPage : public ::testing::Test {
protected:
    // Returns true when connecting failed, as Connect does, hence ASSERT_FALSE(Open(...)) in the
    // tests. The server is started first because the form needs its port.
    bool Open(dvrsim::DeviceState state) {
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        EXPECT_TRUE(dvr->Start());
        form = std::make_unique<TDVRRemoteSetup4>();
        form->InitControl(1);
        form->SetServer("127.0.0.1", dvr->Port(), "admin", "admin", 0, 0);
        const bool failed = form->Connect();
        form->show();
        QApplication::processEvents();
        return failed;
    }
    void Close() {
        // The form goes first, while its server still answers. A test that ends without Close gets
        // the same order from the members' reverse destruction.
        form.reset();
        dvr.reset();
    }
    // `camera` counts from zero, while PickCamera takes the number shown in the list: after
    // PickCamera(2) the values are read with Cam(1, ...).
    std::string Cam(int camera, const char* attr) const {
        std::string value;
        form->RemoteSetup1->GetCam(camera, attr, &value);
        return value;
    }
    void PickCamera(int number) { ChooseText(form->COMBOBOX_Camno, QString::number(number)); }
    std::string Document() const { return Print(*form->RemoteSetup1->ConfigDocument()); }
    // The configuration as the simulator holds it, read under its own access function; empty if it
    // has no "all" part.
    std::string Stored() const {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.parts.find("all");
            return it == s.configTree.parts.end() ? std::string() : it->second;
        });
    }
    // The document of the last post, without its form framing.
    std::string PostedDocument() const {
        const std::string body = dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.uploads.find("all");
            return it == s.configTree.uploads.end() ? std::string() : it->second;
        });
        const auto post = dvr->Requests("/qaxil/config/set-config.php");
        if (post.empty()) return {};
        const std::string type = post.back().Header("Content-Type");
        // 9 is the length of "boundary=". The boundary is taken up to the end of the header, so it
        // has to be the last parameter.
        const std::string boundary = type.substr(type.find("boundary=") + 9);
        const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"all\"\r\n\r\n";
        const std::string tail = "\r\n--" + boundary + "--\r\n";
        EXPECT_EQ(body.compare(0, head.size(), head), 0);
        EXPECT_GE(body.size(), head.size() + tail.size());
        // Without this return the subtraction below would wrap round on a short body, and substr
        // would hand back a wrong piece instead of nothing.
        if (body.size() < head.size() + tail.size()) return {};
        EXPECT_EQ(body.substr(body.size() - tail.size()), tail);
        return body.substr(head.size(), body.size() - head.size() - tail.size());
    }
    // The loaded tree as the setup object prints it.
    std::string LoadedPrinted(const std::string& loaded) const {
        // Parsing and printing once with the same printer removes differences of layout, so that a
        // comparison with a posted document shows only differences of content.
        TiXmlDocument tree;
        EXPECT_TRUE(XmlParse(&tree, loaded.c_str()));
        return Print(tree);
    }
    // Each load of the configuration asks for this path, so a rise by one between two calls means
    // one reload.
    int Gets() const { return int(dvr->Requests("/qaxil/config/get-config.php").size()); }
    long Rules(int camera) const {
        long n = 0;
        form->RemoteSetup1->GetScheduleRuleCount(camera, &n);
        return n;
    }
    // `index` is the position in the camera's list, not the rule's number: with rules numbered 3,
    // 5 and 7, index 1 gives rule 5.
    ScheduleRuleData Rule(int camera, int index) const {
        auto rule = std::make_unique<ScheduleRuleData>();
        form->RemoteSetup1->GetScheduleRule(camera, index, rule.get());
        return *rule;
    }

    // Declared first and so destroyed last: the form and the server are gone before the dialog
    // hook is taken out.
    RecordPageDialogs dialogs;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TDVRRemoteSetup4> form;
};

TEST_F(RecordPage, AListStartingAtTwoEditsCameraIndexOne) {
    dvrsim::DeviceState s = RecordDvr("7.43", 4);
    // The null camera gets no entry, so list positions and camera indexes part: entry 0 reads "2"
    // and stands for index 1. Code that used the list position as camera index would write to the
    // wrong camera here.
    s.cameras[0].model = "Null Camera";
    s.cameras[2].model = "DVR";
    ASSERT_FALSE(Open(s));
    EXPECT_EQ(form->COMBOBOX_Camno->itemText(0), "2");
    EXPECT_EQ(form->m_selCamera, 1);
    EXPECT_EQ(form->EDIT_Cameraname->text().toStdString(), Cam(1, "name"));
    EXPECT_TRUE(form->BUTTON_CopyCam->isEnabled());
    Retype(form->EDIT_Cameraname, "Gate 2]");
    // Choosing another camera is what stores the edits of the one being left; the name is looked
    // up only afterwards.
    PickCamera(3);
    EXPECT_EQ(Cam(1, "name"), "Gate 2]");
    EXPECT_FALSE(form->BUTTON_CopyCam->isEnabled()) << "camera index 2 is an IP camera";
    // An IP camera: name, status, signature and the OSD corners only.
    EXPECT_TRUE(form->EDIT_Cameraname->isVisible());
    EXPECT_TRUE(form->COMBOBOX_CamStatus->isVisible());
    EXPECT_TRUE(form->COMBOBOX_DS->isVisible());
    EXPECT_TRUE(form->COMBOBOX_TimePos->isVisible());
    // These controls belong to cameras the DVR records itself and must be hidden for index 2,
    // whose model is "DVR".
    for (QWidget* w : std::initializer_list<QWidget*>{form->COMBOBOX_Camres, form->COMBOBOX_Quality_new,
                                                      form->LABEL_Format, form->COMBOBOX_SDS, form->COMBOBOX_Audio,
                                                      form->COMBOBOX_Codec}) {
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    }
    // An emptied name is saved as the camera's number.
    PickCamera(2);
    // The fallback is the camera's own number, "2", not its place in the list, which would give 1.
    Retype(form->EDIT_Cameraname, "");
    PickCamera(4);
    EXPECT_EQ(Cam(1, "name"), "2");
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(RecordPage, CodecAndResolutionByVersion) {
    // 6.25: the codec box shows, empty; resolutions from "resxylist".
    dvrsim::DeviceState s = RecordDvr("6.25", 2);
    ASSERT_FALSE(Open(s));
    EXPECT_TRUE(form->COMBOBOX_Codec->isVisible());
    EXPECT_EQ(form->COMBOBOX_Codec->count(), 0);
    EXPECT_EQ(Items(form->COMBOBOX_Camres), QStringList({"352*240", "704*240", "704*480"}));
    EXPECT_EQ(form->COMBOBOX_Camres->currentText(), "704*480");
    EXPECT_FALSE(form->COMBOBOX_SDS->isVisible());
    Close();

    // 6.30: both from the recording configuration; another codec offers
    // its own resolutions at its default, and the save writes both.
    s = RecordDvr("6.30", 2);
    // The second codec of the list is renamed to match the stored type. That makes it known and
    // gives it a resolution list of its own, two entries against the three of "H.264".
    s.configTree.edits = {{"dvrinfo\\camera\\cam#0\\recording\\codec", "type", "mpeg4"},
                          {"dvrinfo\\camera\\cam#0\\recording\\codec_list\\codec#1", "name", "mpeg4"},
                          {"dvrinfo\\camera\\cam#0\\recording\\resolution", "resxy", "704*240"}};
    ASSERT_FALSE(Open(s));
    EXPECT_EQ(Items(form->COMBOBOX_Codec), QStringList({"H.264", "mpeg4", "MJPEG"}));
    EXPECT_EQ(form->COMBOBOX_Codec->currentText(), "mpeg4");
    EXPECT_EQ(Items(form->COMBOBOX_Camres), QStringList({"352*240", "704*240"}));
    EXPECT_EQ(form->COMBOBOX_Camres->currentText(), "704*240");
    EXPECT_TRUE(form->COMBOBOX_SDS->isVisible()) << "mpeg4 offers the enhancement";
    // Going from "mpeg4" to "H.264" has to refill the resolutions, select 704*480 in place of
    // 704*240 and hide the enhancement box again.
    PickItem(form->COMBOBOX_Codec, 0);
    EXPECT_EQ(Items(form->COMBOBOX_Camres), QStringList({"352*240", "704*240", "704*480"}));
    EXPECT_EQ(form->COMBOBOX_Camres->currentText(), "704*480") << "the codec's default";
    EXPECT_FALSE(form->COMBOBOX_SDS->isVisible());
    // Leaving camera 1 triggers the save whose two values are checked next.
    PickCamera(2);
    EXPECT_EQ(Cam(0, "codec"), "H.264");
    EXPECT_EQ(Cam(0, "resxy"), "704*480");
    Close();

    // 7.00: filled, the codec box hidden, the codec sent but not stored.
    s = RecordDvr("7.00", 2);
    ASSERT_FALSE(Open(s));
    EXPECT_FALSE(form->COMBOBOX_Codec->isVisible());
    EXPECT_EQ(form->COMBOBOX_Codec->currentText(), "H.264");
    EXPECT_EQ(form->COMBOBOX_Camres->currentText(), "704*480");
    Close();

    // A codec the configuration does not list: both lists unselected, and
    // nothing of them written back.
    s = RecordDvr("6.30", 2);
    // "H.265" is stored but not in the codec list, so neither box has a selection. Saving on the
    // way to camera 2 must then skip both values; writing the empty selections would destroy a
    // setting the operator never touched.
    s.configTree.edits = {{"dvrinfo\\camera\\cam#0\\recording\\codec", "type", "H.265"}};
    ASSERT_FALSE(Open(s));
    EXPECT_EQ(form->COMBOBOX_Codec->currentIndex(), -1);
    EXPECT_EQ(form->COMBOBOX_Camres->currentIndex(), -1);
    PickCamera(2);
    EXPECT_EQ(Cam(0, "codec"), "H.265");
    EXPECT_EQ(Cam(0, "resxy"), "704*480");
}

TEST_F(RecordPage, AnHX55ResolutionGoesToItsGroupOfFour) {
    dvrsim::DeviceState s = RecordDvr("6.25", 8);
    for (auto& camera : s.cameras) camera.model = "HX55";
    ASSERT_FALSE(Open(s));
    // Camera 6 is index 5, and its group of four covers indexes 4 to 7, shown as 5,6,7,8. The loop
    // below checks that the first four keep 704*480.
    PickCamera(6);
    // One mouse choice, one message: walking there by keyboard from 704*480 would pass 704*240 on
    // the way.
    PickItem(form->COMBOBOX_Camres, 0);
    ASSERT_EQ(dialogs.boxes, (std::vector<std::string>{"Remote Setup: The change of resolution will be applied to "
                                                       "camera 5,6,7,8."}));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(Cam(c, "resxy"), c >= 4 ? "352*240" : "704*480") << c;
}

TEST_F(RecordPage, TheOsdPreviewAndAudioFollowTheLists) {
    dvrsim::DeviceState s = RecordDvr("7.43", 3);
    // One onboard input and two card inputs make three devices. Entry 0 is "Disable", so the
    // entry's position equals the device number.
    s.configTree.onboardAudio = 1;
    s.configTree.cardAudio = 2;
    ASSERT_FALSE(Open(s));
    // Device 1 (on board) serves camera 1, cards 1 and 2 cameras 2 and 3.
    EXPECT_EQ(Items(form->COMBOBOX_Audio),
              QStringList({"Disable", "On Board (Cam1)", "Card Audio 1(Cam2)", "Card Audio 2(Cam3)"}));
    EXPECT_EQ(form->COMBOBOX_Audio->currentIndex(), 1);
    // Device 3 served camera 3. Giving it to camera 1 frees device 1, whose entry loses its
    // "(Cam1)" and keeps only the trailing blank, and takes the input away from camera 3.
    PickItem(form->COMBOBOX_Audio, 3);
    EXPECT_EQ(Items(form->COMBOBOX_Audio), QStringList({"Disable", "On Board ", "Card Audio 1(Cam2)", "Card Audio 2(Cam1)"}));
    std::string audio;
    // The camera is counted from one here, unlike in Cam().
    form->RemoteSetup1->GetDeviceInfo("audio", 3, "audio_no", &audio);
    EXPECT_EQ(audio, "disable") << "the input left camera 3";

    // Sixteen letters, one more than the preview shows: it cuts after the fifteenth and adds dots,
    // with the camera's number in front.
    Retype(form->EDIT_Cameraname, "ABCDEFGHIJKLMNOP");
    // Time and name have labels of their own even at the same position: position 2 is label 6 for
    // the time and label 4 for the name.
    Choose(form->COMBOBOX_TimePos, 2);
    Choose(form->COMBOBOX_CamnamePos, 2);
    EXPECT_EQ(form->LABEL_Preview[6]->text(), "2026/12/17 12:00:00");
    EXPECT_EQ(form->LABEL_Preview[4]->text(), "[1] ABCDEFGHIJKLMNO...");
    Choose(form->COMBOBOX_CamnamePos, 1);
    // Moving the name must clear its old label, or it would appear twice in the preview.
    EXPECT_EQ(form->LABEL_Preview[4]->text(), "");
    EXPECT_EQ(form->LABEL_Preview[1]->text(), "[1] ABCDEFGHIJKLMNO...");
}

TEST_F(RecordPage, ModelsWithTheirOwnAudioHideTheEnhancement) {
    dvrsim::DeviceState s = RecordDvr("6.30", 3);
    s.cameras[0].model = "HX59";
    s.cameras[1].model = "HX54";
    // All three cameras get the codec that offers the enhancement, so where the box stays hidden
    // the model is the reason. Camera 3 keeps "HX31" and is the counter-check at the end.
    for (int c = 0; c < 3; ++c) {
        const std::string cam = "dvrinfo\\camera\\cam#" + std::to_string(c) + "\\recording\\";
        s.configTree.edits.push_back({cam + "codec", "type", "mpeg4"});
        s.configTree.edits.push_back({cam + "codec_list\\codec#1", "name", "mpeg4"});
        s.configTree.edits.push_back({cam + "resolution", "resxy", "704*240"});
    }
    ASSERT_FALSE(Open(s));
    // HX59 records with the enhancement on, whatever was stored.
    EXPECT_EQ(Cam(0, "save_disk_space"), "enable");
    EXPECT_FALSE(form->COMBOBOX_SDS->isVisible());
    // This model switches its own sound on or off, so the list has two plain entries instead of
    // the DVR's inputs.
    EXPECT_EQ(Items(form->COMBOBOX_Audio), QStringList({"Disable", "Enable"}));
    EXPECT_EQ(form->COMBOBOX_Audio->currentText(), "Enable");
    PickItem(form->COMBOBOX_Audio, 0);
    std::string audio;
    form->RemoteSetup1->GetDeviceInfo("audio", 1, "audio_no", &audio);
    EXPECT_EQ(audio, "disable");
    Retype(form->EDIT_Cameraname, "");
    // The name fallback holds for this model too: leaving camera 1 with an empty name stores "1".
    PickCamera(2);
    EXPECT_EQ(Cam(0, "name"), "1");
    EXPECT_FALSE(form->COMBOBOX_SDS->isVisible());
    PickCamera(3);
    EXPECT_TRUE(form->COMBOBOX_SDS->isVisible());
}

TEST_F(RecordPage, ACameraWithoutCamerasShowsThePanel) {
    dvrsim::DeviceState s = RecordDvr("7.43", 2);
    for (auto& camera : s.cameras) camera.model = "Null Camera";
    // A DVR with null cameras only still connects; the missing cameras show in the page, not as a
    // failed load.
    ASSERT_FALSE(Open(s));
    // The member is reached through a cast to QLabel, since the message is the label's own text.
    auto* panel = qobject_cast<QLabel*>(form->PANEL_NoCam);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->text(), "No valid cameras. Please add Cameras frist with DVR.");
    EXPECT_FALSE(form->Panel2->isVisible());
    EXPECT_FALSE(form->Panel3->isVisible());
}

// Adds nothing to the fixture; it only groups the detection tests under a name of their own.
class Detection : public RecordPage {};

TEST_F(Detection, TheDialogByVersionAndWhatItWrites) {
    // The two versions lie on either side of the change in the note's visibility and in the
    // snapshot path.
    for (const char* api : {"6.30", "6.40"}) {
        SCOPED_TRACE(api);
        const bool newer = std::string(api) == "6.40";
        dvrsim::DeviceState s = RecordDvr(api, 2);
        // Camera 2 gets values the dialog's lists contain, so its boxes open with a selection.
        // Camera 1 keeps the simulator's values and serves to show that nothing spills over.
        s.configTree.edits = {{"dvrinfo\\camera\\cam#1\\motion\\sensitive", "level", "80"},
                              {"dvrinfo\\camera\\cam#1\\mask", "status", "enable"},
                              {"dvrinfo\\camera\\cam#1\\mask", "sensitive", "100"}};
        ASSERT_FALSE(Open(s));
        PickCamera(2);
        // The whole printed tree is compared after Cancel, so a stray write to any camera or
        // attribute would show.
        const std::string before = Document();
        // Cancel writes nothing, whatever was changed.
        dialogs.steps.push_back([&](QDialog& d) {
            auto& dialog = static_cast<TFORM_K7RSUI4Motion&>(d);
            EXPECT_EQ(dialog.LABEL_NoteTxt->isVisible(), newer);
            // rfind with start 0 returning 0 means "begins with", so parameters further on in the
            // path are left open. The 1 is the zero-based index of camera 2.
            EXPECT_EQ(dialog.TFRAME_DvrSnapshot1->RequestPath().rfind(
                          newer ? "/qaxil/device/camera?camera=1" : "/qaxil/misc/channel-snapshot?channel=1", 0),
                      0u)
                << dialog.TFRAME_DvrSnapshot1->RequestPath();
            EXPECT_EQ(dialog.COMBOBOX_Sensitivity->currentText(), "80");
            EXPECT_EQ(dialog.COMBOBOX_Status->currentText(), "Enable");
            EXPECT_EQ(dialog.COMBOBOX_MaskSensitivity->currentText(), "100");
            // Changes the area and the status before cancelling, so there is something Cancel has
            // to throw away.
            Click(dialog.BUTTON_ClearAll);
            Choose(dialog.COMBOBOX_Status, 1);
            EXPECT_FALSE(dialog.COMBOBOX_MaskSensitivity->isEnabled()) << "Disable greys the mask sensitivity";
            Click(dialog.BitBtn2);
            return int(QDialog::Rejected);
        });
        Click(form->BITBTN_Detect);
        EXPECT_EQ(Document(), before);
        // OK writes the four values, the mask sensitivity also while greyed.
        dialogs.steps.push_back([&](QDialog& d) {
            auto& dialog = static_cast<TFORM_K7RSUI4Motion&>(d);
            Click(dialog.BUTTON_ClearAll);
            Choose(dialog.COMBOBOX_Sensitivity, 0);
            Choose(dialog.COMBOBOX_Status, 1);
            Click(dialog.BitBtn1);
            return int(QDialog::Accepted);
        });
        Click(form->BITBTN_Detect);
        // "Clear All" stores an area of 300 zeros, an explicit empty area and not an empty string.
        EXPECT_EQ(Cam(1, "sensor"), std::string(300, '0'));
        EXPECT_EQ(Cam(1, "srate"), "10");
        EXPECT_EQ(Cam(1, "mask_status"), "disable");
        EXPECT_EQ(Cam(1, "mask_sensitive"), "100");
        EXPECT_EQ(Cam(0, "srate"), "5") << "the other camera stays";
        EXPECT_TRUE(dialogs.unexpected.empty());
        Close();
    }
}

TEST_F(Detection, APictureReachesTheAreaAndUnreadableValuesStay) {
    dvrsim::DeviceState s = RecordDvr("6.40", 1);
    // The simulator's sensitivities ("5" and "3") name no item.
    ASSERT_FALSE(Open(s));
    // Kept from before the dialog opens, to compare with the area it shows and with what OK writes
    // back.
    const std::string sensor = Cam(0, "sensor");
    int pictures = 0;
    dialogs.steps.push_back([&](QDialog& d) {
        auto& dialog = static_cast<TFORM_K7RSUI4Motion&>(d);
        EXPECT_EQ(dialog.COMBOBOX_Sensitivity->currentIndex(), -1);
        EXPECT_EQ(dialog.COMBOBOX_MaskSensitivity->currentIndex(), -1);
        EXPECT_EQ(dialog.FMOTIONSETUP_Preview->GetMaskText(), sensor);
        // Waits inside the step: qWait keeps events running, so the dialog can go on fetching its
        // picture. It must happen before OK, which closes the dialog.
        WaitFor([&] { return dialog.PicturesReceived() > 0; }, 10000);
        // Copied out because the dialog cannot be asked any more once the click on the button has
        // returned.
        pictures = dialog.PicturesReceived();
        // With no entry selected in either sensitivity box, OK has nothing valid to write and must
        // leave "5" and "3" alone.
        Click(dialog.BitBtn1);
        return int(QDialog::Accepted);
    });
    Click(form->BITBTN_Detect);
    EXPECT_GT(pictures, 0);
    EXPECT_EQ(Cam(0, "srate"), "5") << "OK leaves a sensitivity it could not show";
    EXPECT_EQ(Cam(0, "mask_sensitive"), "3");
    EXPECT_EQ(Cam(0, "sensor"), sensor);
    EXPECT_EQ(Cam(0, "mask_status"), "disable");
}

TEST_F(RecordPage, ARefusedSnapshotAsksToQuitAndNoReloads) {
    ASSERT_FALSE(Open(RecordDvr("7.43", 2)));
    // The number of loads so far; the reload after the answer "No" is recognised by exactly one
    // more.
    const int loads = Gets();
    dvrsim::Fault huge;
    huge.pathPrefix = "/qaxil/misc/channel-snapshot";
    huge.replaceBody = true;
    // A body of 5 MiB, 5,242,880 bytes, for a snapshot. `times` is 1, so only one request gets it
    // and the requests after it are answered normally again.
    huge.body = std::string(5u << 20, 'x');
    huge.times = 1;
    dvr->AddFault(huge);
    bool asked = false;
    // The message box answers itself; the question that follows runs through Exec and takes this
    // step. "No" has to keep the form open and load again.
    dialogs.steps.push_back([&](QDialog&) {
        asked = true;
        return int(QMessageBox::No);
    });
    // No click starts this: the page fetches its snapshots by itself, so the test can only wait
    // for the question and then for the reload.
    EXPECT_TRUE(WaitFor([&] { return asked; }, 15000));
    EXPECT_TRUE(WaitFor([&] { return Gets() == loads + 1; }, 15000));
    EXPECT_EQ(dialogs.boxes.front(), "Error: DVR connection is cut off!");
    EXPECT_FALSE(form->isHidden());
    EXPECT_EQ(form->m_loadState, 4);
}

class ScheduleList : public RecordPage {
protected:
    // Works the list: `list` runs on it, wizard steps follow in the queue.
    void QueueList(std::function<void(TFORM_K7RSUI4Schedule&)> list, bool ok = true) {
        // Both arguments are captured by value, since the step runs long after QueueList has
        // returned. `list` may open further dialogs; the closing button is pressed only when they
        // are done.
        dialogs.steps.push_back([list, ok](QDialog& d) {
            auto& dialog = static_cast<TFORM_K7RSUI4Schedule&>(d);
            list(dialog);
            Click(ok ? dialog.BITBTN_Schedule_OK : dialog.BITBTN_Schedule_Cancel);
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
    }
    void QueueWizard(std::function<void(TFORM_K7RSUI4ScheduleDialog&)> wizard) {
        // The wizard function is expected to leave by one of the wizard's own buttons. If it
        // returns early, say after a failed ASSERT, Exec closes the wizard as rejected.
        dialogs.steps.push_back([wizard](QDialog& d) {
            wizard(static_cast<TFORM_K7RSUI4ScheduleDialog&>(d));
            return int(QDialog::Rejected);
        });
    }
    static void SelectRow(TFORM_K7RSUI4Schedule& list, int row) {
        QTreeWidget* view = list.LISTVIEW_Schedule;
        const QRect at = view->visualItemRect(view->topLevelItem(row));
        // Clicks on the viewport, whose coordinates visualItemRect uses; this selects the row as
        // the mouse would, which is what enables "Modify" and "Delete".
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at.center());
        QApplication::processEvents();
    }
    static QStringList Row(TFORM_K7RSUI4Schedule& list, int row) {
        QStringList cells;
        QTreeWidgetItem* item = list.LISTVIEW_Schedule->topLevelItem(row);
        // Seven columns: number, type, days, start, end, recording and rate. A row that does not
        // exist gives an empty list, so index it only when the row count is known.
        for (int c = 0; item && c < 7; ++c) cells << item->text(c);
        return cells;
    }
};

TEST_F(ScheduleList, AddModifyDeleteAndCancel) {
    ASSERT_FALSE(Open(RecordDvr("7.43", 2)));
    const std::string before = Document();
    // Cancel after an add, a modify and a delete leaves the tree.
    QueueList([&](TFORM_K7RSUI4Schedule& list) {
        EXPECT_EQ(list.LISTVIEW_Schedule->topLevelItemCount(), 2);
        // Nothing is selected yet, so there is no rule to modify.
        EXPECT_FALSE(list.BITBTN_Modify->isEnabled());
        Click(list.BITBTN_Add);
        EXPECT_EQ(list.LISTVIEW_Schedule->topLevelItemCount(), 3);
        EXPECT_EQ(Row(list, 2)[0], "003");
        SelectRow(list, 0);
        EXPECT_TRUE(list.BITBTN_Delete->isEnabled());
        Click(list.BITBTN_Delete);
        EXPECT_EQ(list.LISTVIEW_Schedule->topLevelItemCount(), 2);
        EXPECT_EQ(Row(list, 0)[0], "001");
        // Deleting renumbers what is left: of 001, 002 and 003 the first goes, and the other two
        // become 001 and 002.
        EXPECT_EQ(Row(list, 1)[0], "002") << "the old third rule";
    }, false);
    QueueWizard([](TFORM_K7RSUI4ScheduleDialog& w) {
        Click(w.BITBTN_ScheduleType_Next);
        // Day 2 is the one listed as "Tue". The hours 20 to 21 lie outside the existing rule, so
        // the overlap check lets the page through.
        Tick(w.CHECKBOX_Day[2]);
        Retype(w.CSPINEDIT_StartHour, "20");
        Retype(w.CSPINEDIT_EndHour, "21");
        ChooseText(w.COMBOBOX_Record, "fully");
        Click(w.BITBTN_Week_Next);
        Click(w.BITBTN_FullRecording_OK);
    });
    dialogs.steps.push_back([](QDialog&) { return int(QMessageBox::Ok); });  // "Are you sure ?"
    Click(form->Schedule);
    // The list works on a copy until OK: none of the three changes may reach the tree.
    EXPECT_EQ(Document(), before);
    EXPECT_TRUE(dialogs.unexpected.empty());

    // The same with OK: the list is what the camera keeps.
    QueueList([&](TFORM_K7RSUI4Schedule& list) {
        Click(list.BITBTN_Add);
        SelectRow(list, 0);
        Click(list.BITBTN_Delete);
        EXPECT_EQ(Row(list, 1), QStringList({"002", "week", "Tue", "20:0", "21:0", "fully", "max"}));
    });
    QueueWizard([](TFORM_K7RSUI4ScheduleDialog& w) {
        Click(w.BITBTN_ScheduleType_Next);
        Tick(w.CHECKBOX_Day[2]);
        Retype(w.CSPINEDIT_StartHour, "20");
        Retype(w.CSPINEDIT_EndHour, "21");
        ChooseText(w.COMBOBOX_Record, "fully");
        Click(w.BITBTN_Week_Next);
        ChooseText(w.COMBOBOX_FPS, "max");
        Click(w.BITBTN_FullRecording_OK);
    });
    dialogs.steps.push_back([](QDialog&) { return int(QMessageBox::Ok); });
    Click(form->Schedule);
    ASSERT_EQ(Rules(0), 2);
    // The old second rule has moved up to index 0 and is number 1 now; the added week rule follows
    // as number 2.
    EXPECT_EQ(Rule(0, 0).ScheduleType, SCHEDULE_TYPE_ROUTINE);
    EXPECT_EQ(Rule(0, 0).RuleNo, 1);
    const ScheduleRuleData added = Rule(0, 1);
    EXPECT_EQ(added.RuleNo, 2);
    EXPECT_EQ(added.Days[2], 1);
    EXPECT_EQ(added.StartTime.wHour, 20);
    EXPECT_EQ(added.RecordType, SCHEDULE_FULL_RECORD);
    // "max", chosen in the wizard, is stored as 0.
    EXPECT_EQ(added.FullRecordRate, 0);
    EXPECT_EQ(Rules(1), 2) << "the other camera's rules stay";
}

TEST_F(ScheduleList, OkOverRulesNumberedThreeFiveSevenLeavesExactlyTheList) {
    dvrsim::DeviceState s = RecordDvr("7.43", 2);
    // The DVR starts with two rules, so the edits for rule#2 make a third one. The numbers have
    // gaps, so they match neither the positions nor the range 1 to 3.
    s.configTree.edits = {{"dvrinfo\\camera\\cam#0\\schedule\\rule#0", "no", "3"},
                          {"dvrinfo\\camera\\cam#0\\schedule\\rule#1", "no", "5"},
                          {"dvrinfo\\camera\\cam#0\\schedule\\rule#2", "no", "7"},
                          {"dvrinfo\\camera\\cam#0\\schedule\\rule#2", "type", "week"}};
    ASSERT_FALSE(Open(s));
    ASSERT_EQ(Rules(0), 3);
    QueueList([](TFORM_K7RSUI4Schedule& list) {
        EXPECT_EQ(Row(list, 0)[0], "003");
        EXPECT_EQ(Row(list, 1)[0], "005");
        EXPECT_EQ(Row(list, 2)[0], "007");
    });
    // Nothing is changed in the list. OK must not renumber, add a rule beside an old one or leave
    // one behind: three rules go in and the same three, 3, 5 and 7, come out.
    Click(form->Schedule);
    ASSERT_EQ(Rules(0), 3);
    EXPECT_EQ(Rule(0, 0).RuleNo, 3);
    EXPECT_EQ(Rule(0, 1).RuleNo, 5);
    EXPECT_EQ(Rule(0, 2).RuleNo, 7);
    EXPECT_EQ(Rule(0, 1).ScheduleType, SCHEDULE_TYPE_ROUTINE);
}

TEST_F(ScheduleList, AModifiedWeekRuleKeepsItsTimes) {
    dvrsim::DeviceState s = RecordDvr("7.43", 1);
    // The end is set to a full hour other than 24, so hour and minute both have to survive the
    // trip through list, wizard and back.
    s.configTree.edits = {{"dvrinfo\\camera\\cam#0\\schedule\\rule#0\\timetable\\end", "hour", "12"},
                          {"dvrinfo\\camera\\cam#0\\schedule\\rule#0\\timetable\\end", "minute", "0"}};
    ASSERT_FALSE(Open(s));
    QueueList([](TFORM_K7RSUI4Schedule& list) {
        EXPECT_EQ(Row(list, 0)[3], "8:0");
        EXPECT_EQ(Row(list, 0)[4], "12:0");
        SelectRow(list, 0);
        Click(list.BITBTN_Modify);
        // Runs after the wizard has closed, because the click on "Modify" returns only then.
        EXPECT_EQ(Row(list, 0)[4], "12:0");
    });
    QueueWizard([](TFORM_K7RSUI4ScheduleDialog& w) {
        Click(w.BITBTN_ScheduleType_Next);
        EXPECT_EQ(w.CSPINEDIT_StartHour->text(), "8");
        EXPECT_EQ(w.CSPINEDIT_EndHour->text(), "12");
        // The minutes box is locked only for an end at 24, so 12 must leave it usable.
        EXPECT_TRUE(w.CSPINEDIT_EndMin->isEnabled());
        Click(w.BITBTN_Week_Next);
        // Failing here leaves the wizard function only; the wizard is then rejected and the checks
        // after the click still run.
        ASSERT_TRUE(w.BITBTN_EventRecording_OK->isVisible());
        Click(w.BITBTN_EventRecording_OK);
    });
    Click(form->Schedule);
    EXPECT_EQ(Rule(0, 0).StartTime.wHour, 8);
    EXPECT_EQ(Rule(0, 0).EndTime.wHour, 12);
    EXPECT_EQ(Rule(0, 0).EndTime.wMinute, 0);
}

class ScheduleWizard : public ScheduleList {
protected:
    // Opens the list and the wizard of a new rule on camera 1.
    void RunNew(std::function<void(TFORM_K7RSUI4ScheduleDialog&)> wizard) {
        // The list is cancelled at the end, so a rule made in the wizard does not reach the tree.
        // The click below returns only when both dialogs are closed, which is why the wizard
        // function may use the caller's locals.
        QueueList([](TFORM_K7RSUI4Schedule& list) { Click(list.BITBTN_Add); }, false);
        QueueWizard(std::move(wizard));
        Click(form->Schedule);
        EXPECT_TRUE(dialogs.unexpected.empty());
    }
};

TEST_F(ScheduleWizard, WeekAndRangeChecksStopTheirPage) {
    ASSERT_FALSE(Open(RecordDvr("7.43", 1)));
    RunNew([&](TFORM_K7RSUI4ScheduleDialog& w) {
        Click(w.BITBTN_ScheduleType_Next);
        ASSERT_EQ(w.PageControl->currentIndex(), 1);
        // No day is ticked yet, which gives the first message. Each refused "Next" adds one box
        // and stays on the page, so the list at the end follows the order of the clicks.
        Click(w.BITBTN_Week_Next);
        Tick(w.CHECKBOX_Day[1]);
        Retype(w.CSPINEDIT_StartHour, "10");
        Retype(w.CSPINEDIT_EndHour, "10");
        Click(w.BITBTN_Week_Next);
        // Every day 8:00-18:30 is the DVR's first rule.
        Retype(w.CSPINEDIT_EndHour, "11");
        // Monday 10 to 11 lies inside 8:00-18:30 and is refused as an overlap.
        Click(w.BITBTN_Week_Next);
        // An emptied hour fails when it is turned into a number, so this one comes as "Error" and
        // not as "Warning".
        Retype(w.CSPINEDIT_StartHour, "");
        Click(w.BITBTN_Week_Next);
        EXPECT_EQ(w.PageControl->currentIndex(), 1);
        Click(w.BITBTN_Week_Back);
        ChooseText(w.COMBOBOX_Week, "range");
        Click(w.BITBTN_ScheduleType_Next);
        ASSERT_EQ(w.PageControl->currentIndex(), 2);
        // There is one set of time boxes for both pages: the panel moves to the page in use, so
        // the hours typed before are still in it and are retyped here.
        EXPECT_EQ(w.PANEL_Schedule_Time->parentWidget(), w.PageControl->widget(2));
        Retype(w.CSPINEDIT_StartHour, "9");
        Retype(w.CSPINEDIT_EndHour, "9");
        // Equal times are refused on this page too, but with a text of its own.
        Click(w.BITBTN_Range_Next);
        EXPECT_EQ(w.PageControl->currentIndex(), 2);
        Click(w.BITBTN_Range_Cancel);
    });
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Warning: You must select one day a week at least.",
                                                       "Warning: Start time is equal end time.",
                                                       "Warning: Recording time overlap.",
                                                       "Error: '' is not a valid integer value",
                                                       "Warning: Start time or end time is error."}));
}

TEST_F(ScheduleWizard, TheHourBoxesTakeDigitsWithinTheirLimits) {
    ASSERT_FALSE(Open(RecordDvr("7.43", 1)));
    RunNew([](TFORM_K7RSUI4ScheduleDialog& w) {
        Click(w.BITBTN_ScheduleType_Next);
        // Order matters: the last row sets the end hour to 24, and the checks after the loop rely
        // on it. Letters are dropped and values above the limit are pulled down to it, while an
        // emptied box stays empty.
        const struct {
            TCSpinEdit* box;
            QString typed, kept;
        } cases[] = {
            {w.CSPINEDIT_StartHour, "1a2", "12"}, {w.CSPINEDIT_StartHour, "99", "23"},
            {w.CSPINEDIT_StartHour, "ab", "0"},   {w.CSPINEDIT_StartHour, "", ""},
            {w.CSPINEDIT_EndHour, "23", "23"},    {w.CSPINEDIT_EndMin, "77", "55"},
            {w.CSPINEDIT_EndHour, "30", "24"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            Retype(c.box, c.typed);
            EXPECT_EQ(c.box->text(), c.kept);
        }
        EXPECT_FALSE(w.CSPINEDIT_EndMin->isEnabled()) << "24 ends the day";
        EXPECT_EQ(w.CSPINEDIT_EndMin->text(), "0");
        // Going back to 23 has to unlock the minutes again; otherwise a passing 24 would fix them
        // at 0.
        Retype(w.CSPINEDIT_EndHour, "23");
        EXPECT_TRUE(w.CSPINEDIT_EndMin->isEnabled());
        Click(w.BITBTN_Week_Cancel);
    });
}

TEST_F(ScheduleWizard, RatesByVersionAndTheEventRateCutsTheNoEventList) {
    // Below 6.20 with a PAL camera: the fixed walk to "max" at 25.
    dvrsim::DeviceState s = RecordDvr("6.19", 1);
    s.configTree.signalFormat = "pal";
    ASSERT_FALSE(Open(s));
    // The lists are filled when the wizard opens, so they can be read on its first page and no
    // page has to be completed.
    RunNew([](TFORM_K7RSUI4ScheduleDialog& w) {
        EXPECT_EQ(Items(w.COMBOBOX_FPS).join(","), "1,2,3,4,5,6,7,8,10,12,15,20,max");
        EXPECT_EQ(w.COMBOBOX_PreRec->count(), 11) << "the built-in seconds below 6.20";
        Click(w.BITBTN_ScheduleType_Cancel);
    });
    Close();
    s = RecordDvr("6.40", 1);
    // The default event rate is a position in the DVR's list, and position 0 is "max".
    s.configTree.edits = {{"dvrinfo\\camera\\cam#0\\fps", "occur_def", "0"}};
    ASSERT_FALSE(Open(s));
    RunNew([](TFORM_K7RSUI4ScheduleDialog& w) {
        EXPECT_EQ(Items(w.COMBOBOX_hFPS).join(","), "max,30,15,10,5,1");
        EXPECT_TRUE(w.CHECKBOX_MissingObject->isHidden());
        EXPECT_FALSE(w.CHECKBOX_Masking->isHidden());
        // "max" leads the DVR's list: with it as the event rate the no-event
        // rate can be nothing but "max".
        EXPECT_EQ(Items(w.COMBOBOX_lFPS).join(","), "max");
        // Position 4 is "5". The no-event list keeps positions 0 to 4 of the same rates and its
        // selection stays on "max".
        PickItem(w.COMBOBOX_hFPS, 4);
        EXPECT_EQ(Items(w.COMBOBOX_lFPS).join(","), "max,30,15,10,5");
        EXPECT_EQ(w.COMBOBOX_lFPS->currentText(), "max");
        PickItem(w.COMBOBOX_lFPS, 3);
        // The no-event rate stood at position 3, "10". With the event rate at position 2 the list
        // ends there, so the selection drops to min(3, 2) = 2, which is "15".
        PickItem(w.COMBOBOX_hFPS, 2);
        EXPECT_EQ(Items(w.COMBOBOX_lFPS).join(","), "max,30,15");
        EXPECT_EQ(w.COMBOBOX_lFPS->currentText(), "15") << "the lower of the two positions";
        // No event box checked: the no-event choice and OK are off.
        for (QCheckBox* box : {w.CHECKBOX_Motion, w.CHECKBOX_DI, w.CHECKBOX_Masking, w.CHECKBOX_SceneChange}) box->click();
        // Line crossing is still checked, so one event is left; only the click after this takes
        // away the last one.
        EXPECT_TRUE(w.BITBTN_EventRecording_OK->isEnabled());
        w.CHECKBOX_LineCrossing->click();
        EXPECT_FALSE(w.BITBTN_EventRecording_OK->isEnabled());
        w.CHECKBOX_DI->click();
        EXPECT_TRUE(w.BITBTN_EventRecording_OK->isEnabled());
        // Leaves from the first page, the only one the wizard has shown.
        Click(w.BITBTN_ScheduleType_Cancel);
    });
}

TEST_F(ScheduleWizard, TwoCheckBoxModesStoreEachPair) {
    // All four combinations of the two boxes, each with the one mode it is stored as.
    const struct {
        bool frames, pre;
        ScheduleNotOccurMode mode;
    } cases[] = {{true, false, SCHEDULE_FRATE_NO_REC},
                 {false, true, SCHEDULE_PRE_POST_REC},
                 {false, false, SCHEDULE_NONE},
                 {true, true, SCHEDULE_ALL}};
    ASSERT_FALSE(Open(RecordDvr("7.43", 1)));
    // Each round modifies the same rule and finds the mode the round before stored, so the boxes
    // are ticked only where they differ from what is wanted.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        QueueList([](TFORM_K7RSUI4Schedule& list) {
            SelectRow(list, 0);
            Click(list.BITBTN_Modify);
        });
        QueueWizard([&](TFORM_K7RSUI4ScheduleDialog& w) {
            // This version shows two independent check boxes where others have radio buttons, so
            // neither and both are possible choices as well.
            EXPECT_TRUE(w.m_MultiSelect);
            EXPECT_FALSE(w.CHECKBOX_FrameRate->isHidden());
            EXPECT_TRUE(w.RADIOBUTTON_FrameRate->isHidden());
            EXPECT_FALSE(w.COMBOBOX_PreFrameRec->isHidden()) << "the DVR gives a pre-record rate";
            Click(w.BITBTN_ScheduleType_Next);
            Click(w.BITBTN_Week_Next);
            if (w.CHECKBOX_FrameRate->isChecked() != c.frames) Tick(w.CHECKBOX_FrameRate);
            if (w.CHECKBOX_PreRecord->isChecked() != c.pre) Tick(w.CHECKBOX_PreRecord);
            Click(w.BITBTN_EventRecording_OK);
        });
        Click(form->Schedule);
        const ScheduleRuleData rule = Rule(0, 0);
        EXPECT_EQ(rule.EventNotOccurMode, c.mode);
        EXPECT_EQ(rule.PreFrameRate, 1);
        // Shown again as stored.
        QueueList([](TFORM_K7RSUI4Schedule& list) {
            SelectRow(list, 0);
            Click(list.BITBTN_Modify);
        }, false);
        QueueWizard([&](TFORM_K7RSUI4ScheduleDialog& w) {
            EXPECT_EQ(w.CHECKBOX_FrameRate->isChecked(), c.frames);
            EXPECT_EQ(w.CHECKBOX_PreRecord->isChecked(), c.pre);
            Click(w.BITBTN_ScheduleType_Cancel);
        });
        Click(form->Schedule);
    }
}

TEST_F(ScheduleWizard, ADefaultRateThatIsNoNumberStopsTheAdd) {
    dvrsim::DeviceState s = RecordDvr("7.43", 1);
    // An edit with nullopt takes the attribute away. The default rate is then an empty text, which
    // cannot become a number.
    s.configTree.edits = {{"dvrinfo\\camera\\cam#0\\fps", "occur_def", std::nullopt}};
    ASSERT_FALSE(Open(s));
    QueueList([](TFORM_K7RSUI4Schedule& list) {
        Click(list.BITBTN_Add);
        // The error comes before the wizard opens, so no row is added; the record of dialogs at
        // the end names the list alone.
        EXPECT_EQ(list.LISTVIEW_Schedule->topLevelItemCount(), 2);
    }, false);
    Click(form->Schedule);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Error: '' is not a valid integer value"}));
    EXPECT_EQ(dialogs.runs, (std::vector<std::string>{"FORM_K7RSUI4Schedule"}));
}

TEST_F(ScheduleWizard, ARangeRuleTakesThePickedDates) {
    ASSERT_FALSE(Open(RecordDvr("7.43", 1)));
    // Lives outside the wizard function so the picker's step and the checks after it share the
    // same date.
    QDate picked;
    RunNew([&](TFORM_K7RSUI4ScheduleDialog& w) {
        ChooseText(w.COMBOBOX_Week, "range");
        Click(w.BITBTN_ScheduleType_Next);
        picked = w.StartDate().addDays(2);
        // Put at the front while the wizard's step is running, because the click on the end date
        // opens the picker next.
        dialogs.steps.push_front([&](QDialog& d) {
            auto& picker = static_cast<TFORM_K7RSUI4DateSelect&>(d);
            picker.MonthCalendar1->setSelectedDate(picked);
            Click(picker.BITBTN_FullRecording_OK);
            return int(QDialog::Accepted);
        });
        Click(w.BITBTN_EndTime);
        // The box shows the date in the system's short format, so the expected text is built the
        // same way and the test does not depend on the locale.
        EXPECT_EQ(w.EDIT_Range_EndDate->text(), QLocale::system().toString(picked, QLocale::ShortFormat));
        Click(w.BITBTN_Range_Next);
        ASSERT_EQ(w.PageControl->currentIndex(), 4);
        // After "Next" the last entry of the wizard's data is the rule being made, so its times
        // can be checked before anything is confirmed. An untouched end hour stays 24 on the
        // picked day and does not roll over to the next.
        const ScheduleRuleData& rule = w.GetScheduleData().back();
        EXPECT_EQ(QDate(rule.EndTime.wYear, rule.EndTime.wMonth, rule.EndTime.wDay), picked);
        EXPECT_EQ(rule.EndTime.wHour, 24);
        // "Back" must return to the range page, 2, from which the recording page was reached, and
        // not to the week page, 1.
        Click(w.BITBTN_EventRecording_Back);
        EXPECT_EQ(w.PageControl->currentIndex(), 2);
        Click(w.BITBTN_Range_Cancel);
    });
}

TEST_F(RecordPage, ViewingEveryCameraAndSavingPostsTheLoadedTreeUnchanged) {
    // The second product offers only two places for the camera name, so the stored one cannot be
    // shown. That makes it a good check that an empty selection is not written back.
    for (const char* product : {"hx1600", "kp7733"}) {
        SCOPED_TRACE(product);
        dvrsim::DeviceState s = RecordDvr("7.43", 4);
        s.product = product;
        s.cameras[2].model = "DVR";
        ASSERT_FALSE(Open(s));
        // Taken before the save, which replaces the stored configuration.
        const std::string loaded = Stored();
        if (std::string(product) == "kp7733") {
            EXPECT_EQ(form->COMBOBOX_CamnamePos->count(), 2);
            EXPECT_EQ(form->COMBOBOX_CamnamePos->currentIndex(), -1) << "bottom left is not offered";
        }
        // Ends on camera 1, so each of the four is left once and goes through the save on leaving,
        // the IP camera at index 2 included.
        for (int n : {2, 3, 4, 1}) PickCamera(n);
        // The detection dialog with OK too.
        dialogs.steps.push_back([](QDialog& d) {
            Click(static_cast<TFORM_K7RSUI4Motion&>(d).BitBtn1);
            return int(QDialog::Accepted);
        });
        Click(form->BITBTN_Detect);
        Click(form->BUTTON_Save);
        // Compares the whole document, so any value the page reads and writes back in another form
        // would show, even on controls nobody used.
        EXPECT_EQ(PostedDocument(), LoadedPrinted(loaded));
        EXPECT_TRUE(dialogs.boxes.empty());
        Close();
    }
}

TEST_F(RecordPage, EditsOfTwoCamerasAreSavedAndShownAgain) {
    dvrsim::DeviceState s = RecordDvr("7.43", 2);
    s.configTree.onboardAudio = 1;
    s.configTree.cardAudio = 2;
    ASSERT_FALSE(Open(s));
    const std::string loaded = Stored();
    Retype(form->EDIT_Cameraname, "Lobby");
    Choose(form->COMBOBOX_TimePos, 3);
    Choose(form->COMBOBOX_Quality_new, 4);
    // Entry 2 is the first card input, which served camera 2. Taking it for camera 1 changes two
    // devices, the one gained and the one given up, which is why two "cam_no" entries are expected
    // below.
    PickItem(form->COMBOBOX_Audio, 2);
    dialogs.steps.push_back([](QDialog& d) {
        Click(static_cast<TFORM_K7RSUI4Motion&>(d).BUTTON_ClearAll);
        // Presses no button: the dialog is still open when the step returns, and Exec closes it as
        // accepted.
        return int(QDialog::Accepted);
    });
    Click(form->BITBTN_Detect);
    // The list's step stands before the wizard's because the wizard opens from inside it;
    // accepting the list afterwards stores the new rule.
    dialogs.steps.push_back([](QDialog& d) {
        Click(static_cast<TFORM_K7RSUI4Schedule&>(d).BITBTN_Add);
        return int(QDialog::Accepted);
    });
    dialogs.steps.push_back([](QDialog& d) {
        auto& w = static_cast<TFORM_K7RSUI4ScheduleDialog&>(d);
        Click(w.BITBTN_ScheduleType_Next);
        Tick(w.CHECKBOX_Day[0]);
        // 1 to 2 in the morning keeps clear of the daytime rule, so no overlap message interrupts
        // the wizard.
        Retype(w.CSPINEDIT_StartHour, "1");
        Retype(w.CSPINEDIT_EndHour, "2");
        Click(w.BITBTN_Week_Next);
        Click(w.BITBTN_EventRecording_OK);
        return int(QDialog::Accepted);
    });
    Click(form->Schedule);
    PickCamera(2);
    Retype(form->EDIT_Cameraname, "Yard");
    dialogs.steps.push_back([](QDialog& d) {
        Click(static_cast<TFORM_K7RSUI4Schedule&>(d).BITBTN_Add);
        return int(QDialog::Accepted);
    });
    dialogs.steps.push_back([](QDialog& d) {
        auto& w = static_cast<TFORM_K7RSUI4ScheduleDialog&>(d);
        // The second camera gets a range rule with full recording, so the save covers both types
        // of rule and both recording pages.
        ChooseText(w.COMBOBOX_Week, "range");
        Click(w.BITBTN_ScheduleType_Next);
        Retype(w.CSPINEDIT_StartHour, "10");
        Retype(w.CSPINEDIT_EndHour, "12");
        ChooseText(w.COMBOBOX_Record, "fully");
        Click(w.BITBTN_Range_Next);
        Click(w.BITBTN_FullRecording_OK);
        return int(QDialog::Accepted);
    });
    Click(form->Schedule);
    // Camera 2 is still the one on the page and was not left, so "Save To DVR" itself has to
    // collect its new name before posting.
    Click(form->BUTTON_Save);
    ASSERT_TRUE(dialogs.unexpected.empty());
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();

    // Comparing the full set works both ways: an edit that was not posted and a value changed
    // without being touched both fail. The added rules appear as "rule#2+", the third child after
    // the two there before.
    const std::set<std::string> changed = DiffTrees(LoadedPrinted(loaded), PostedDocument());
    const std::set<std::string> expected = {
        "/dvrinfo#0/camera#0/cam#0@name",
        "/dvrinfo#0/camera#0/cam#0/osd#0@time",
        "/dvrinfo#0/camera#0/cam#0/recording#0/quality#0@level",
        "/dvrinfo#0/camera#0/cam#0/motion#0/sensor#0@mask",
        "/dvrinfo#0/camera#0/cam#0/schedule#0/rule#2+",
        "/dvrinfo#0/camera#0/cam#1@name",
        "/dvrinfo#0/camera#0/cam#1/schedule#0/rule#2+",
        "/dvrinfo#0/audio#0/device#0@cam_no",
        "/dvrinfo#0/audio#0/device#1@cam_no",
    };
    EXPECT_EQ(changed, expected);
    // Reloaded: the page shows the first camera from the DVR again.
    EXPECT_EQ(form->EDIT_Cameraname->text(), "Lobby");
    // Read from the reloaded page, not from what was typed, so these checks cover the way to the
    // DVR and back.
    EXPECT_EQ(form->COMBOBOX_TimePos->currentIndex(), 3);
    EXPECT_EQ(form->COMBOBOX_Quality_new->currentText(), "Best");
    EXPECT_EQ(form->COMBOBOX_Audio->currentText(), "Card Audio 1(Cam1)");
    EXPECT_EQ(Rules(0), 3);
    // The range rule was the third one added to camera 2, so it sits at index 2 behind the two the
    // DVR came with.
    EXPECT_EQ(Rule(1, 2).ScheduleType, SCHEDULE_TYPE_RANGE);
    EXPECT_EQ(Rule(1, 2).StartTime.wHour, 10);
}

}  // namespace
