/*
 * Builds the record settings sheet and holds the steps that work on it afterwards.
 * BuildRecordSheet creates the controls, spreads them over the page's controls, the frame and the
 * returned extras, and connects the handlers last. The other functions rely on those controls:
 * they show the no-camera notice, refresh the OSD miniature and fill the audio list. Two more give
 * a resolution to a whole camera group and run the schedule rule dialog, handing back its rules
 * only when accepted.
 */
#include "qenodvr-client/RemoteSetup4/RecordPage.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "qenodvr-client/RemoteSetup4/SetupSheets.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"

namespace remotesetup4 {

namespace {

// Connects a list's signal to a handler the form may leave out.
template <class Signal>
void RecordPageOn(QComboBox* box, Signal signal, QObject* context, const std::function<void()>& handler) {
    // Calling an empty std::function throws, so a missing handler is not connected at all. The
    // signal's index argument is dropped, and the connection ends with `context`.
    if (handler) QObject::connect(box, signal, context, [handler] { handler(); });
}

// The record sheet's rows: a label's and a list's usual widths.
QLabel* RecordPageLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 150) {
    return PageLabel(parent, name, text, x, y, w);
}

QComboBox* RecordPageList(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w = 190) {
    return PageList(parent, name, items, x, y, w);
}

}  // namespace

QPushButton* SetupPageButton(QWidget* parent, const char* name, const QString& text, const QRect& at) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(at);
    return button;
}

