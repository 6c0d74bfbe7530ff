#pragma once

// The "Copy Camera Setting" dialog design of generations 3 and 2
// (TFORM_K7RSUI3CopyCam, TFORM_K7RSUI2CopyCam): the copy dialog every
// generation shows (CopyCamDialog), its cameras as sixteen panels in rows
// of four. A click on a panel carries the cameras the DVR's product links
// with it. The opener greys the source's
// panel, blanks those of absent cameras, gives the product and camera count
// and reads the panels after OK. GUI thread only.

#include <array>
#include <string>

#include "qenodvr-client/RemoteSetup4/CopyCamDialog.h"

namespace controls {
class TogglePanel;
}

class RemoteSetup3CopyCam : public CopyCamDialog {
    Q_OBJECT

public:
    ~RemoteSetup3CopyCam() override;

    static constexpr int kPanels = 16;

    // The rows of four panels: 1-4, 5-8, 9-12, 13-16.
    std::array<QWidget*, 4> PANEL_D{};
    std::array<controls::TogglePanel*, kPanels> PANEL{};

    // What the opener hands over before the run.
    std::string m_product;
    int m_cameras = 0;

    void PANEL_1Click(QObject* sender);
    // The panels the product links with panel `number` (1 to 16) follow
    // its new mark.
    void ControlCamera(int number, bool on);

    // Panel `number` is a destination: enabled and on.
    bool Chosen(int number) const;
    // The source's panel, greyed and out of reach; a panel without a camera.
    void MarkSource(int number);
    void Blank(int number);

protected:
    RemoteSetup3CopyCam(QWidget* owner, const char* formClass);
    void showEvent(QShowEvent* event) override;

private:
    int NumberOf(QObject* panel) const;

    // Set while a click's linked panels follow.
    bool linking_ = false;
    bool shown_ = false;
};
