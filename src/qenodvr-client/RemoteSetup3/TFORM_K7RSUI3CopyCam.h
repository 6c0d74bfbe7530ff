#pragma once

// The generation-3 "Copy Camera Setting" dialog.

#include "qenodvr-client/RemoteSetup3/RemoteSetup3CopyCam.h"

class TFORM_K7RSUI3CopyCam : public RemoteSetup3CopyCam {

public:
    explicit TFORM_K7RSUI3CopyCam(QWidget* owner);
    ~TFORM_K7RSUI3CopyCam() override;
};

// The dialog while the record page runs it; null otherwise.
extern TFORM_K7RSUI3CopyCam* FORM_K7RSUI3CopyCam;
