/*
 * Shows a caller's item array as a scrollable column of check boxes and reads the ticks back slot
 * by slot. SetDeviceList drops the old boxes and builds new ones on contents_, the widget the
 * scroll area shows, with item i in slot i of boxes_. Each box's toggled signal runs
 * CheckBoxToggled, which passes the new state to the boxes with the same tag, so a click, "Set
 * All" and "Clear All" share one path. Whatever changes the layout ends in FitContents, because
 * the scroll area does not size contents_ itself.
 */
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>

#include <mutex>

namespace {

constexpr int kBoxLeft = 10;
constexpr int kBoxHeight = 17;
constexpr int kRowPitch = 20;

void RegisterSelectDeviceTexts() {
    // The constructor calls this for each frame, but the table is registered once per process,
    // ahead of the first q() lookup there.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFRAME_SelectDevice", {{"BITBTN_SetAll", "Set All"}, {"BITBTN_ClearAll", "Clear All"}});
    });
}

// Counts UTF-8 bytes, not characters, so an accented letter counts as two or more and the widths
// derived from it come out larger.
int ByteLength(const QString& text) { return static_cast<int>(text.toUtf8().size()); }

// A box is laid out far wider than its caption: a click anywhere on its row
// ticks it, not only one on the mark or the caption.
class SelectDeviceRowBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

TFRAME_SelectDevice::TFRAME_SelectDevice(QWidget* owner) : QFrame(owner) {
    RegisterSelectDeviceTexts();
    setObjectName("TFRAME_SelectDevice");
    resize(320, 240);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // contents_ keeps the size FitContents gives it; the area scrolls when that exceeds the frame.
    ScrollBox1->setWidgetResizable(false);
    contents_ = new QWidget;
    ScrollBox1->setWidget(contents_);

    BITBTN_SetAll = new QPushButton(contents_);
    BITBTN_SetAll->setObjectName("BITBTN_SetAll");
    BITBTN_SetAll->setGeometry(8, 7, 95, 25);
    BITBTN_ClearAll = new QPushButton(contents_);
    BITBTN_ClearAll->setObjectName("BITBTN_ClearAll");
    BITBTN_ClearAll->setGeometry(109, 7, 95, 25);
    connect(BITBTN_SetAll, &QPushButton::clicked, this, [this] { BITBTN_SetAllClick(); });
    connect(BITBTN_ClearAll, &QPushButton::clicked, this, [this] { BITBTN_ClearAllClick(); });

    BITBTN_SetAll->setText(siLang1.q("BITBTN_SetAll"));
    BITBTN_ClearAll->setText(siLang1.q("BITBTN_ClearAll"));
    FitContents();
}

TFRAME_SelectDevice::~TFRAME_SelectDevice() { ClearDeviceList(); }

void TFRAME_SelectDevice::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    BITBTN_SetAll->setText(siLang1.q("BITBTN_SetAll"));
    BITBTN_ClearAll->setText(siLang1.q("BITBTN_ClearAll"));
    FitButtons();
}

// The arguments are checked before the old list is cleared, so a refused call leaves the present
// boxes standing.
bool TFRAME_SelectDevice::SetDeviceList(const DEVICE_STATUS* items, int count) {
    if (!items || count < 1 || count > kMaxItems) return false;
    ClearDeviceList();
    // With buttons 25 high the first box stands at 35 and box i at 35 + 20 * i.
    const int firstTop = BITBTN_SetAll->height() + 10;
    for (int i = 0; i < count; ++i) {
        const DEVICE_STATUS& item = items[i];
        auto* box = new SelectDeviceRowBox(contents_);
        box->setObjectName(QString("CHECKBOX_%1").arg(i));
        const QString caption = QString::fromStdString(item.Caption);
        box->setText(caption);
        // Set before toggled is connected, so the caller's states are taken as given, even where
        // linked items differ.
        box->setChecked(item.Checked);
        box->setEnabled(item.Enabled);
        box->setProperty("Tag", item.Tag);
        // A caption of 5 bytes gives 22 * 5 + 22 = 132 pixels.
        box->setGeometry(kBoxLeft, firstTop + kRowPitch * i, 22 * ByteLength(caption) + 22, kBoxHeight);
        box->setVisible(item.Visible);
        // Set from code as well as by a click, so "Set All" and "Clear All"
        // bring the linked boxes along too.
        connect(box, &QCheckBox::toggled, this, [this, box](bool checked) { CheckBoxToggled(box, checked); });
        boxes_[i] = box;
    }
    FitButtons();
    return true;
}

