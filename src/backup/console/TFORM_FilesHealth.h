#pragma once

#include <QDialog>

#include "backup/console/HealthCheck.h"
#include "platform/TextTable.h"

class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableWidget;

namespace backup {
class TFORM_ADODataSetCenter;
}

namespace fennick {

// "File Health Check": every file the open DVR databases list as downloaded
// is checked against its local copy (there, and of the listed size); a
// summary per DVR and the lost, not found and CRC-error files by tab. Modify
// lets the operator queue such files again or drop their rows, and drop the
// rows of recycled files. The main window stops the scheduler around it.
// A check runs at every resize (the first display included) and on Check
// All; while it runs, Check All, Modify and Close are disabled and a resize
// queues one more check. GUI thread only.
class TFORM_FilesHealth : public QDialog {
    Q_OBJECT

public:
    TFORM_FilesHealth(QWidget* owner, backup::TFORM_ADODataSetCenter* data);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    platform::FormTexts siLang1{"TFORM_FilesHealth"};

    QTabWidget* PageControl1 = nullptr;
    QTableWidget* STRINGGRID_statistic = nullptr;
    QTableWidget* STRINGGRID_Lost = nullptr;
    QTableWidget* STRINGGRID_NotFound = nullptr;
    QTableWidget* STRINGGRID_CRCError = nullptr;
    QPushButton* BUTTON_Checkall = nullptr;
    QPushButton* BUTTON_Adjust = nullptr;
    QPushButton* Button1 = nullptr;  // Close
    QStatusBar* StatusBar1 = nullptr;

    // The sums of the last check.
    const health::Counts& Sums() const { return sums_; }
    bool Checking() const { return checking_; }
    // Checks finished since the dialog was made.
    int ChecksDone() const { return checksDone_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void InitGrids();
    void BUTTON_CheckallClick();
    void CheckAll();
    void BUTTON_AdjustClick();
    void Button1Click() { reject(); }
    void FormResize();
    void AddProblemRow(QTableWidget* grid, int dvr, const QString& pathOrName, std::int64_t fInd, int camera);
    void RetryRows(QTableWidget* grid);
    void DeleteRows(QTableWidget* grid);
    // Deletes a local copy named in a grid, only inside the DVR's folder.
    void DeleteLocalFile(int dvr, const QString& path);
    void SetStatus(const QString& text);
    void LockButtons(bool locked);

    backup::TFORM_ADODataSetCenter* data_;
    health::Counts sums_;
    bool checking_ = false;
    bool checkQueued_ = false;
    int checksDone_ = 0;
    QLabel* status_ = nullptr;
};

}  // namespace fennick
