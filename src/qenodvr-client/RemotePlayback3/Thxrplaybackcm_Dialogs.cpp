// The playback window's dialogs: camera selection, picture saving and the
// DVR's event query.
#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"

#include <QImage>

#include "controls/Dialogs.h"
#include "controls/TImagePlus.h"
#include "qenodvr-client/RemotePlayback3/SaveImageLogic.h"
#include "qenodvr-client/RemotePlayback3/TSaveImage.h"

void Thxrplaybackcm::IMAGEBTN_SnapShotClick() {
    long windows = 1;
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->GetSplitWindows(&windows);
    TSaveImage dialog(this, ShownCameras, static_cast<int>(windows));
    dialog.siLang1.SetLanguage(siLang1.language());
    dialog.ArrangeSlots();
    if (ShownCameras.empty()) {
        dialog.IMAGE_Snapshot[0]->Tag = 1;
        cmsmain::ShowMessage(this, siLang1("IDS_100"), siLang1("IDS_8"));
        return;
    }
    for (std::size_t k = 0; k < ShownCameras.size() && k < dialog.IMAGE_Snapshot.size(); ++k) {
        const long camera = ShownCameras[k];
        long w = 0;
        long h = 0;
        if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->SnapShotEx(camera, nullptr, &w, &h);
        TImagePlus* slot = dialog.IMAGE_Snapshot[k];
        TImagePlus* twin = dialog.IMAGE_SnapshotTwin[k];
        if (w <= 0 || h <= 0) {
            slot->Tag = 1;
            continue;
        }
        QImage picture(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
        picture.fill(Qt::black);
        CMultiChannelPlaybackView1->SnapShotEx(camera, &picture, &w, &h);
        // A field of an interlaced frame is shown, saved and printed at the
        // frame's height, its lines doubled; the twin keeps the same, so
        // taking a crossing out back shows the same picture again.
        if (playback::IsFieldSize(static_cast<int>(w), static_cast<int>(h))) {
            picture = picture.scaled(picture.width(), picture.height() * 2, Qt::IgnoreAspectRatio,
                                     Qt::FastTransformation);
        }
        slot->SetNormalImage(picture);
        twin->SetNormalImage(picture);
    }
    cmsmain::CurrentDialogs().Exec(dialog);
}
