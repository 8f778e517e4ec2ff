/*
 * Helpers for tests: hex text to bytes, a wait that keeps Qt events running, and a log capture
 * that swaps in its own message handler and puts the old one back.
 */
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace torvane::test {

QByteArray hex(const char* spaced) {
    QByteArray compact(spaced);
    compact.replace(' ', "");
    return QByteArray::fromHex(compact);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!done()) QThread::msleep(1);
    }
    return true;
}

CapturedLog* CapturedLog::s_current = nullptr;

CapturedLog::CapturedLog(const char* category) : m_category(category) {
    // Qt's handler is a plain function without an object argument; this pointer leads it to the
    // live capture.
    s_current = this;
    m_previous = qInstallMessageHandler(&CapturedLog::handle);
}

CapturedLog::~CapturedLog() {
    qInstallMessageHandler(m_previous);
    s_current = nullptr;
}

void CapturedLog::handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    CapturedLog* self = s_current;
    if (self && context.category && self->m_category == context.category) {
        self->m_lines.append(text);
        return;
    }
    if (self && self->m_previous) self->m_previous(type, context, text);
}

}  // namespace torvane::test
