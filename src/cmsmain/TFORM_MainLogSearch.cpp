// The main window's "Log Search" tab: the time range, the event type, the
// DVR and device lists, the search into the log query window, and the
// trimming button.
#include "cmsmain/TFORM_Main.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

#include "cmsmain/Dialogs.h"
#include "cmsmain/LogSearch.h"
#include "cmsmain/TFORM_QueryLog.h"

namespace {

// A drop-down list that tells its window before it opens.
class DropDownList final : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Left empty, it leaves the list behaving like a plain QComboBox, because showPopup tests it
    // before calling.
    std::function<void()> OnDropDown;

    // The callback runs before the base class opens the popup, so a width set in it already holds
    // for this opening and not just the next one.
    void showPopup() override {
        if (OnDropDown) OnDropDown();
        QComboBox::showPopup();
    }
};

// The list opens as wide as its widest item, in the window's font, plus 30.
void WidenDropDown(QComboBox* list, const QFontMetrics& metrics) {
    // Starting from 0 covers an empty list, which gets a minimum width of 30. With a widest item
    // of 180 pixels the view gets at least 210, even where the closed box is narrower.
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(list->itemText(i)));
    list->view()->setMinimumWidth(widest + 30);
}

}  // namespace

void RegisterStatusTexts();

// Builds the controls as children of a page that has no parent yet, so the caller has to place the
// returned page. Signals are connected only after the starting values are set, so filling in the
// dates and types runs no handler.
QWidget* TFORM_Main::BuildLogSearchPage() {
    RegisterStatusTexts();
    auto* page = new QWidget;
    page->setObjectName("TABSHEET_LogSearch");
    auto label = [page](const char* text, int x, int y, int w) {
        auto* l = new QLabel(text, page);
        l->setGeometry(x, y, w, 22);
        return l;
    };
    // Rows start at 4 + n * kRow, which puts the three rows at y = 4, 30 and 56.
    constexpr int kRow = 26;
    label("From", 8, 4, 40);
    DATETIMEPICKER_FromDate = new QDateEdit(page);
    DATETIMEPICKER_FromDate->setObjectName("DATETIMEPICKER_FromDate");
    DATETIMEPICKER_FromTime = new QTimeEdit(page);
    DATETIMEPICKER_FromTime->setObjectName("DATETIMEPICKER_FromTime");
    label("To", 8, 4 + kRow, 40);
    DATETIMEPICKER_ToDate = new QDateEdit(page);
    DATETIMEPICKER_ToDate->setObjectName("DATETIMEPICKER_ToDate");
    DATETIMEPICKER_ToTime = new QTimeEdit(page);
    DATETIMEPICKER_ToTime->setObjectName("DATETIMEPICKER_ToTime");
    for (QDateEdit* date : {DATETIMEPICKER_FromDate, DATETIMEPICKER_ToDate}) {
        date->setDisplayFormat("yyyy/MM/dd");
        date->setCalendarPopup(true);
        date->setDate(QDate::currentDate());
    }
    DATETIMEPICKER_FromTime->setDisplayFormat("HH:mm:ss");
    DATETIMEPICKER_ToTime->setDisplayFormat("HH:mm:ss");
    DATETIMEPICKER_FromDate->setGeometry(50, 4, 110, 22);
    DATETIMEPICKER_FromTime->setGeometry(164, 4, 90, 22);
    DATETIMEPICKER_ToDate->setGeometry(50, 4 + kRow, 110, 22);
    DATETIMEPICKER_ToTime->setGeometry(164, 4 + kRow, 90, 22);

    label("Type", 8, 4 + 2 * kRow, 40);
    COMBOBOX_LogType = new QComboBox(page);
    COMBOBOX_LogType->setObjectName("COMBOBOX_LogType");
    // Items go in by type number, so the list's current index is itself the log type that the
    // handlers and the search form use.
    for (int t = 0; t < cmsmain::kLogTypeCount; ++t) COMBOBOX_LogType->addItem(cmsmain::LogTypeText(t));
    COMBOBOX_LogType->setCurrentIndex(0);
    // Laid out for the page of a 1280-pixel-wide window (about 550 pixels):
    // the type list as wide as its longest type, the buttons within reach.
    COMBOBOX_LogType->setGeometry(50, 4 + 2 * kRow, 264, 22);

    label("Server", 266, 4, 50);
    auto* server = new DropDownList(page);
    server->setObjectName("COMBOBOX_Server");
    server->OnDropDown = [this] { COMBOBOX_ServerDropDown(); };
    COMBOBOX_Server = server;
    COMBOBOX_Server->setGeometry(320, 4, 142, 22);
    LABEL_Device = label("Camera", 266, 4 + kRow, 50);
    LABEL_Device->setObjectName("LABEL_Device");
    auto* device = new DropDownList(page);
    device->setObjectName("COMBOBOX_Device");
    device->OnDropDown = [this] { COMBOBOX_DeviceDropDown(); };
    COMBOBOX_Device = device;
    COMBOBOX_Device->setGeometry(320, 4 + kRow, 142, 22);
    CHECKBOX_Monitor = new QCheckBox("Only monitored", page);
    CHECKBOX_Monitor->setObjectName("CHECKBOX_Monitor");
    CHECKBOX_Monitor->setGeometry(320, 4 + 2 * kRow, 142, 22);
    BUTTON_LogSearch = new QPushButton("GO", page);
    BUTTON_LogSearch->setObjectName("BUTTON_LogSearch");
    BUTTON_LogSearch->setGeometry(472, 4, 70, 24);
    BUTTON_LogGC = new QPushButton("CHECK", page);
    BUTTON_LogGC->setObjectName("BUTTON_LogGC");
    BUTTON_LogGC->setGeometry(472, 4 + 2 * kRow, 70, 24);

    // QComboBox::activated fires for the user's choice only, so code that sets an index must call
    // the handler itself. The pickers' changed signals below also fire for values set by code,
    // which is why SnapLogSearchPicker blocks them.
    connect(COMBOBOX_LogType, &QComboBox::activated, this, [this] { COMBOBOX_LogTypeChange(); });
    connect(COMBOBOX_Server, &QComboBox::activated, this, [this] { COMBOBOX_ServerChange(); });
    connect(DATETIMEPICKER_FromDate, &QDateEdit::dateChanged, this, [this] { DATETIMEPICKER_FromDateChange(); });
    connect(DATETIMEPICKER_ToDate, &QDateEdit::dateChanged, this, [this] { DATETIMEPICKER_ToDateChange(); });
    connect(DATETIMEPICKER_FromTime, &QTimeEdit::timeChanged, this, [this] { DATETIMEPICKER_FromTimeChange(); });
    connect(DATETIMEPICKER_ToTime, &QTimeEdit::timeChanged, this, [this] { DATETIMEPICKER_ToTimeChange(); });
    connect(BUTTON_LogSearch, &QPushButton::clicked, this, [this] { BUTTON_LogSearchClick(); });
    connect(BUTTON_LogGC, &QPushButton::clicked, this, [this] { BUTTON_LogGCClick(); });
    // Brings the label, device list and check box in line with type 0. It must come last, because
    // the handler and the COMBOBOX_ServerChange it calls use controls created above.
    COMBOBOX_LogTypeChange();
    return page;
}

