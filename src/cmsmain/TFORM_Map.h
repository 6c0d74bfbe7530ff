#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "cmsmain/EmapMarks.h"
#include "cmsmain/EmapViewerHost.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/emap/CEmapGraph.h"
#include "libcms/forms/TImage.h"
#include "platform/Clock.h"
#include "platform/HiddenWindow.h"
#include "platform/TextTable.h"

class CDvrDevice;
class QLabel;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class TImageBtn;
class TShape;

namespace cmsmain {

// The blink counter: one for the program's run, not one per viewer, so the
// colours go on alternating across openings.
int NextEmapTick();

// What a pool icon stands for.
struct MapIconTag {
    QTreeWidgetItem* treeEntry = nullptr;  // null for links
    CEmapNode* node = nullptr;             // null while the icon is parked
    unsigned char marked = 0;              // 1 while an event mark is drawn on it
};

// One icon of the viewer's pool.
class EmapIcon : public TImage {
    Q_OBJECT

public:
    using TImage::TImage;
    MapIconTag tag;
};

// The marks drawn over the icons: state painted in this overlay's own paint
// event, on top of the map and its icons, never taking the mouse.
class EmapMarkLayer : public QWidget {
    Q_OBJECT

public:
    struct Mark {
        bool shown = false;
        QRect icon;
        char letter = 0;
        uint32_t frame = emapmarks::kNoFrame;
    };

    explicit EmapMarkLayer(QWidget* parent);
    void Set(int icon, const Mark& mark);
    void Clear(int icon);
    void ClearAll();
    const Mark& At(int icon) const { return marks_.at(static_cast<std::size_t>(icon)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<Mark, 100> marks_{};
};

}  // namespace cmsmain

// velmora's e-map viewer: the profile's maps in a tree and the selected map
// with one icon per camera, input, output and link, marked every second with
// the live state of its device. Never a window of its own: the main window
// docks its panel PANEL_Main over the video area. A press on a camera opens
// the single-camera window; a second press on a selected link moves to its
// map.
//
// GUI thread only. The state is read from the devices' streams at each tick;
// the tick lets no events run and decodes no picture.
class TFORM_Map : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPoolSize = 100;

    TFORM_Map(QWidget* owner, int dvrCount, const DVR_LIST& dvrs, cmsmain::EmapViewerHost& host);
    ~TFORM_Map() override;

    platform::FormTexts siLang1{"TFORM_Map"};
    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    // Controls.
    QWidget* PANEL_Main = nullptr;
    QTreeWidget* TREEVIEW_Map = nullptr;
    QScrollArea* SCROLLBOX_Map = nullptr;
    QWidget* MapContent = nullptr;  // the scrolled area
    TImage* IMAGE_Map = nullptr;
    TShape* SHAPE_Main = nullptr;
    cmsmain::EmapMarkLayer* Marks = nullptr;
    TImageBtn* IMAGEBTN_Close = nullptr;
    QWidget* PANEL_Templates = nullptr;
    std::array<cmsmain::EmapIcon*, kPoolSize> m_IMAGE_MapIcons{};
    std::array<QLabel*, kPoolSize> m_LABEL_MapIcons{};

    // The load step: reads emap.xml and shows the first map.
    void SPEEDBUTTON_LoadProfileClick();
    bool GetSelectedMapNode(int* index, std::string* identifier) const;
    void SelectMapNode(int index, const std::string& identifier);
    void IMAGEBTN_CloseClick();
    // Stops the blink timer and draws nothing more; the main window then
    // takes back nothing and deletes the viewer.
    void FormCloseQuery();
    void FormClose();

    void LoadProfileEmap();
    void TREEVIEW_MapChange();
    void ShowCurrentMap();
    void GetMapOffset(int* x, int* y);
    void DrawMapIcons();
    void TIMER_AlarmTimer();
    void RefreshDeviceIcons(int phase);
    void DrawCamState(int dvr, int camera, int phase, int icon);
    void DrawDIState(int dvr, int input, int phase, int icon);
    void DrawDOState(int dvr, int output, int phase, int icon);
    void DrawStateMark(int icon, uint32_t labelColour, const std::string& labelText, char letter, uint32_t frame);
    void IMAGE_IconrefMouseDown(QObject* sender);
    // The slot 0..m_DvrCount-1 whose UUID equals the identifier; -1 for none
    // (an empty identifier matches nothing).
    int FindDvrByUuid(const std::string& uuid) const;
    QTreeWidgetItem* FindTreeNodeByUuid(QTreeWidgetItem* first, const std::string& uuid) const;

    int m_DvrCount = 0;
    std::unique_ptr<DVR_LIST> m_DvrList;
    std::filesystem::path m_ProfileFolder;
    std::filesystem::path m_EmapPath;
    std::unique_ptr<CEmapGraph> m_EmapGraph;
    CEmapNode* m_EmapNodeSelectedNode = nullptr;
    cmsmain::EmapIcon* m_SelectedIcon = nullptr;
    bool m_Closing = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildTemplates();
    void ParkShape();
    void FrameIcon(const cmsmain::EmapIcon* icon);
    void LayOutContent();
    void ApplyMark(int icon, const cmsmain::emapmarks::Mark& mark);
    QImage IconPicture(const CEmapNode& node) const;
    std::string IconHint(const CEmapNode& node, int dvr) const;
    CEmapNode* CurrentMap() const;

    cmsmain::EmapViewerHost& host_;
    platform::HiddenWindow timer_;
    QSize picture_;  // the shown map picture's size
};
