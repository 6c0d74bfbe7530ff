/*
 * Builds the generation-4 copy dialog by placing a device selection frame between the parts
 * CopyCamDialog provides, and passes a language change to the base dialog first and then to the
 * frame, which keeps texts of its own.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4CopyCam.h"

TFORM_K7RSUI4CopyCam* FORM_K7RSUI4CopyCam = nullptr;

TFORM_K7RSUI4CopyCam::TFORM_K7RSUI4CopyCam(QWidget* owner)
    : CopyCamDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint,
                    "TFORM_K7RSUI4CopyCam", 520) {
    setObjectName("K7RSUI4CopyCam");
    FRAME_SelectDevice = new TFRAME_SelectDevice(this);
    FRAME_SelectDevice->setObjectName("FRAME_SelectDevice");
    FRAME_SelectDevice->setGeometry(8, 156, 404, 310);
    AddButtons();
}

TFORM_K7RSUI4CopyCam::~TFORM_K7RSUI4CopyCam() = default;

void TFORM_K7RSUI4CopyCam::SetLanguage(int language) {
    CopyCamDialog::SetLanguage(language);
    FRAME_SelectDevice->SetLanguage(language);
}