// Creates the sheet from top to bottom, since Qt's default tab order follows the order of
// creation. The profile decides on the codec row, the percent quality list, the OSD box's name and
// the frame of the no-camera notice. Extras the profile leaves out must be tested for null before
// use.
RecordSheetExtras BuildRecordSheet(RecordPageControls& c, qenodvr::RemoteSetupFrame& frame,
                                   const RecordSheetProfile& profile, const RecordSheetHandlers& on) {
    RecordSheetExtras extras;
    // Made without a parent, so the caller has to place the sheet in a widget tree or delete it.
    c.TabSheet1 = new QWidget;
    c.TabSheet1->setObjectName("TabSheet1");
    c.TabSheet1->setFocusPolicy(Qt::StrongFocus);
    c.Panel3 = new QWidget(c.TabSheet1);
    c.Panel3->setObjectName("Panel3");
    c.Panel3->setGeometry(0, 0, 400, 510);
    c.Panel2 = new QWidget(c.TabSheet1);
    c.Panel2->setObjectName("Panel2");
    c.Panel2->setGeometry(400, 0, 380, 510);

    // The settings, one row of 32 pixels each, in the operator's tab order.
    QWidget* panel = c.Panel3;
    const int x = 170;
    RecordPageLabel(panel, "LABEL_Camno", "Select Camera", 12, 14);
    frame.COMBOBOX_Camno = RecordPageList(panel, "COMBOBOX_Camno", {}, x, 12, 90);
    RecordPageLabel(panel, "LABEL_Cameraname", "Camera Name", 12, 46);
    c.EDIT_Cameraname = new QLineEdit(panel);
    c.EDIT_Cameraname->setObjectName("EDIT_Cameraname");
    c.EDIT_Cameraname->setGeometry(x, 44, 190, 24);
    c.EDIT_Cameraname->setMaxLength(30);
    qenodvr::setupfilters::BindFilter(c.EDIT_Cameraname, qenodvr::setupfilters::Rule::kCameraName, {},
                                      on.nameEdited);
    RecordPageLabel(panel, "LABEL_CamStatus", "Camera Status", 12, 78);
    c.COMBOBOX_CamStatus = RecordPageList(panel, "COMBOBOX_CamStatus", {"Disable", "Enable", "Hide"}, x, 76);
    c.LABEL_Camres = RecordPageLabel(panel, "LABEL_Camres", "Resolution", 12, 110);
    frame.COMBOBOX_Camres = RecordPageList(panel, "COMBOBOX_Camres", {"320 X 240", "640 X 240", "640 X 480"}, x, 108);
    // From here the rows move with the profile, so their positions are counted in y. Without the
    // codec row the signal row is at 142, audio at 270 and the OSD box at 306; with it they are at
    // 174, 302 and 340.
    int y = 142;
    if (profile.codecRow) {
        extras.LABEL_Codec = RecordPageLabel(panel, "LABEL_Codec", "Codec", 12, y);
        extras.COMBOBOX_Codec = RecordPageList(panel, "COMBOBOX_Codec", {}, x, y - 2);
        // The row starts hidden but keeps its 32 pixels, so nothing below has to move when it is
        // shown.
        extras.LABEL_Codec->hide();
        extras.COMBOBOX_Codec->hide();
        y += 32;
    }
    c.LABEL_Signal = RecordPageLabel(panel, "LABEL_Signal", "Camera Signal", 12, y);
    c.COMBOBOX_Format = RecordPageList(panel, "COMBOBOX_Format", {"PAL", "NTSC", "SECAM"}, x, y - 2);
    // The list shares its place with the LABEL_Format text created next, so only one of the two
    // should be visible at a time.
    c.COMBOBOX_Format->hide();
    c.LABEL_Format = RecordPageLabel(panel, "LABEL_Format", "", x, y, 190);
    y += 32;
    c.Label6 = RecordPageLabel(panel, "Label6", "Quality", 12, y);
    c.COMBOBOX_Quality_new =
        RecordPageList(panel, "COMBOBOX_Quality_new", {"Poor", "Low", "Middle", "High", "Best"}, x, y - 2);
    // The percent list lies exactly over COMBOBOX_Quality_new and starts hidden, so that whoever
    // shows one must hide the other.
    if (!profile.percentQualities.isEmpty()) {
        extras.COMBOBOX_Quality = RecordPageList(panel, "COMBOBOX_Quality", profile.percentQualities, x, y - 2);
        extras.COMBOBOX_Quality->setCurrentText("80");
        extras.COMBOBOX_Quality->hide();
    }
    y += 32;
    extras.LABEL_DS = RecordPageLabel(panel, "LABEL_DS", "Digital Signature", 12, y);
    c.COMBOBOX_DS = RecordPageList(panel, "COMBOBOX_DS", {"Disable", "Enable"}, x, y - 2);
    y += 32;
    c.LABEL_SDS = RecordPageLabel(panel, "LABEL_SDS", "Recording Enhancement", 12, y);
    c.COMBOBOX_SDS = RecordPageList(panel, "COMBOBOX_SDS", {"Enhance Frame Rate", "Enhance Quality"}, x, y - 2);
    if (!profile.percentQualities.isEmpty()) {
        // DVRs below 130 keep no enhancement: the fills of 130 and later
        // show it.
        c.LABEL_SDS->hide();
        c.COMBOBOX_SDS->hide();
    }
    y += 32;
    c.LABEL_Audio = RecordPageLabel(panel, "LABEL_Audio", "Audio", 12, y);
    c.COMBOBOX_Audio = RecordPageList(panel, "COMBOBOX_Audio", {}, x, y - 2);
    y += profile.codecRow ? 38 : 36;
    auto* osd = new QGroupBox("OSD Position", panel);
    osd->setObjectName(profile.osdBoxName);
    osd->setGeometry(12, y, 360, 96);
    const QStringList corners = {"Top Left", "Top Right", "Bottom Left", "Bottom Right"};
    RecordPageLabel(osd, "LABEL_TimePos", "Time", 12, 28);
    // Positions in the box count from its own left edge, which is at 12. Taking 12 off x gives
    // 158, which lines these lists up with the ones above at 170.
    c.COMBOBOX_TimePos = RecordPageList(osd, "COMBOBOX_TimePos", corners, x - 12, 26);
    RecordPageLabel(osd, "LABEL_CamnamePos", "Camera Name", 12, 60);
    frame.COMBOBOX_CamnamePos = RecordPageList(osd, "COMBOBOX_CamnamePos", corners, x - 12, 58);

    frame.TFRAME_DvrSnapshot1 = new TFRAME_DvrSnapshot(c.Panel2);
    frame.TFRAME_DvrSnapshot1->setObjectName("TFRAME_DvrSnapshot1");
    frame.TFRAME_DvrSnapshot1->setGeometry(20, 12, 320, 240);
    // A miniature of the picture: four rows of a left and a right label.
    auto* preview = new QFrame(c.Panel2);
    preview->setObjectName("Panel4");
    preview->setFrameShape(QFrame::Box);
    preview->setGeometry(20, 262, 320, 120);
    c.Panel4 = preview;
    static const char* const kRecordPagePreviewNames[] = {"LABEL_LT1", "LABEL_RT1", "LABEL_LT2", "LABEL_RT2",
                                                          "LABEL_LB1", "LABEL_RB1", "LABEL_LB2", "LABEL_RB2"};
    // Runs parallel to the names: even entries are left labels, odd ones right. Entry 5,
    // LABEL_RB1, gets x 160 and y 66. Both tables have eight entries, so LABEL_Preview must not
    // hold more.
    static const int kRecordPagePreviewRows[] = {4, 4, 30, 30, 66, 66, 92, 92};
    for (std::size_t i = 0; i < c.LABEL_Preview.size(); ++i) {
        const bool right = i % 2 == 1;
        QLabel* label =
            RecordPageLabel(preview, kRecordPagePreviewNames[i], "", right ? 160 : 6, kRecordPagePreviewRows[i], 154);
        label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        c.LABEL_Preview[i] = label;
    }

    auto* noCamera = new QLabel("No valid cameras. Please add Cameras frist with DVR.", c.TabSheet1);
    noCamera->setObjectName("PANEL_NoCam");
    noCamera->setTextFormat(Qt::PlainText);
    noCamera->setAlignment(Qt::AlignCenter);
    if (profile.framedNoCamera) noCamera->setFrameShape(QFrame::Panel);
    // Gets its size and place only when ShowNoCameraPanel brings it up.
    noCamera->hide();
    c.PANEL_NoCam = noCamera;

    // currentIndexChanged also fires when code changes the selection, so filling the camera list
    // runs this handler unless signals are blocked. The lists connected with activated react to
    // the operator alone. Connecting after the lists are filled keeps the construction itself from
    // calling handlers.
    RecordPageOn(frame.COMBOBOX_Camno, &QComboBox::currentIndexChanged, &frame, on.camera);
    RecordPageOn(frame.COMBOBOX_Camres, &QComboBox::activated, &frame, on.resolution);
    // The codec list is null when the profile has no codec row.
    if (extras.COMBOBOX_Codec) RecordPageOn(extras.COMBOBOX_Codec, &QComboBox::activated, &frame, on.codec);
    RecordPageOn(c.COMBOBOX_Audio, &QComboBox::activated, &frame, on.audio);
    for (QComboBox* box : {c.COMBOBOX_TimePos, frame.COMBOBOX_CamnamePos}) {
        RecordPageOn(box, &QComboBox::currentIndexChanged, &frame, on.osd);
    }
    return extras;
}

