/*
 * Lists the cameras in a one-column tree and passes the picked row to OnCameraChange. The
 * constructor fills the list once, and both tree signals end in LISTVIEW_DeviceClick, which reads
 * the current selection rather than the signal's arguments.
 */
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmDeviceSource.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"
#include "tovik/typelib/SetupTypes.h"

TFRAME_AlarmDeviceSource::TFRAME_AlarmDeviceSource(QWidget* owner, IRemoteSetup4* setup)
    : QFrame(owner), m_setup(setup) {
    setObjectName("TFRAME_AlarmDeviceSource");
    setFixedSize(321, 401);
    LISTVIEW_Device = new QTreeWidget(this);
    LISTVIEW_Device->setObjectName("LISTVIEW_Device");
    LISTVIEW_Device->setGeometry(0, 0, 321, 401);
    LISTVIEW_Device->setColumnCount(1);
    LISTVIEW_Device->setColumnWidth(0, 317);
    LISTVIEW_Device->setRootIsDecorated(false);
    LISTVIEW_Device->setHeaderHidden(true);
    LISTVIEW_Device->setSelectionBehavior(QAbstractItemView::SelectRows);
    LISTVIEW_Device->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_Device->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LISTVIEW_Device->setStyleSheet("QTreeView::item { border-bottom: 1px solid #d0d0d0; }");

    const int cameras = m_setup ? remotesetup4::alarm::CameraCount(*m_setup) : 0;
    for (int i = 0; i < cameras; ++i) {
        std::string name;
        // A row is added whatever GetCam delivers, even with an empty name, because the row's
        // position serves as the camera index.
        m_setup->GetCam(i, "name", &name);
        auto* item = new QTreeWidgetItem(LISTVIEW_Device, {QString::fromStdString(name)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    if (LISTVIEW_Device->topLevelItemCount() > 0) {
        LISTVIEW_Device->setCurrentItem(LISTVIEW_Device->topLevelItem(0));
        LISTVIEW_Device->topLevelItem(0)->setSelected(true);
    }
    // Connected after the first row is selected, so that selection is not reported and the owner
    // has to start from camera 0 itself. Later, a click that moves the selection fires both
    // signals and reports the same camera twice.
    connect(LISTVIEW_Device, &QTreeWidget::itemClicked, this, [this] { LISTVIEW_DeviceClick(); });
    connect(LISTVIEW_Device, &QTreeWidget::itemSelectionChanged, this, [this] { LISTVIEW_DeviceChange(); });
}

void TFRAME_AlarmDeviceSource::LISTVIEW_DeviceClick() {
    const QList<QTreeWidgetItem*> selected = LISTVIEW_Device->selectedItems();
    // The selection can be empty, for instance after a Ctrl+click on the selected row; nothing is
    // reported then.
    if (selected.isEmpty() || !OnCameraChange) return;
    OnCameraChange(this, LISTVIEW_Device->indexOfTopLevelItem(selected.front()));
}

void TFRAME_AlarmDeviceSource::LISTVIEW_DeviceChange() { LISTVIEW_DeviceClick(); }
