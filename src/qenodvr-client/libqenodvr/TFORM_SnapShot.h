#pragma once

#include <QDialog>
#include <QImage>

#include <vector>

#include "platform/TextTable.h"
#include "qenodvr-client/libqenodvr/SnapshotLayout.h"

class QFrame;
class TImageBtn;
struct IMPCView2;

// A frozen copy of a live view, saved as a JPEG file or printed. Taken from
// a split view it shows every window in its place, each framed in white; a
// click shows one picture alone and the next click the whole layout again.
// A borderless window that stays on top, except while its own file, print
// and question boxes are open.
//
// Callers create it, fill it once (Init or InitFromBitmap), run it modally
// and release it. GUI thread only.
class TFORM_SnapShot : public QDialog {
    Q_OBJECT

public:
    explicit TFORM_SnapShot(QWidget* owner = nullptr);
    ~TFORM_SnapShot() override;

    platform::FormTexts siLang1{"TFORM_SnapShot"};

    QFrame* PANEL_Image = nullptr;
    QWidget* IMAGE_SnapShot = nullptr;
    TImageBtn* IMAGEBTN_PrintImage = nullptr;
    TImageBtn* IMAGEBTN_SaveImage = nullptr;
    TImageBtn* IMAGEBTN_Close = nullptr;

    static constexpr int kDisplayWidth = 640;
    static constexpr int kDisplayHeight = 480;
    static constexpr int kJpegQuality = 90;

    static constexpr int kSplit = 0;
    static constexpr int kSingle = 1;

    // Every window of the view's split as it is now. A window whose picture
    // cannot be had shows black; a view without windows leaves the viewer
    // empty.
    void Init(IMPCView2* view);
    // One picture, shown alone.
    void InitFromBitmap(const QImage& picture);
    void DrawBitmaps();

    void IMAGE_SnapShotMouseDown(int x, int y);
    void IMAGEBTN_SaveImageClick();
    void IMAGEBTN_PrintImageClick();
    void IMAGEBTN_CloseClick();

    int Mode() const { return mode_; }
    int Selected() const { return selected_; }
    int Count() const { return static_cast<int>(pictures_.size()); }
    const std::vector<qenodvr::PictureRect>& Places() const { return places_; }
    // What the display shows: the composed layout in split mode, the
    // selected picture in single mode; this is what Save and Print take.
    const QImage& DisplayImage() const { return display_; }
    bool StaysOnTop() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class DisplayPicture;

    void SetStayOnTop(bool on);
    void Release();

    int mode_ = kSplit;
    int selected_ = 0;
    std::vector<qenodvr::PictureRect> places_;
    std::vector<QImage> pictures_;
    QImage display_;
};