// Turns the controls into a search, runs it in the log query window and shows that window only if
// the query succeeds. Without a configuration or any DVR it shows a message and stops.
void TFORM_Main::BUTTON_LogSearchClick() {
    if (!config_ || config_->DVR_COUNT <= 0) {
        cmsmain::ShowMessage(this, siLang1("IDS_117"), siLang1("IDS_192"));
        return;
    }
    cmsmain::LogSearchForm form;
    form.type = COMBOBOX_LogType->currentIndex();
    form.onlyMonitored = CHECKBOX_Monitor->isChecked();
    const int server = COMBOBOX_Server->currentIndex();
    // The last item stands for all servers and carries no DVR index. With 5 items, indexes 0 to 3
    // give their item's DVR index, while 4 and -1 (nothing selected) both give -1.
    form.serverDvr = server >= 0 && server < COMBOBOX_Server->count() - 1 ? COMBOBOX_Server->itemData(server).toInt() : -1;
    form.deviceItem = COMBOBOX_Device->currentIndex();
    // The last device item means all devices, and so does no selection. With 17 items, index 16 or
    // -1 sets the flag, and an empty list gives -1.
    form.deviceIsAll = form.deviceItem < 0 || form.deviceItem == COMBOBOX_Device->count() - 1;
    // A disabled list still has a current index, so the form also carries whether the list was
    // enabled.
    form.deviceEnabled = COMBOBOX_Device->isEnabled();
    form.from = cmsmain::ToCmsTime(DATETIMEPICKER_FromDate->date(), DATETIMEPICKER_FromTime->time());
    form.to = cmsmain::ToCmsTime(DATETIMEPICKER_ToDate->date(), DATETIMEPICKER_ToTime->time());
    const std::optional<cms::EventSearch> search = cmsmain::BuildLogSearch(form);
    // When no search can be built from the form, the click ends without a message.
    if (!search || !FORM_QueryLog) return;
    // The window gets the DVR list before the query runs. dvrList_ keeps ownership, as only the
    // raw pointer is passed.
    FORM_QueryLog->SetServerList(dvrList_.get());
    if (FORM_QueryLog->RunQuery(cmsmain::LogQuery::Search(*search)) != S_OK) return;
    FORM_QueryLog->ShowPlaybackPanel(true);
    FORM_QueryLog->show();
    FORM_QueryLog->raise();
}

