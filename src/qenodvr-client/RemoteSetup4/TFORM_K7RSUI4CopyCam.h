#pragma once

// The generation-4 dialog of "Copy Camera Setting": the cameras to copy to
// are ticked in FRAME_SelectDevice, which the opener fills before the run
// and reads back after OK. GUI thread only.

#include "qenodvr-client/RemoteSetup4/CopyCamDialog.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

class TFORM_K7RSUI4CopyCam : public CopyCamDialog {
    Q_OBJECT

public:
    explicit TFORM_K7RSUI4CopyCam(QWidget* owner);
    ~TFORM_K7RSUI4CopyCam() override;

    // The dialog's and its frame's language.
    void SetLanguage(int language);

    TFRAME_SelectDevice* FRAME_SelectDevice = nullptr;
};

// The program-wide handle of the dialog while it runs.
extern TFORM_K7RSUI4CopyCam* FORM_K7RSUI4CopyCam;