// Hides both halves of the sheet and lays the notice over it. The size is taken from the sheet as
// it is now, so a later resize needs another call.
void ShowNoCameraPanel(RecordPageControls& c) {
    c.Panel2->hide();
    c.Panel3->hide();
    c.PANEL_NoCam->setGeometry(c.TabSheet1->rect());
    c.PANEL_NoCam->raise();
    c.PANEL_NoCam->show();
}

void ShowOsdPreview(RecordPageControls& c, const qenodvr::RemoteSetupFrame& frame, const std::string& date,
                    const std::string& time) {
    // Panel4 is set by BuildRecordSheet; a refresh before that has no labels to write to and does
    // nothing.
    if (!c.Panel4) return;
    // The name comes from the edit field, so the miniature follows what is typed there, saved or
    // not.
    const QString name = record::PreviewName(frame.m_selCamera, c.EDIT_Cameraname->text());
    const auto texts = record::PreviewTexts(c.COMBOBOX_TimePos->currentIndex(), frame.COMBOBOX_CamnamePos->currentIndex(),
                                            QString::fromStdString(date + " " + time), name);
    // The texts must come in the order of LABEL_Preview, left and right by turns from the top row
    // down, and be no more than it holds.
    for (std::size_t i = 0; i < texts.size(); ++i) c.LABEL_Preview[i]->setText(texts[i]);
}

