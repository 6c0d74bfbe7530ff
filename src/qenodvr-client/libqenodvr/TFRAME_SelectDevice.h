#pragma once

#include <QFrame>

#include <array>
#include <cstdint>
#include <string>

#include "platform/TextTable.h"

class QCheckBox;
class QPushButton;
class QScrollArea;

// A caller's list of up to 64 items (DVRs, cameras, inputs or outputs) as
// check boxes under "Set All" and "Clear All"; it gives back which items the
// operator ticked. Items that share a tag are ticked and cleared together.
// It knows nothing of devices: callers describe every item.
//
// Calling order: build an array of items, SetDeviceList, show the dialog
// that holds the frame, on OK GetDeviceList into the same array and act on
// the ticked items. GUI thread only.
class TFRAME_SelectDevice : public QFrame {
    Q_OBJECT

public:
    struct DEVICE_STATUS {
        bool Checked = false;
        std::string Caption;  // UTF-8
        bool Visible = true;
        int32_t Tag = 0;  // boxes with equal tags are linked
        bool Enabled = true;
    };

    static constexpr int kMaxItems = 64;

    explicit TFRAME_SelectDevice(QWidget* owner = nullptr);
    ~TFRAME_SelectDevice() override;

    platform::FormTexts siLang1{"TFRAME_SelectDevice"};
    QScrollArea* ScrollBox1 = nullptr;
    QPushButton* BITBTN_SetAll = nullptr;
    QPushButton* BITBTN_ClearAll = nullptr;

    // Replaces the boxes by one per item. A count outside 1..64 or no items
    // builds nothing and answers false.
    bool SetDeviceList(const DEVICE_STATUS* items, int count);
    // Writes Caption, Checked, Visible and Enabled of each box into the item
    // of its index (Tag stays) and counts the boxes; false without arguments.
    bool GetDeviceList(DEVICE_STATUS* items, int* count) const;
    void ClearDeviceList();

    void BITBTN_SetAllClick();
    void BITBTN_ClearAllClick();

    // The captions of the active language; the buttons grow to fit them.
    void SetLanguage(int language);

    QCheckBox* Box(int index) const { return index >= 0 && index < kMaxItems ? boxes_[index] : nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CheckBoxToggled(QCheckBox* box, bool checked);
    void FitButtons();
    void FitContents();

    std::array<QCheckBox*, kMaxItems> boxes_{};
    QWidget* contents_ = nullptr;
};
