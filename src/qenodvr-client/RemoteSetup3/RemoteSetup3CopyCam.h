#pragma once

// The "Copy Camera Setting" dialog design of generations 3 and 2
// (TFORM_K7RSUI3CopyCam, TFORM_K7RSUI2CopyCam): which groups of a camera's
// settings to copy (record settings, motion detection, recording schedule)
// and to which of sixteen camera panels. A click on a panel carries the
// cameras the DVR's product links with it. The opener greys the source's
// panel, blanks those of absent cameras, gives the product and camera count
// and reads the panels after OK. GUI thread only.

#include <QDialog>

#include <array>
#include <string>

#include "platform/TextTable.h"

class QLabel;
class QPushButton;
class TImageBtn;
namespace controls {
class TogglePanel;
}

class RemoteSetup3CopyCam : public QDialog {
    Q_OBJECT

public:
    ~RemoteSetup3CopyCam() override;

    static constexpr int kPanels = 16;

    platform::FormTexts siLang1;
    void SetLanguage(int language);

    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    TImageBtn* IMAGEBTN_1 = nullptr;
    TImageBtn* IMAGEBTN_2 = nullptr;
    TImageBtn* IMAGEBTN_3 = nullptr;
    QLabel* Label2 = nullptr;
    // The rows of four panels: 1-4, 5-8, 9-12, 13-16.
    std::array<QWidget*, 4> PANEL_D{};
    std::array<controls::TogglePanel*, kPanels> PANEL{};
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // What the opener hands over before the run.
    std::string m_product;
    int m_cameras = 0;

    void IMAGEBTN_1Click() { Toggle(IMAGEBTN_1); }
    void IMAGEBTN_2Click() { Toggle(IMAGEBTN_2); }
    void IMAGEBTN_3Click() { Toggle(IMAGEBTN_3); }
    void BitBtn1Click();
    void PANEL_1Click(QObject* sender);
    // The panels the product links with panel `number` (1 to 16) follow
    // its new mark.
    void ControlCamera(int number, bool on);

    bool RecordChosen() const;
    bool MotionChosen() const;
    bool ScheduleChosen() const;
    // Panel `number` is a destination: enabled and on.
    bool Chosen(int number) const;
    // The source's panel, greyed and out of reach; a panel without a camera.
    void MarkSource(int number);
    void Blank(int number);

protected:
    RemoteSetup3CopyCam(QWidget* owner, const char* formClass);
    void showEvent(QShowEvent* event) override;

private:
    void Toggle(TImageBtn* button);
    int NumberOf(QObject* panel) const;

    // Set while a click's linked panels follow.
    bool linking_ = false;
    bool shown_ = false;
};

// The dialog's English texts under `formClass` (once per class).
void RegisterCopyCamDialogTexts(const char* formClass);
