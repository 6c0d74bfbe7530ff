// The record page's parts generations 3 and 2 share with generation 4's:
// the OSD preview, the audio list and the resolution of a camera group,
// over the record rules of generation 4.
#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace rec4 = remotesetup4::record;

std::string Preview3DeviceInfo(RemoteSetup& setup, long no, const char* attr) {
    std::string value;
    setup.GetDeviceInfo("audio", no, attr, &value);
    return value;
}

}  // namespace

void RemoteSetup3Frame::BuildPreview(QWidget* parent, int x, int y) {
    // A miniature of the picture: four rows of a left and a right label.
    auto* panel = new QFrame(parent);
    panel->setObjectName("Panel4");
    panel->setFrameShape(QFrame::Box);
    panel->setGeometry(x, y, 320, 120);
    Panel4 = panel;
    static const char* const kPreview3Names[] = {"LABEL_LT1", "LABEL_RT1", "LABEL_LT2", "LABEL_RT2",
                                                 "LABEL_LB1", "LABEL_RB1", "LABEL_LB2", "LABEL_RB2"};
    static const int kPreview3Rows[] = {4, 4, 30, 30, 66, 66, 92, 92};
    for (std::size_t i = 0; i < LABEL_Preview.size(); ++i) {
        const bool right = i % 2 == 1;
        auto* label = new QLabel(panel);
        label->setObjectName(kPreview3Names[i]);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(right ? 160 : 6, kPreview3Rows[i], 154, 20);
        label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        LABEL_Preview[i] = label;
    }
    for (QComboBox* box : {COMBOBOX_TimePos, COMBOBOX_CamnamePos}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_TimePosChange(); });
    }
    connect(COMBOBOX_Camres, &QComboBox::activated, this, [this] { COMBOBOX_CamresChange(); });
    connect(COMBOBOX_Audio, &QComboBox::activated, this, [this] { COMBOBOX_AudioChange(); });
}

void RemoteSetup3Frame::COMBOBOX_TimePosChange() {
    if (!Panel4) return;
    std::string date, time;
    if (RemoteSetup1 && m_loadState == 4) {
        RemoteSetup1->GetTimeInfo("datetime", "date", &date);
        RemoteSetup1->GetTimeInfo("datetime", "time", &time);
    }
    const QString name = rec4::PreviewName(m_selCamera, EDIT_Cameraname->text());
    const auto texts = rec4::PreviewTexts(COMBOBOX_TimePos->currentIndex(), COMBOBOX_CamnamePos->currentIndex(),
                                          QString::fromStdString(date + " " + time), name);
    for (std::size_t i = 0; i < texts.size(); ++i) LABEL_Preview[i]->setText(texts[i]);
}

void RemoteSetup3Frame::AudioSetup() {
    if (m_loadState != 4 || m_selCamera < 0) return;
    RemoteSetup& setup = *RemoteSetup1;
    const int camera = m_selCamera + 1;
    const std::string type = Preview3DeviceInfo(setup, camera, "audio_type");
    std::vector<std::string> assigned;
    for (int k = 1; k <= m_cameras; ++k) assigned.push_back(Preview3DeviceInfo(setup, k, "audio_no"));
    rec4::AudioWords words;
    words.disable = siLang1.q("IDS_562");
    words.enable = siLang1.q("IDS_563");
    words.onBoard = siLang1.q("IDS_568");
    words.card = siLang1.q("IDS_569");
    const rec4::AudioList list = rec4::BuildAudioList(type, Preview3DeviceInfo(setup, 0, "onboard_audio_count"),
                                                      Preview3DeviceInfo(setup, 0, "card_audio_count"), assigned,
                                                      camera, words);
    const bool blocked = COMBOBOX_Audio->blockSignals(true);
    COMBOBOX_Audio->clear();
    if (list.hidden) {
        COMBOBOX_Audio->hide();
        LABEL_Audio->hide();
    } else {
        COMBOBOX_Audio->addItems(list.items);
        COMBOBOX_Audio->setCurrentIndex(list.selected);
    }
    COMBOBOX_Audio->blockSignals(blocked);
}

void RemoteSetup3Frame::COMBOBOX_AudioChange() {
    if (m_selCamera < 0) return;
    const long camera = m_selCamera + 1;
    const std::optional<std::string> value =
        rec4::AudioChoice(Preview3DeviceInfo(*RemoteSetup1, camera, "audio_type"), COMBOBOX_Audio->currentIndex());
    if (!value) return;
    RemoteSetup1->SetDeviceInfo("audio", camera, "audio_no", *value);
    AudioSetup();
}

void RemoteSetup3Frame::COMBOBOX_CamresChange() {
    if (m_selCamera < 0 || COMBOBOX_Camres->currentIndex() < 0) return;
    if (Cam(m_selCamera, "model") != "HX55") return;
    const std::string resolution = COMBOBOX_Camres->currentText().toStdString();
    for (int c : rec4::ResolutionGroup(m_selCamera)) RemoteSetup1->SetCam(c, "resxy", resolution);
    const std::string text = siLang1.Format(resolutionTextId_,
                                            {platform::TextArg(rec4::ResolutionGroupText(m_selCamera).toStdString())});
    cmsmain::ShowMessage(this, text, siLang1(Profile().captionId));
}
