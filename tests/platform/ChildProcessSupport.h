#pragma once

#include <QProcess>
#include <QStringList>

#include <memory>

// Starts the platform test helper with the given arguments; the environment
// (and so the test's private folders) is inherited.
std::unique_ptr<QProcess> StartChild(const QStringList& args);