// The array's size is not passed: it must hold as many items as SetDeviceList was given. Slots
// fill from 0 without gaps, so the count also bounds the indexes written.
bool TFRAME_SelectDevice::GetDeviceList(DEVICE_STATUS* items, int* count) const {
    if (!items || !count) return false;
    *count = 0;
    for (int slot = 0; slot < kMaxItems; ++slot) {
        const QCheckBox* box = boxes_[slot];
        if (!box) continue;
        DEVICE_STATUS& item = items[slot];
        item.Caption = box->text().toStdString();
        item.Checked = box->isChecked();
        // Shown as the caller asked, whether or not the frame is on screen.
        item.Visible = !box->isHidden();
        item.Enabled = box->isEnabled();
        ++*count;
    }
    return true;
}

void TFRAME_SelectDevice::ClearDeviceList() {
    for (QCheckBox*& box : boxes_) {
        delete box;
        // The loops over boxes_ skip null slots, so no deleted box is touched later.
        box = nullptr;
    }
    FitContents();
}

// Disabled boxes are passed over here, yet one that shares a tag with an enabled box still follows
// it through CheckBoxToggled.
void TFRAME_SelectDevice::BITBTN_SetAllClick() {
    for (QCheckBox* box : boxes_) {
        if (box && box->isEnabled()) box->setChecked(true);
    }
}

void TFRAME_SelectDevice::BITBTN_ClearAllClick() {
    for (QCheckBox* box : boxes_) {
        if (box && box->isEnabled()) box->setChecked(false);
    }
}

// setChecked emits toggled before it returns, so this re-enters for each box it changes. With A, B
// and C on one tag, ticking A sets B, B's call sets C, and C's call finds nothing left to do.
// Items left at the default tag 0 are linked to each other too.
void TFRAME_SelectDevice::CheckBoxToggled(QCheckBox* changed, bool checked) {
    const int tag = changed->property("Tag").toInt();
    for (QCheckBox* box : boxes_) {
        // A linked box that already holds the state stops the chain.
        if (box && box != changed && box->property("Tag").toInt() == tag && box->isChecked() != checked) {
            box->setChecked(checked);
        }
    }
}

// Buttons grow but never shrink. A caption of 16 bytes needs 6 * 16 + 6 = 102 pixels and widens a
// button of 95; "Set All" needs 48 and changes nothing. The second button moves after the first
// has its final width.
void TFRAME_SelectDevice::FitButtons() {
    const int setAllWidth = 6 * ByteLength(BITBTN_SetAll->text()) + 6;
    if (BITBTN_SetAll->width() < setAllWidth) BITBTN_SetAll->resize(setAllWidth, BITBTN_SetAll->height());
    BITBTN_ClearAll->move(BITBTN_SetAll->x() + BITBTN_SetAll->width() + 10, BITBTN_ClearAll->y());
    const int clearAllWidth = 6 * ByteLength(BITBTN_ClearAll->text()) + 6;
    if (BITBTN_ClearAll->width() < clearAllWidth) BITBTN_ClearAll->resize(clearAllWidth, BITBTN_ClearAll->height());
    FitContents();
}

void TFRAME_SelectDevice::FitContents() {
    // Hidden boxes count too, since geometry is read and not visibility. QRect's right() is x +
    // width - 1, hence the + 1; the + 8 leaves 7 pixels below the lowest child.
    QRect bounds(0, 0, 1, 1);
    for (QObject* child : contents_->children()) {
        if (auto* w = qobject_cast<QWidget*>(child)) bounds |= w->geometry();
    }
    contents_->resize(bounds.right() + 1, bounds.bottom() + 8);
}

void TFRAME_SelectDevice::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    // No layout manages the scroll area, so it has to follow the frame's size here.
    ScrollBox1->setGeometry(rect());
}
