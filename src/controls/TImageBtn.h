#pragma once

#include <QImage>

#include <array>

#include "controls/ImageBtnState.h"
#include "controls/PicturePanel.h"

// The skinned push button of the forms: three pictures (normal, hover,
// pressed) and a latched Down flag that wins over the mouse. Forms also drive
// its look from code: they set Down and call Draw, or call FMouseLeave to
// drop a hover or pressed look after their click handler has run.
//
// The press, release and resize reactions are the preset OnMouseDown,
// OnMouseUp and OnResize handlers (FMouseDown, FMouseUp, FResize); a form that
// assigns its own handler to one of them replaces that reaction (a button
// whose OnMouseDown is taken over shows no pressed picture). OnMouseLeave is
// preset with FMouseLeave and raised once per hover, when the pointer leaves.
//
// A state whose picture is empty draws nothing: the control keeps showing the
// picture it showed last, or its background colour when it has shown none.
// There is no disabled look. GUI thread only.
class TImageBtn : public controls::PicturePanel {
    Q_OBJECT

public:
    explicit TImageBtn(QWidget* owner = nullptr);
    ~TImageBtn() override;

    bool Down() const { return down_; }
    const QImage& NormalPic() const { return pictures_[kNormal]; }
    const QImage& OverPic() const { return pictures_[kOver]; }
    const QImage& DownPic() const { return pictures_[kDown]; }
    controls::ButtonMouseState MouseState() const { return state_.State(); }

    // AutoSize follows NormalPic; switching it on while NormalPic is empty
    // sizes the button to 0 x 0.
    void SetDown(bool value);
    void SetNormalImage(const QImage& picture);
    void SetOverImage(const QImage& picture);
    void SetDownImage(const QImage& picture);

    // The preset handlers, public so that forms can call them.
    void FMouseLeave(QObject* sender);
    void FMouseDown(QObject* sender, controls::MouseButton button, controls::ShiftState shift, int x, int y);
    void FMouseUp(QObject* sender, controls::MouseButton button, controls::ShiftState shift, int x, int y);
    void FResize(QObject* sender);

protected:
    const QImage& MainPicture() const override { return pictures_[kNormal]; }
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    enum { kNormal = 0, kOver = 1, kDown = 2 };

    void OnChangePicture(int which);

    std::array<QImage, 3> pictures_;
    std::array<QImage, 3> caches_;
    controls::ImageBtnState state_;
    bool down_ = false;
    // The pointer leaving is acted on once per hover, as armed by a move.
    bool leaveArmed_ = false;
    int lastShown_ = -1;
};
