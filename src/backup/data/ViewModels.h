#pragma once

#include <QAbstractTableModel>

#include <string_view>
#include <vector>

#include "backup/data/ViewRows.h"

// The data module's two read-only row sets for the console's grids: the
// file view (DATASOURCE_Treeview) and the history viewer
// (DATASOURCE_Logviewr). Each holds the rows its last query returned, with
// the calculated columns worked out when the rows were loaded; the columns
// are the table's stored ones followed by the calculated ones, each titled
// with its name. Main thread only.
namespace backup {

class TreeviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        FileRow stored;
        TreeviewCalc calc;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Stored: fInd, fCam, fDate, fDateTime, fFileName, fFileSizeH,
    // fFileSizeL20, fUnixTime, fFileSec, fFileState, checkstatus,
    // fFileLocation; calculated: Filename, BeginTime, EndTime, Filesize,
    // Status, filestatus, Location, INDEX.
    static int ColumnOf(std::string_view name);

    void SetRows(std::vector<Row> rows);
    void Clear() { SetRows({}); }
    const Row& row(int i) const { return rows_.at(static_cast<std::size_t>(i)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<Row> rows_;
};

class LogviewerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        LogRow stored;
        LogviewerCalc calc;
    };

    using QAbstractTableModel::QAbstractTableModel;

    // Stored: id, param1, param2, param3, param4, start, server, camera,
    // value1, value2, value3, Value4, ps, dvrtime, cmstime, alarmpopup,
    // poped; calculated: message, dvrno, camerano, datetime.
    static int ColumnOf(std::string_view name);

    void SetRows(std::vector<Row> rows);
    void Clear() { SetRows({}); }
    const Row& row(int i) const { return rows_.at(static_cast<std::size_t>(i)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<Row> rows_;
};

}  // namespace backup
