#pragma once

#include <chrono>

#include <QObject>
#include <QTimer>

namespace platform {

// Gives the pages of freed memory back to the system now and then, so a
// program that runs for weeks keeps the resident size of what it really
// holds. The C library's allocator keeps freed memory in the arena of the
// thread that allocated it and returns it to the system only from the top
// of an arena: with decoders and pictures of many cameras made and dropped
// on several threads at every change of layout, arenas stay filled with
// freed pages between the blocks still in use, and the resident size grows
// by tens of megabytes a minute with no more memory in use.
//
// Lives on a thread with an event loop (the GUI thread); each tick asks the
// allocator to give back every whole free page of every arena, which takes
// a few milliseconds. Where the C library has no such call, nothing happens.
class FreedMemoryReturn : public QObject {
public:
    explicit FreedMemoryReturn(std::chrono::milliseconds every, QObject* parent = nullptr);

    // Gives the free pages back at once.
    static void Now();

private:
    QTimer timer_;
};

}  // namespace platform
