#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "Config.h"
#include "DvrServer.h"
#include "SetupTestSupport.h"
#include "cmsmain/TFORM_Setup.h"
#include "support/WaitFor.h"

namespace setup_test {

// The DVR setup window over simulated DVRs on loopback, with its boxes and
// dialogs answered by script.
class DvrSetupFixture : public ::testing::Test {
protected:
    DvrSetupFixture() : dvrs(std::make_unique<DVR_LIST>()) {}
    ~DvrSetupFixture() override {
        form.reset();
        for (auto& d : sims) d->Stop();
    }

    dvrsim::DvrServer& Simulate(const std::string& json = "{}") {
        dvrsim::DeviceState state;
        std::string error;
        EXPECT_TRUE(dvrsim::ApplyStateJson(json, state, &error)) << error;
        sims.push_back(std::make_unique<dvrsim::DvrServer>(state));
        EXPECT_TRUE(sims.back()->Start());
        return *sims.back();
    }

    // Slot `slot` names the simulated DVR.
    DVR_CONFIG& Configure(int slot, const dvrsim::DvrServer& dvr, const std::string& name,
                          const std::string& password = "admin") {
        DVR_CONFIG& d = (*dvrs)[static_cast<std::size_t>(slot)];
        d.NAME = name;
        d.IP = "127.0.0.1";
        d.PORT = dvr.Port();
        d.USER_NAME = "admin";
        d.USER_PASSWD = password;
        d.UUID = "{UUID-" + name + "}";
        d.ENABLED = 1;
        count = std::max(count, slot + 1);
        return d;
    }

    // Opens the window and waits until its first check of every DVR and the
    // health check of the DVR it shows are done.
    TFORM_Setup& Open() {
        form = std::make_unique<TFORM_Setup>(nullptr, dvrs.get(), &count, services);
        form->SetGridHeaders();
        form->show();
        EXPECT_TRUE(velmora::test::WaitFor([&] { return Settled(); }));
        return *form;
    }
    bool Settled() const {
        return form->LoadedOnce() && !form->Busy() && form->ChecksRunning() == 0 && !form->HealthCheckRunning();
    }
    void Select(int node) {
        form->TREEVIEW_Server->setCurrentItem(form->TREEVIEW_Server->topLevelItem(node));
        EXPECT_TRUE(velmora::test::WaitFor([&] { return Settled(); }));
    }
    void Click(QWidget* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(velmora::test::WaitFor([&] { return Settled(); }));
    }
    // Opens the current cell's editor again with a double click.
    QLineEdit* ReopenCell(QTableWidget* grid, int row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 2));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        return grid->viewport()->findChild<QLineEdit*>() ? grid->viewport()->findChild<QLineEdit*>()
                                                         : grid->findChild<QLineEdit*>();
    }
    // Types into a cell's in-place editor as the operator would.
    QLineEdit* EditCell(QTableWidget* grid, int row, const QString& typed) {
        ClickCell(grid, row, 2);
        auto* editor = grid->viewport()->findChild<QLineEdit*>();
        if (!editor) editor = grid->findChild<QLineEdit*>();
        // A click on the cell that is already the current one opens no
        // editor; the operator double-clicks it.
        if (!editor) editor = ReopenCell(grid, row);
        if (editor) {
            editor->selectAll();
            QTest::keyClicks(editor, typed);
        }
        return editor;
    }
    std::string NodeText(int node) const { return form->TREEVIEW_Server->topLevelItem(node)->text(0).toStdString(); }
    DVR_CONFIG& Slot(int slot) { return (*dvrs)[static_cast<std::size_t>(slot)]; }
    long Boxes(const std::string& text) const {
        return std::count(dialogs.boxes.begin(), dialogs.boxes.end(), text);
    }

    std::vector<std::unique_ptr<dvrsim::DvrServer>> sims;
    std::unique_ptr<DVR_LIST> dvrs;
    int count = 0;
    TFORM_Setup::Services services;
    Recorder dialogs;
    std::unique_ptr<TFORM_Setup> form;
};

}  // namespace setup_test
