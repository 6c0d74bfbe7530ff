#pragma once

// The detection dialog of a record page: the camera's motion area painted
// over its live picture, the motion sensitivity and the mask detection with
// its sensitivity. The hidden snapshot frame fetches the pictures and hands
// them to the area editor. RunMotionDialog fills it from a camera's
// attributes and writes them back after OK; the generations differ in the
// layout (tabs or groups), the note, the snapshot request and the check
// before a new area is stored. GUI thread only.

#include <QDialog>

#include <functional>
#include <string>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/ServerInfo.h"

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TFMotionSetup;
class TFRAME_DvrSnapshot;

class TFORM_K7RSUI4Motion : public QDialog {
    Q_OBJECT

public:
    // `tabs`: the motion and mask settings on two tabs (generation 4) or in
    // two group boxes.
    TFORM_K7RSUI4Motion(QWidget* owner, const remotesetup4::SERVER_INFO& server, bool tabs = true);
    ~TFORM_K7RSUI4Motion() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4Motion"};
    void SetLanguage(int language);

    QLabel* LABEL_Detection = nullptr;
    TFMotionSetup* FMOTIONSETUP_Preview = nullptr;
    QWidget* Panel1 = nullptr;
    TFRAME_DvrSnapshot* TFRAME_DvrSnapshot1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QComboBox* COMBOBOX_Sensitivity = nullptr;
    QRadioButton* RADIOBUTTON_SetArea = nullptr;
    QRadioButton* RADIOBUTTON_ClearArea = nullptr;
    QPushButton* BUTTON_Setall = nullptr;
    QPushButton* BUTTON_ClearAll = nullptr;
    QLabel* LABEL_MotionNote = nullptr;
    QLabel* LABEL_NoteTxt = nullptr;
    QComboBox* COMBOBOX_Status = nullptr;
    QComboBox* COMBOBOX_MaskSensitivity = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void FormShow();
    void DVRSnapshot1ReceiveImage(QObject* sender, const QImage& picture);
    void BUTTON_SetallClick();
    void BUTTON_ClearAllClick();
    void RADIOBUTTON_SetAreaClick();
    void COMBOBOX_StatusChange();

    // Centred on the desktop instead of on its owner.
    bool DesktopCentred = false;

    // Pictures handed to the area editor so far.
    int PicturesReceived() const { return pictures_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string host_;
    int port_ = 0;
    std::string userName_;
    std::string password_;
    int pictures_ = 0;
};

// The program-wide handle of the dialog while it runs.
extern TFORM_K7RSUI4Motion* FORM_K7RSUI4Motion;

namespace remotesetup4 {

// One run of the detection dialog for one camera.
struct MotionDialogRun {
    QWidget* owner = nullptr;
    int language = 1;
    SERVER_INFO server;
    int camera = 0;
    bool tabs = true;
    // The per-camera snapshot request (API 6.40 and later on generation 4).
    bool cameraMode = false;
    // The note under the motion settings.
    bool note = false;
    // Centred on the desktop and on top, not centred on its owner.
    bool desktopCentred = false;
    // The camera's attribute; and the write of one.
    std::function<std::string(const char* attr)> get;
    std::function<void(const char* attr, const std::string& value)> set;
    // Asked before a changed area is stored; none: stored at once.
    std::function<bool(const std::string& mask)> maskCheck;
};

// Fills, runs and (after OK) writes back; true when it closed with OK. A
// sensitivity that cannot be read leaves its list unselected and nothing is
// written for it; an area the operator left as it came is not written.
bool RunMotionDialog(const MotionDialogRun& run);

}  // namespace remotesetup4
