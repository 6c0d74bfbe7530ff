/*
 * Answers the dialogs a test opens from a queue of scripts, clicks table cells and writes a small
 * sound file. Recorder::Answer notes a dialog and then hands it to the script at the front of the
 * queue. The factory functions build such scripts, so a test must queue them in the order its
 * dialogs will open. A script from here that meets the wrong kind of dialog throws instead of
 * answering.
 */
#include "SetupTestSupport.h"

#include <cstdint>
#include <fstream>

#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTableWidget>
#include <QTest>

namespace setup_test {

int Recorder::Answer(QDialog& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        boxes.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
    } else {
        seen.push_back(dialog.objectName().toStdString());
    }
    if (scripts.empty()) return QDialog::Rejected;
    // Taken off the queue before it runs, so a script that opens a further dialog finds the next
    // script in front.
    Script script = std::move(scripts.front());
    scripts.pop_front();
    return script(dialog);
}

Recorder::Script Answer(int button) {
    return [button](QDialog& dialog) {
        if (!qobject_cast<QMessageBox*>(&dialog)) throw std::runtime_error("not a question box");
        return button;
    };
}

Recorder::Script ChooseFile(const std::filesystem::path& file) {
    return [file](QDialog& dialog) {
        auto* d = qobject_cast<QFileDialog*>(&dialog);
        if (!d) throw std::runtime_error("not a file dialog");
        velmora::test::ChooseInFileDialog(*d, QString::fromStdString(file.string()));
        return int(QDialog::Accepted);
    };
}

Recorder::Script ChooseColour(unsigned red, unsigned green, unsigned blue) {
    return [=](QDialog& dialog) {
        auto* d = qobject_cast<QColorDialog*>(&dialog);
        if (!d) throw std::runtime_error("not a colour dialog");
        d->setCurrentColor(QColor(int(red), int(green), int(blue)));
        return int(QDialog::Accepted);
    };
}

void ClickCell(QTableWidget* table, int row, int column) {
    // The scroll comes first because the rectangle below is in viewport coordinates and would lie
    // outside the view for a cell scrolled away.
    table->scrollTo(table->model()->index(row, column));
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

std::filesystem::path WriteWav(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "beep.wav";
    const uint32_t samples = 800;
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own tag and size field: 36 + 1600 = 1636 for a file of 1644
    // bytes.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // Eight samples up and eight down make a square wave of 16 samples, 500 Hz at 8000 samples a
    // second.
    for (uint32_t i = 0; i < samples; ++i) u16(uint16_t((i % 16) < 8 ? 3000 : -3000));
    return file;
}

}  // namespace setup_test
