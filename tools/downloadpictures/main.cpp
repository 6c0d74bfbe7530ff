// Opens velmora's playback window on a simulated DVR in this process, presses
// its Save button and works the download dialog as an operator would: three
// files of the day downloaded (slowly, so the progress can be seen), then a
// stretch of two minutes recorded to VQ5. Saves a picture of each step into
// the folder given and prints what the dialog shows ("progress N" as the
// file bar moves, every box it raises, the files it saved).
//   velmora-download-pictures <folder>
// The downloads go to a throw-away folder; only the pictures are kept.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <memory>

#include "DvrServer.h"
#include "controls/Dialogs.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/RemotePlayback3/TFORM_Download.h"
#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"

namespace {

QString g_out;
QString g_downloads;

void Settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool Until(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void Save(QWidget& w, const QString& name) {
    QApplication::processEvents();
    const QString file = g_out + "/" + name + ".png";
    if (w.grab().save(file)) std::printf("saved %s\n", qPrintable(file));
    std::fflush(stdout);
}

// Works the download dialog while it is shown; the folder chooser picks the
// throw-away folder.
class Operator final : public cmsmain::Dialogs {
public:
    void Message(QWidget*, const std::string& text, const std::string& caption, Icon) override {
        std::printf("box: %s: %s\n", caption.c_str(), QString::fromStdString(text).simplified().toUtf8().constData());
        std::fflush(stdout);
    }
    int Exec(QDialog& dialog) override {
        if (dialog.objectName() == "FolderDialog") {
            static_cast<QFileDialog&>(dialog).selectFile(g_downloads);
            return QDialog::Accepted;
        }
        // The day folder of the first round is there already: use it.
        if (dialog.objectName() == "DuplicateFolderQuestion") return QMessageBox::Yes;
        if (auto* download = dynamic_cast<TFORM_Download*>(&dialog)) return Work(*download);
        return QDialog::Accepted;
    }

private:
    int Work(TFORM_Download& d) {
        d.show();
        if (!Until([&] { return d.LABEL_Waiting->text() == "Get Query List Finished"; })) {
            std::printf("no file list\n");
            return QDialog::Rejected;
        }
        Settle(300);
        Save(d, "download-list");
        if (round_ == 0) {
            ++round_;
            for (int row = 0; row < 3 && row < d.LISTVIEW_Channel->topLevelItemCount(); ++row)
                d.LISTVIEW_Channel->topLevelItem(row)->setCheckState(0, Qt::Checked);
            Settle(100);
            Save(d, "download-checked");
            d.IMAGEBTN_SaveClick();
            int last = -1;
            bool pictured = false;
            Until([&] {
                const int value = d.PROGRESSBAR_FileProgress->value();
                if (value != last) {
                    std::printf("progress %d of %d, %s %s\n", value, d.PROGRESSBAR_FileProgress->maximum(),
                                qPrintable(d.LABEL_TotalDownloadStatus->text()), qPrintable(d.LABEL_FileDownloadStatus->text()));
                    std::fflush(stdout);
                    last = value;
                }
                if (!pictured && value > d.PROGRESSBAR_FileProgress->maximum() / 2 &&
                    d.LABEL_TotalDownloadStatus->text() == "(1/3)") {
                    Save(d, "download-progress");
                    pictured = true;
                }
                return !d.isVisible();
            });
            return d.result();
        }
        // The second time: a stretch of camera 1 to VQ5.
        d.POPUPMENU_ChangeModeClick();
        d.LISTVIEW_Channel->topLevelItem(0)->setCheckState(0, Qt::Checked);
        // A file of the morning.
        for (int i = 0; i < d.LISTVIEW_MonoDownload->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = d.LISTVIEW_MonoDownload->topLevelItem(i);
            if (row->text(0).startsWith("08:")) d.LISTVIEW_MonoDownload->setCurrentItem(row);
        }
        d.EDIT_Interval->setText("2");
        Settle(200);
        Save(d, "download-range");
        d.IMAGEBTN_SaveClick();
        Until([&] { return d.LABEL_Waiting->text() == "File Downloading..."; });
        Settle(400);
        Save(d, "download-range-recording");
        Until([&] { return d.LABEL_Waiting->text() == "Download Finished" || d.IMAGEBTN_Save->isEnabled(); }, 120000);
        std::printf("range: %s\n", qPrintable(d.LABEL_Waiting->text()));
        Save(d, "download-range-finished");
        d.IMAGEBUTTON_ExitClick();
        return d.result();
    }

    int round_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: velmora-download-pictures <folder>\n");
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_out);
    QTemporaryDir downloads;
    g_downloads = downloads.path();

    dvrsim::DeviceState state;
    state.name = "Lobby";
    state.channels = 4;
    state.calendar.end = "2024-03-09";
    state.calendar.days = 2;
    state.recording.width = 352;
    state.recording.height = 240;
    state.recording.frameRate = 10;
    // Files of about a megabyte at a megabyte a second: the bars move.
    state.recording.fileBytes = 1000000;
    state.recording.fileRate = 1000000;
    dvrsim::DvrServer dvr(state);
    std::string error;
    if (!dvr.Start(&error)) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }

    Operator op;
    cmsmain::InstallDialogs(&op);
    auto window = std::make_unique<Thxrplaybackcm>();
    window->resize(1280, 900);
    window->AddServer(0, "Lobby", "127.0.0.1", dvr.Port(), "admin", "admin");
    cams names;
    for (int c = 0; c < 4; ++c) names.name[std::size_t(c)] = "Camera " + std::to_string(c + 1);
    names.count = 4;
    window->Camname(0, names);
    window->DefaultServer(0, 1, 24, 3, 9, 8, 30, 0);
    window->show();
    if (!Until([&] { return window->IsPlaying(); })) std::printf("the playback window did not play\n");
    Settle(1500);
    Save(*window, "playback-window");

    window->IMAGEBTN_SaveClick();
    window->IMAGEBTN_SaveClick();

    QDir saved(g_downloads);
    for (const QString& path : {QString("127.0.0.1/[Camera 1]24-03-09"), QString("127.0.0.1/[Camera 2]24-03-09")}) {
        for (const QString& f : QDir(saved.filePath(path)).entryList(QDir::Files))
            std::printf("file: %s/%s\n", qPrintable(path), qPrintable(f));
    }
    std::fflush(stdout);
    window.reset();
    cmsmain::InstallDialogs(nullptr);
    return 0;
}
