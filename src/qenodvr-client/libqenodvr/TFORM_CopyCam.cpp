/*
 * Lays out a device selector between a caption and the OK and Cancel buttons. Both buttons only
 * end the dialog with a result; the ticks stay in the selector frame, where the caller reads them.
 * ApplyTexts fills the captions at construction and again after a language change.
 */
#include "qenodvr-client/libqenodvr/TFORM_CopyCam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <mutex>

#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

namespace {

void RegisterCopyCamTexts() {
    static std::once_flag once;
    // Runs once per process, however many of these dialogs are created.
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_CopyCam", {{"Caption", "Copy  Setting"},
                                                  {"LABEL_CopyTo", "Copy To ==>"},
                                                  {"BITBTN_Ok", "OK"},
                                                  {"BITBTN_Cancel", "Cancel"}});
    });
}

}  // namespace

TFORM_CopyCam::TFORM_CopyCam(QWidget* owner) : QDialog(owner) {
    RegisterCopyCamTexts();
    setObjectName("FORM_CopyCam");
    LABEL_CopyTo = new QLabel(this);
    LABEL_CopyTo->setObjectName("LABEL_CopyTo");
    TFRAME_SelectDevice1 = new TFRAME_SelectDevice(this);
    TFRAME_SelectDevice1->setObjectName("TFRAME_SelectDevice1");
    TFRAME_SelectDevice1->setMinimumSize(260, 280);
    BITBTN_Ok = new QPushButton(this);
    BITBTN_Ok->setObjectName("BITBTN_Ok");
    BITBTN_Ok->setDefault(true);
    BITBTN_Cancel = new QPushButton(this);
    BITBTN_Cancel->setObjectName("BITBTN_Cancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BITBTN_Ok);
    buttons->addWidget(BITBTN_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LABEL_CopyTo);
    // The stretch factor gives the selector the extra height when the dialog grows.
    layout->addWidget(TFRAME_SelectDevice1, 1);
    layout->addLayout(buttons);

    connect(BITBTN_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it writes through the label and button pointers set above, and it needs
    // the texts registered at the start.
    ApplyTexts();
}

void TFORM_CopyCam::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    // The frame is told separately, since ApplyTexts reaches only the dialog's own widgets.
    TFRAME_SelectDevice1->SetLanguage(language);
    ApplyTexts();
}

void TFORM_CopyCam::ApplyTexts() {
    setWindowTitle(siLang1.q("Caption"));
    LABEL_CopyTo->setText(siLang1.q("LABEL_CopyTo"));
    BITBTN_Ok->setText(siLang1.q("BITBTN_Ok"));
    BITBTN_Cancel->setText(siLang1.q("BITBTN_Cancel"));
}
