#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDialog>
#include <QPointer>

#include "platform/TextTable.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTimeEdit;

namespace backup {
class TFORM_ADODataSetCenter;
}

namespace fennick {

// The grid's view of the data module's log rows: the time written, DVR,
// camera, message, and a fifth column without a field that stays closed.
class LogGridColumns : public QAbstractTableModel {
    Q_OBJECT

public:
    LogGridColumns(QAbstractItemModel* source, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QPointer<QAbstractItemModel> source_;
    int columns_[4];
};

// "Log Viewer": the rows of FKLog.mdb's backupevent (mode 1) or lobby (mode
// 0) table written strictly between two moments, oldest first. Reads the
// data module's log view; changes nothing. GUI thread only.
class TFORM_HistoryLog : public QDialog {
    Q_OBJECT

public:
    TFORM_HistoryLog(QWidget* owner, backup::TFORM_ADODataSetCenter* data,
                     std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

    void SetMode(int mode);
    void SetLanguage(int language);

    platform::FormTexts siLang1{"TFORM_HistoryLog"};

    QTableView* DBGrid1 = nullptr;
    QLabel* LABEL_Total = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QPushButton* NavigatorFirst = nullptr;
    QPushButton* NavigatorPrior = nullptr;
    QPushButton* NavigatorNext = nullptr;
    QPushButton* NavigatorLast = nullptr;
    QDateEdit* DATETIMEPICKER_FromDate = nullptr;
    QTimeEdit* DATETIMEPICKER_FromTime = nullptr;
    QDateEdit* DATETIMEPICKER_ToDate = nullptr;
    QTimeEdit* DATETIMEPICKER_ToTime = nullptr;
    QPushButton* BUTTON_Query = nullptr;
    QPushButton* BUTTON_Close = nullptr;

    // The error beep of a corrected period; tests count it.
    std::function<void()> Beep;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BUTTON_QueryClick();
    void BUTTON_CloseClick() { accept(); }
    void DATETIMEPICKER_FromDateChange();
    void DATETIMEPICKER_FromTimeChange();
    void DATETIMEPICKER_ToDateChange();
    void DATETIMEPICKER_ToTimeChange();
    void DBGrid1MouseMove();
    void UpdateTotal();
    void MoveTo(int row);

    backup::TFORM_ADODataSetCenter* data_;
    LogGridColumns* columns_ = nullptr;
    int mode_ = 1;
    bool correcting_ = false;
};

}  // namespace fennick
