// Small functions of the main window beside the live view: the output
// dialog and the DVRs' answers to output commands, a camera's
// de-interlacing, the two-way audio dialog, the System Info tab's figures
// and the free-space check of the data folder.
#include "cmsmain/TFORM_Main.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "cmsmain/PerformanceGraph.h"
#include "cmsmain/StorageCheck.h"
#include "qenodvr-client/libqenodvr/OutputStatusTexts.h"
#include "qenodvr-client/libqenodvr/StatusGrids.h"
#include "qenodvr-client/libqenodvr/TFORM_DoControl.h"

namespace {

// The caption of the output answers' box in English, and the title the
// window looks for before it shows another.
constexpr const char* kDoErrorTitle = "DO ERROR";

void RegisterPanelTexts() {
    platform::RegisterTexts("TFORM_Main", {
        {"DoControl1", "DO Control"},
        {"Deinterlace", "De-interlace"},
        {"Deinterlace_Enable", "Enable"},
        {"Deinterlace_Disable", "Disable"},
        {"IDS_196", "CPU Usage : %d %%"},
        {"IDS_197", "Memory Usage : %d MBytes"},
        {"IDS_198", "Network Usage : %d Kbps"},
        {"IDS_200", "HDD free space is already below 5G. Please immediately clean CMS HDD space and reserve 40GB "
                    "free space at least."},
        {"IDS_201", "Because HDD free space is already below 1G, CMS server would malfunction . Please immediately "
                    "clean CMS HDD space and reserve 40GB free space at least."},
        {"IDS_202", "Could not get free space!"},
        {"IDS_203", "Error"},
        {"IDS_204", "Unknow Error"},
        {"IDS_205", "Network Error"},
        {"IDS_206", "Authority Error"},
        {"IDS_207", "Command Error"},
        {"IDS_208", "No Operating Authority"},
        {"IDS_209", "Parameter Error"},
        {"IDS_210", "No Device Support"},
        {"IDS_211", "Event Interval Is  Small than 1 sec"},
        {"IDS_212", kDoErrorTitle},
        {"IDS_301", "Warning"},
    });
}

// The window system's "find a window by its caption", over this program's
// own windows.
using qenodvr::TopLevelWindowTitled;

}  // namespace

void TFORM_Main::BuildPanelControls() {
    RegisterPanelTexts();
    perfSources_ = services_.perfSources.value_or(cms::PerfSources{});

    DoControl1 = new QAction(siLang1.q("DoControl1"), POPUPMENU_Camera);
    DoControl1->setObjectName("DoControl1");
    Deinterlace = new QMenu(siLang1.q("Deinterlace"), POPUPMENU_Camera);
    Deinterlace->setObjectName("Deinterlace");
    Deinterlace_Enable = Deinterlace->addAction(siLang1.q("Deinterlace_Enable"));
    Deinterlace_Enable->setObjectName("Deinterlace_Enable");
    Deinterlace_Enable->setCheckable(true);
    Deinterlace_Disable = Deinterlace->addAction(siLang1.q("Deinterlace_Disable"));
    Deinterlace_Disable->setObjectName("Deinterlace_Disable");
    Deinterlace_Disable->setCheckable(true);
    POPUPMENU_Camera->insertAction(StopAll1, DoControl1);
    POPUPMENU_Camera->insertMenu(StopAll1, Deinterlace);
    connect(DoControl1, &QAction::triggered, this, [this] { DOControl1Click(); });
    connect(Deinterlace_Enable, &QAction::triggered, this, [this] { Deinterlace_EnableClick(); });
    connect(Deinterlace_Disable, &QAction::triggered, this, [this] { Deinterlace_DisableClick(); });
    connect(POPUPMENU_Camera, &QMenu::aboutToShow, this, [this] { ShowDeinterlaceMarks(); });
    connect(VoiceCall, &QAction::triggered, this, [this] { VoiceCallClick(); });

    // The System Info tab: a label and a bar graph for each figure.
    QWidget* page = PAGECONTROL_Log->findChild<QWidget*>("TABSHEET_SystemInfo");
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(6, 4, 6, 4);
    auto figure = [&](const char* labelName, const char* text, const char* graphName) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(text, page);
        label->setObjectName(labelName);
        auto* graph = new PerformanceGraph(page);
        graph->setObjectName(graphName);
        column->addWidget(label);
        column->addWidget(graph, 1);
        row->addLayout(column, 1);
        return std::make_pair(label, graph);
    };
    std::tie(LABEL_CpuUsage, PerformanceGraph_CpuUsage) =
        figure("LABEL_CpuUsage", "CPU Usage : 0 %", "PerformanceGraph_CpuUsage");
    std::tie(LABEL_MemoryUsage, PerformanceGraph_MemoryUsage) =
        figure("LABEL_MemoryUsage", "Memory Usage : 0 MBytes", "PerformanceGraph_MemoryUsage");
    std::tie(LABEL_NetworkUsage, PerformanceGraph_NetworkUsage) =
        figure("LABEL_NetworkUsage", "Network Usage : 0 Kbps", "PerformanceGraph_NetworkUsage");
}

void TFORM_Main::StartPanelTimers() {
    SetTimerEnabled(cmsmain::kTimerSystemInfo, systemInfoTimer_, cmsmain::kSystemInfoTimerMs);
    SetTimerEnabled(cmsmain::kTimerSystemStorage, true, cmsmain::kSystemStorageTimerMs);
}