// Sets the enabled states for the chosen type, then lets COMBOBOX_ServerChange refill the device
// list, whose contents depend on the type as well as the server. That call comes last because it
// may override the enabling done here.
void TFORM_Main::COMBOBOX_LogTypeChange() {
    const cmsmain::LogTypeControls controls = cmsmain::ControlsForLogType(COMBOBOX_LogType->currentIndex());
    // A type without a label text keeps the caption of the type chosen before it.
    if (controls.labelId) LABEL_Device->setText(siLang1.q(controls.labelId));
    LABEL_Device->setEnabled(controls.deviceEnabled);
    COMBOBOX_Device->setEnabled(controls.deviceEnabled);
    CHECKBOX_Monitor->setEnabled(controls.monitorEnabled);
    COMBOBOX_ServerChange();
}

void TFORM_Main::COMBOBOX_ServerChange() {
    const int server = COMBOBOX_Server->currentIndex();
    // The test for server >= 0 matters on an empty list: the index is -1 and count() - 1 is also
    // -1, so the comparison alone would report all servers as selected.
    const bool all = server >= 0 && server == COMBOBOX_Server->count() - 1;
    const cmsmain::DeviceListUpdate update =
        cmsmain::DeviceListForServer(COMBOBOX_LogType->currentIndex(), server >= 0, all);
    if (update.touchEnabling) {
        LABEL_Device->setEnabled(update.enabled);
        COMBOBOX_Device->setEnabled(update.enabled);
    }
    // The server item carries its DVR's index ("[All]" none).
    if (update.fillKind >= 0) FillDeviceList(COMBOBOX_Server->itemData(server).toInt(), update.fillKind);
    // Selects after the refill, so the index refers to the new items. An empty list gets -1, no
    // selection.
    if (update.selectFirst) COMBOBOX_Device->setCurrentIndex(COMBOBOX_Device->count() > 0 ? 0 : -1);
}

// Passes the four values with the picker that changed to SnapLogSearchPickers, which may adjust
// them in p. If it returns false, the pickers stay as they are and there is no beep.
void TFORM_Main::SnapLogSearchPicker(int changed) {
    cmsmain::LogSearchPickers p{DATETIMEPICKER_FromDate->date(), DATETIMEPICKER_FromTime->time(),
                                DATETIMEPICKER_ToDate->date(), DATETIMEPICKER_ToTime->time()};
    if (!cmsmain::SnapLogSearchPickers(static_cast<cmsmain::PickerChanged>(changed), p)) return;
    // Writing the values back would otherwise fire the changed signals and enter this function
    // again, halfway through the update. The blockers hold until the function returns.
    const QSignalBlocker quiet[] = {QSignalBlocker(DATETIMEPICKER_FromDate), QSignalBlocker(DATETIMEPICKER_FromTime),
                                    QSignalBlocker(DATETIMEPICKER_ToDate), QSignalBlocker(DATETIMEPICKER_ToTime)};
    DATETIMEPICKER_FromDate->setDate(p.fromDate);
    DATETIMEPICKER_FromTime->setTime(p.fromTime);
    DATETIMEPICKER_ToDate->setDate(p.toDate);
    DATETIMEPICKER_ToTime->setTime(p.toTime);
    QApplication::beep();
}

// The four picker handlers differ only in the value that tells the snapping which end of the range
// the user moved.
void TFORM_Main::DATETIMEPICKER_FromDateChange() {
    SnapLogSearchPicker(static_cast<int>(cmsmain::PickerChanged::kFromDate));
}

void TFORM_Main::DATETIMEPICKER_ToDateChange() { SnapLogSearchPicker(static_cast<int>(cmsmain::PickerChanged::kToDate)); }

void TFORM_Main::DATETIMEPICKER_FromTimeChange() {
    SnapLogSearchPicker(static_cast<int>(cmsmain::PickerChanged::kFromTime));
}

void TFORM_Main::DATETIMEPICKER_ToTimeChange() { SnapLogSearchPicker(static_cast<int>(cmsmain::PickerChanged::kToTime)); }

// The width is measured at each opening, so items added since the last one count.
void TFORM_Main::COMBOBOX_ServerDropDown() { WidenDropDown(COMBOBOX_Server, fontMetrics()); }

void TFORM_Main::COMBOBOX_DeviceDropDown() { WidenDropDown(COMBOBOX_Device, fontMetrics()); }
