// The record page's parts generations 3 and 2 take from generation 4's
// page: the OSD preview, the audio list and the resolution of a camera
// group.
#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"

#include <QComboBox>

#include "qenodvr-client/RemoteSetup4/RecordPage.h"
#include "tovik/setup/RemoteSetup.h"

void RemoteSetup3Frame::COMBOBOX_TimePosChange() { remotesetup4::ShowOsdPreview(*this, *this, RemoteSetup1.get()); }

void RemoteSetup3Frame::AudioSetup() {
    if (m_loadState != 4 || m_selCamera < 0) return;
    remotesetup4::FillAudioList(*this, remotesetup4::AudioInfoOf(*RemoteSetup1), m_selCamera + 1, m_cameras, siLang1);
}

void RemoteSetup3Frame::COMBOBOX_AudioChange() {
    if (m_selCamera < 0) return;
    if (remotesetup4::ChooseAudio(*this, *RemoteSetup1, m_selCamera + 1)) AudioSetup();
}

void RemoteSetup3Frame::COMBOBOX_CamresChange() {
    if (m_selCamera < 0 || COMBOBOX_Camres->currentIndex() < 0) return;
    if (Cam(m_selCamera, "model") != "HX55") return;
    remotesetup4::GiveResolutionGroup(this, siLang1, COMBOBOX_Camres, m_selCamera, resolutionTextId_,
                                      Profile().captionId, remotesetup4::CamWriteOf(*RemoteSetup1));
}