// Gathers the audio facts through `info`, lets BuildAudioList work out the entries and the
// selection, and puts them into the list. Cameras are asked for by numbers from 1, while number 0
// stands for the counts of the whole device.
void FillAudioList(RecordPageControls& c, const AudioInfo& info, int camera, int cameras,
                   const platform::FormTexts& texts) {
    const std::string type = info(camera, "audio_type");
    std::vector<std::string> assigned;
    // Position k - 1 holds camera k's input: with four cameras, positions 0 to 3 belong to cameras
    // 1 to 4.
    for (int k = 1; k <= cameras; ++k) assigned.push_back(info(k, "audio_no"));
    record::AudioWords words;
    words.disable = texts.q("IDS_562");
    words.enable = texts.q("IDS_563");
    words.onBoard = texts.q("IDS_568");
    words.card = texts.q("IDS_569");
    const record::AudioList list = record::BuildAudioList(type, info(0, "onboard_audio_count"),
                                                          info(0, "card_audio_count"), assigned, camera, words);
    // Clearing, filling and selecting would each raise change signals. The blocker holds them back
    // until the function returns, on the hidden path too.
    const QSignalBlocker quiet(c.COMBOBOX_Audio);
    c.COMBOBOX_Audio->clear();
    if (list.hidden) {
        c.COMBOBOX_Audio->hide();
        c.LABEL_Audio->hide();
        return;
    }
    c.COMBOBOX_Audio->addItems(list.items);
    c.COMBOBOX_Audio->setCurrentIndex(list.selected);
}

// Writes the selected resolution to each camera of the group that `camera` belongs to, then tells
// the operator which cameras those are. With a negative camera or no selection it neither writes
// nor shows a message.
void GiveResolutionGroup(QWidget* form, const platform::FormTexts& texts, const QComboBox* resolutions, int camera,
                         const char* textId, const char* captionId, const CamWrite& write) {
    if (camera < 0 || resolutions->currentIndex() < 0) return;
    // Read once before the writes, so the whole group gets the same text even if a write changes
    // the list.
    const std::string resolution = resolutions->currentText().toStdString();
    for (int c : record::ResolutionGroup(camera)) write(c, "resxy", resolution);
    const std::string text =
        texts.Format(textId, {platform::TextArg(record::ResolutionGroupText(camera).toStdString())});
    cmsmain::ShowMessage(form, text, texts(captionId));
}

// Runs the rule dialog on a set of rules and returns the edited set. The result is empty when no
// top rate is found for the format, when the dialog is not accepted, or when the owner or the
// dialog is destroyed while it is open. An accepted dialog with no rules left still returns a
// value, so callers must tell an empty result from an empty set.
std::optional<ScheduleRules> EditScheduleRules(QWidget* owner, const ScheduleRules& rules, const QString& format,
                                               int language, TFORM_K7RSUI4Schedule::Wizard wizard,
                                               const std::function<void(TFORM_K7RSUI4Schedule&)>& prepare) {
    QPointer<QWidget> self(owner);
    const std::optional<int> top = ScheduleTopRate(owner, format);
    if (!top) return std::nullopt;
    auto* list = new TFORM_K7RSUI4Schedule(owner, rules, *top, std::move(wizard));
    // Exec can run for as long as the operator likes, and the dialog may be destroyed meanwhile.
    // The guarded pointer then turns null, where `list` would dangle.
    QPointer<TFORM_K7RSUI4Schedule> guard(list);
    if (prepare) prepare(*list);
    // The global names the dialog only while it is open; it is reset right after Exec, before any
    // return, so that it never points to a deleted dialog.
    FORM_K7RSUI4Schedule = list;
    list->SetLanguage(language);
    const int result = cmsmain::CurrentDialogs().Exec(*list);
    FORM_K7RSUI4Schedule = nullptr;
    if (!self || !guard) return std::nullopt;
    // Copied out first, because the dialog is deleted on the next line whatever its result.
    const ScheduleRules edited = list->GetScheduleData();
    delete list;
    if (result != QDialog::Accepted) return std::nullopt;
    return edited;
}

}  // namespace remotesetup4
