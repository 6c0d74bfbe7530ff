#pragma once

// The playback window's snapshot dialog: the current picture of every
// camera the playback view shows, one slot each (a 4 x 4 grid for a 16-way
// view, 2 x 2 for a 4-way view, one picture otherwise). A click crosses a
// slot out (a hatch over its picture) or brings it back; Save writes each
// slot left as a JPEG file numbered after the name chosen, Print prints each
// on a page of its own.
//
// The opener constructs it with the shown cameras and the view's split
// count, calls ArrangeSlots, draws each camera's picture into its slot and
// the slot's twin (the untouched copy), marks slots without a picture
// (Tag 1), runs it modally and releases it. Borderless: it closes through
// its own buttons. GUI thread only.

#include <QDialog>

#include <array>
#include <string>
#include <vector>

#include "platform/TextTable.h"

class QFrame;
class TImageBtn;
class TImagePlus;

class TSaveImage : public QDialog {
    Q_OBJECT

public:
    TSaveImage(QWidget* owner, std::vector<long> shownCameras, int windowCount);
    ~TSaveImage() override;

    platform::FormTexts siLang1{"TSaveImage"};

    static constexpr int kJpegQuality = 85;

    QFrame* PANEL_Border = nullptr;
    // Slot i (1..16) is IMAGE_Snapshot[i - 1] ("IMAGE_Snapshot" + i) with
    // its twin IMAGE_SnapshotTwin[i - 1] ("IMAGE_Snapshot" + i + "01").
    // A slot's Tag: 0 saved and printed, 1 crossed out or empty.
    std::array<TImagePlus*, 16> IMAGE_Snapshot{};
    std::array<TImagePlus*, 16> IMAGE_SnapshotTwin{};
    TImageBtn* ImageBtn1 = nullptr;  // Exit
    TImageBtn* ImageBtn2 = nullptr;  // Save
    TImageBtn* ImageBtn3 = nullptr;  // Print

    // The first line of the overwrite question of slot i is text i - 1;
    // empty unless the opener fills them.
    std::array<std::string, 64> SlotCaptions;

    int WindowCount() const { return windowCount_; }
    // Slots 1..n hold camera pictures.
    int CameraSlots() const { return static_cast<int>(shownCameras_.size()); }

    void ArrangeSlots();
    void IMAGE_Snapshot1Click(int slot);
    void ImageBtn1Click();
    void ImageBtn2Click();
    void ImageBtn3Click();

private:
    // Save and Print are offered while a camera slot is selected.
    void ShowActions();

    std::vector<long> shownCameras_;
    int windowCount_;
};
