/*
 * Builds the add-user dialog around a grid of per-camera permission boxes and a day box with
 * arrows, and turns the grid into text for the caller. The constructor creates every row hidden,
 * with three permission columns or, for generation 3, six. A click on one of the first three
 * headers flips a toggle owned outside the dialog and sets the whole column to it, while
 * ColumnText reads a column back as flags. The day passes from the box to the arrows through
 * DayTyped, so UPDOWN_day holds a valid day even when the box does not. The setup object is only
 * queried here, to count accounts with a given name.
 */
#include "qenodvr-client/RemoteSetup3/RemoteSetup3UserDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

#include "controls/UpDown.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace filters = qenodvr::setupfilters;

constexpr int kUserDialogColumnWidth = 80;
constexpr int kUserDialogRowHeight = 22;
// Top of the first camera row; the 30 pixels above it hold the headers.
constexpr int kUserDialogGridTop = 296;

// A header the operator clicks: the column toggles hang on it.
class UserDialogHeader : public QLabel {
public:
    // `click` may be empty: the header then shows no hand cursor and ignores the mouse.
    UserDialogHeader(const QString& text, QWidget* parent, std::function<void()> click)
        : QLabel(text, parent), click_(std::move(click)) {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        if (click_) setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A click counts on release of the left button with the pointer still over the header, so
        // dragging off before letting go cancels it.
        if (click_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) click_();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> click_;
};

// Generation 3 needs 120 + 6 * 80 + 12 = 612 pixels of width; three columns would give 372 and are
// raised to 380. The height is 296 + 30 + 16 * 22 + 48 = 726 for both.
QSize UserDialogSize(bool generation3) {
    const int columns = generation3 ? 6 : 3;
    return {std::max(120 + columns * kUserDialogColumnWidth + 12, 380),
            kUserDialogGridTop + 30 + RemoteSetup3UserDialog::kCameras * kUserDialogRowHeight + 48};
}

}  // namespace

// `toggles` is kept by reference, so it has to outlive the dialog; through it the next dialog
// starts from the column states this one left.
RemoteSetup3UserDialog::RemoteSetup3UserDialog(QWidget* owner, RemoteSetup* setup, const char* formClass,
                                               bool generation3, std::array<bool, 3>& toggles)
    : UserDialog(owner, {.formClass = formClass,
                         .size = UserDialogSize(generation3),
                         .nameRule = filters::Rule::kLowerName,
                         .passwordRule = filters::Rule::kLowerPassword,
                         .playback = true,
                         .exportLog = generation3,
                         .remoteEventShown = true,
                         .expiryPanel = true,
                         .expiryCaption = generation3 ? "Password Expiration" : "Password Expired",
                         .centred = true,
                         .takenNameCloses = false}),
      m_setup(setup),
      toggles_(toggles) {
    const int columns = generation3 ? 6 : 3;
    EDIT_day = new QLineEdit("1", PANEL_expire);
    EDIT_day->setObjectName("EDIT_day");
    EDIT_day->setGeometry(QRect(DayAt(), QSize(60, 24)));
    UPDOWN_day = new controls::UpDown(PANEL_expire);
    UPDOWN_day->setObjectName("UPDOWN_day");
    // The range is the one DayTyped tests for, and position 1 agrees with the "1" the box starts
    // with.
    UPDOWN_day->SetRange(1, 365);
    UPDOWN_day->SetPosition(1);
    UPDOWN_day->setGeometry(QRect(DayAt() + QPoint(62, 0), QSize(18, 24)));
    // The arrows write their position into the box; what is typed moves
    // them once the box is left or OK is pressed, and only when it is a
    // day they can stand on.
    UPDOWN_day->OnClick = [this](QObject*) { EDIT_day->setText(QString::number(UPDOWN_day->Position())); };
    connect(EDIT_day, &QLineEdit::editingFinished, this, [this] { DayTyped(); });
    filters::BindFilter(EDIT_day, filters::Rule::kNumber, {.keepPlus = true});

    Panel66 = new QWidget(this);
    Panel66->setObjectName("Panel66");
    Panel66->setGeometry(8, kUserDialogGridTop - 30, 120 + columns * kUserDialogColumnWidth, 30);
    auto* camera = new QLabel("Camera", Panel66);
    camera->setObjectName("Panel67");
    camera->setGeometry(0, 0, 110, 30);
    auto header = [this](QWidget* parent, const char* name, const char* text, int x, std::function<void()> click) {
        auto* label = new UserDialogHeader(text, parent, std::move(click));
        label->setObjectName(name);
        label->setGeometry(x, 0, kUserDialogColumnWidth, 30);
        return static_cast<QLabel*>(label);
    };
    // Columns count from 0 and begin right of the camera names: column 0 at 112, column 3 at 352.
    auto columnX = [](int column) { return 112 + column * kUserDialogColumnWidth; };
    LABEL_RM = header(Panel66, "LABEL_RM", "Remote Monitor", columnX(0), [this] { Label132Click(); });
    LABEL_RP = header(Panel66, "LABEL_RP", "Remote Playback", columnX(1), [this] { Label133Click(); });
    LABEL_PTZ = header(Panel66, "LABEL_PTZ", "Remote Camera Control", columnX(2), [this] { Label134Click(); });
    if (generation3) {
        // The local columns get an empty click, because toggles_ holds only the three remote ones.
        LABEL_LocalMonitor = header(Panel66, "LABEL_LocalMonitor", "Local Monitor", columnX(3), {});
        // Slot 0 of PANEL_LP_5 and PANEL_LE_6 is the header's panel and slots 1 to 16 are the
        // camera rows, hence their kCameras + 1 entries. The header sits at x 0 since its panel
        // carries the column's offset.
        PANEL_LP_5[0] = new QWidget(Panel66);
        PANEL_LP_5[0]->setObjectName("PANEL_LP_5_0");
        PANEL_LP_5[0]->setGeometry(columnX(4), 0, kUserDialogColumnWidth, 30);
        LABEL_LocalPlayback = header(PANEL_LP_5[0], "LABEL_LocalPlayback", "Local Playback", 0, {});
        PANEL_LE_6[0] = new QWidget(Panel66);
        PANEL_LE_6[0]->setObjectName("PANEL_LE_6_0");
        PANEL_LE_6[0]->setGeometry(columnX(5), 0, kUserDialogColumnWidth, 30);
        LABEL_LocalExport = header(PANEL_LE_6[0], "LABEL_LocalExport", "Local Export", 0, {});
    }

    for (int n = 1; n <= kCameras; ++n) {
        auto* rowPanel = new QWidget(this);
        rowPanel->setObjectName(QString("PANEL_USER%1").arg(n));
        rowPanel->setGeometry(8, kUserDialogGridTop + (n - 1) * kUserDialogRowHeight, Panel66->width(),
                              kUserDialogRowHeight);
        // Rows start hidden, and the caller shows the ones it wants.
        rowPanel->hide();
        PANEL_USER[std::size_t(n - 1)] = rowPanel;
        auto* label = new QLabel(rowPanel);
        label->setObjectName(QString("LABEL_0_%1").arg(n));
        // A camera's name is the DVR's text, never markup.
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(0, 0, 110, kUserDialogRowHeight);
        LABEL_0[std::size_t(n - 1)] = label;
        for (int c = 1; c <= columns; ++c) {
            QWidget* holder = rowPanel;
            // Centres a box taken as 16 pixels wide: in column 0 that is 112 + 40 - 8 = 144.
            int x = columnX(c - 1) + kUserDialogColumnWidth / 2 - 8;
            // Local playback and local export get a panel of their own in each row, so that
            // SetLocalColumnsVisible can hide them with their headers. Inside it x is relative to
            // the panel, 40 - 8 = 32.
            if (c == 5 || c == 6) {
                auto* panel = new QWidget(rowPanel);
                panel->setObjectName(QString(c == 5 ? "PANEL_LP_5_%1" : "PANEL_LE_6_%1").arg(n));
                panel->setGeometry(columnX(c - 1), 0, kUserDialogColumnWidth, kUserDialogRowHeight);
                (c == 5 ? PANEL_LP_5 : PANEL_LE_6)[std::size_t(n)] = panel;
                holder = panel;
                x = kUserDialogColumnWidth / 2 - 8;
            }
            auto* box = new QCheckBox(holder);
            box->setObjectName(QString("CHECKBOX_%1_%2").arg(c).arg(n));
            box->setGeometry(x, 2, 20, 18);
            CHECKBOX[std::size_t(c - 1)][std::size_t(n - 1)] = box;
        }
    }

    FinishUserDialog({EDIT_day, UPDOWN_day});
}

