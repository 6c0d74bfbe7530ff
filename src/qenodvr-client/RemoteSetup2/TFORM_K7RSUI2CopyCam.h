#pragma once

// The generation-2 "Copy Camera Setting" dialog.

#include "qenodvr-client/RemoteSetup3/RemoteSetup3CopyCam.h"

class TFORM_K7RSUI2CopyCam : public RemoteSetup3CopyCam {

public:
    explicit TFORM_K7RSUI2CopyCam(QWidget* owner);
    ~TFORM_K7RSUI2CopyCam() override;
};

// The dialog while the record page runs it; null otherwise.
extern TFORM_K7RSUI2CopyCam* FORM_K7RSUI2CopyCam;
