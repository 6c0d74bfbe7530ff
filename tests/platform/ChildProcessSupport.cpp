/*
 * Launches the helper process, forwards its error output and waits up to thirty seconds for the
 * start.
 */
#include "ChildProcessSupport.h"

std::unique_ptr<QProcess> StartChild(const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(PLATFORM_TEST_CHILD), args);
    p->waitForStarted(30000);
    return p;
}