RemoteSetup3UserDialog::~RemoteSetup3UserDialog() = default;

// Takes columns 0 to 2 only, the size of toggles_. The toggle flips regardless of how single boxes
// stand, so the first click may set a column to what it already shows. Boxes in hidden rows change
// too.
void RemoteSetup3UserDialog::ColumnClick(int column) {
    bool& toggle = toggles_[std::size_t(column)];
    toggle = !toggle;
    for (QCheckBox* box : CHECKBOX[std::size_t(column)]) box->setChecked(toggle);
}

std::string RemoteSetup3UserDialog::ColumnText(int column) const {
    std::string text;
    // In generation 2 columns 3 to 5 have no boxes; their null entries read as "0", so the text
    // still has 16 characters.
    for (QCheckBox* box : CHECKBOX[std::size_t(column)]) text.push_back(box && box->isChecked() ? '1' : '0');
    return text;
}

// The local monitor column is not affected. In generation 2 the entries are all null and nothing
// happens.
void RemoteSetup3UserDialog::SetLocalColumnsVisible(bool visible) {
    for (QWidget* panel : PANEL_LP_5) {
        if (panel) panel->setVisible(visible);
    }
    for (QWidget* panel : PANEL_LE_6) {
        if (panel) panel->setVisible(visible);
    }
}

void RemoteSetup3UserDialog::DayTyped() {
    bool ok = false;
    const int day = EDIT_day->text().toInt(&ok);
    // An empty box, "0", "366" or "+5" leaves the arrows at the last valid day, while "30" moves
    // them. The plus sign needs its own test because toInt accepts it.
    if (!ok || day < 1 || day > 365 || EDIT_day->text().startsWith('+')) return;
    UPDOWN_day->SetPosition(day);
}

// Without a setup object the count stays 0 and no name is taken. Names are compared exactly, case
// included, and each account that holds the name adds one.
int RemoteSetup3UserDialog::AccountsNamed(const std::string& name) {
    long count = 0;
    if (m_setup) m_setup->GetUserCount(&count);
    int taken = 0;
    for (long i = 0; i < count; ++i) {
        // Declared inside the loop so that one account's name cannot carry over to the next.
        std::string existing;
        m_setup->GetUserByIndex(i, "name", &existing);
        if (existing == name) ++taken;
    }
    return taken;
}