// ---- outputs ----

void TFORM_Main::DOControl1Click() {
    TFORM_DoControl dialog(this, m_DvrDevices, clock_);
    dialog.SetLanguage(siLang1.language());
    cmsmain::CurrentDialogs().Exec(dialog);
}

void TFORM_Main::OnDeviceCameraDoStatusInfo(CDvrDevice*, int32_t status, int32_t, int32_t) {
    const char* text = qenodvr::DoStatusTextId(status);
    if (!text) return;
    // Not inside the device's event: its devices may change while the box
    // is up. While the box of an earlier answer is open, later ones show
    // nothing.
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            if (TopLevelWindowTitled(kDoErrorTitle)) return;
            cmsmain::ShowMessage(this, siLang1(text), siLang1("IDS_212"));
        },
        Qt::QueuedConnection);
}

// ---- de-interlacing ----

void TFORM_Main::SetDeinterlace(int32_t type) {
    Deinterlace_Enable->setChecked(type == CAMERA_DEINTERLACE_EVEN_ONLY);
    Deinterlace_Disable->setChecked(type == CAMERA_DEINTERLACE_DISABLE);
    if (m_PopupWindow < 0 || m_PopupWindow >= TOVIK_MAX_CHANNEL) return;
    // An empty window has no camera whose switch could change.
    m_Live.SwitchDeinterlace(m_WindowCamera[static_cast<std::size_t>(m_PopupWindow)], type);
}

void TFORM_Main::Deinterlace_EnableClick() { SetDeinterlace(CAMERA_DEINTERLACE_EVEN_ONLY); }

void TFORM_Main::Deinterlace_DisableClick() { SetDeinterlace(CAMERA_DEINTERLACE_DISABLE); }

void TFORM_Main::ShowDeinterlaceMarks() {
    int32_t type = CAMERA_DEINTERLACE_DISABLE;
    if (m_PopupWindow >= 0 && m_PopupWindow < TOVIK_MAX_CHANNEL) {
        const int32_t code = m_WindowCamera[static_cast<std::size_t>(m_PopupWindow)];
        if (qenodvr::HoldsCamera(code)) type = m_Live.Deinterlace(qenodvr::CodeDvr(code), qenodvr::CodeCamera(code));
    }
    Deinterlace_Enable->setChecked(type == CAMERA_DEINTERLACE_EVEN_ONLY);
    Deinterlace_Disable->setChecked(type == CAMERA_DEINTERLACE_DISABLE);
}

// ---- two-way audio ----

void TFORM_Main::VoiceCallClick() {
    if (m_MenuDvr < 0 || m_MenuDvr >= MAX_SERVERS) return;
    const DVR_CONFIG& slot = (*dvrList_)[m_MenuDvr];
    TFORM_VoiceCall call(this, slot.NAME, slot.IP, slot.USER_NAME, slot.USER_PASSWD,
                         services_.voiceCalls ? services_.voiceCalls : qenodvr::VoiceCallFactory(qenodvr::CreateVoiceCall),
                         clock_);
    call.siLang1.SetLanguage(siLang1.language());
    cmsmain::CurrentDialogs().Exec(call);
}

// ---- the System Info tab and the free-space check ----

void TFORM_Main::TIMER_SystemInfoTimer() {
    // A reading that fails leaves its label and graph as they were.
    const auto show = [this](int value, const char* text, QLabel* label, PerformanceGraph* graph) {
        label->setText(QString::fromStdString(siLang1.Format(text, {value})));
        graph->AddDataPoint(value, Qt::red);
        graph->Update();
    };
    const int cpu = GetCpuUsage(cpuCounter_.get());
    if (cpu >= 0) show(cpu, "IDS_196", LABEL_CpuUsage, PerformanceGraph_CpuUsage);
    const int memory = GetUsedMemoryMB(perfSources_);
    if (memory >= 0) show(memory, "IDS_197", LABEL_MemoryUsage, PerformanceGraph_MemoryUsage);
    const int network = GetNetworkUsage(networkCounters_.get());
    if (network < 0) return;
    show(network, "IDS_198", LABEL_NetworkUsage, PerformanceGraph_NetworkUsage);
}

void TFORM_Main::TIMER_SystemStorageTimer() {
    // Off while its box is open, so a warning is not repeated before the
    // operator has read it.
    SetTimerEnabled(cmsmain::kTimerSystemStorage, false, cmsmain::kSystemStorageTimerMs);
    const std::string folder = rootFolder_.string();
    const std::int64_t free =
        services_.diskFreeBytes ? services_.diskFreeBytes(folder) : GetDiskFreeBytes(folder);
    if (const auto warning = cmsmain::StorageWarningFor(free)) {
        const QPointer<TFORM_Main> self(this);
        cmsmain::ShowMessage(this, siLang1(warning->text), siLang1(warning->caption),
                             warning->quit ? cmsmain::Dialogs::Icon::kError : cmsmain::Dialogs::Icon::kWarning);
        if (!self) return;
        if (warning->quit) QuitMainWindow(false);
    }
    SetTimerEnabled(cmsmain::kTimerSystemStorage, true, cmsmain::kSystemStorageTimerMs);
}
