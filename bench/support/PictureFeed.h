#pragma once

// What the view benchmarks share: the calling thread's CPU time, a few
// generated pictures per size, and the cameras' frames delivered at their
// rate while the Qt events run.

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <ctime>
#include <functional>
#include <vector>

namespace velmora::bench {

inline double ThreadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// A few distinct pictures per size, as a recording would give them: a
// gradient with a bar that moves from picture to picture.
inline std::vector<QImage> MakePictures(int w, int h, int count) {
    std::vector<QImage> pictures;
    for (int i = 0; i < count; ++i) {
        QImage img(w, h, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, w, h);
        g.setColorAt(0, QColor::fromHsv((i * 40) % 360, 180, 200));
        g.setColorAt(1, Qt::darkGray);
        p.fillRect(img.rect(), g);
        p.fillRect(QRect(i * w / count, 0, w / count, h), Qt::white);
        p.end();
        pictures.push_back(img);
    }
    return pictures;
}

// For `seconds`, each camera's frame n (from 0) is delivered every 1/fps s,
// the cameras spread over that period as independent streams are; the Qt
// events run in between. Returns the time it ran, in milliseconds.
inline qint64 FeedCameras(int cameras, int fps, int seconds, const std::function<void(int camera, long n)>& deliver) {
    std::vector<long> next(static_cast<std::size_t>(cameras), 0);
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double nowMs = clock.nsecsElapsed() / 1e6;
        for (int camera = 0; camera < cameras; ++camera) {
            long& n = next[static_cast<std::size_t>(camera)];
            const double due = n * (1000.0 / fps) + camera * (1000.0 / fps) / cameras;
            if (nowMs < due) continue;
            deliver(camera, n);
            ++n;
        }
    });
    tick.start();
    while (clock.elapsed() < seconds * 1000) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick.stop();
    QApplication::processEvents();
    return clock.elapsed();
}

}  // namespace velmora::bench
