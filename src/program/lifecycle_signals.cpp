/*
 * Carries SIGTERM and SIGINT from a signal handler to the event loop through a socket pair. The
 * pair and the previous handlers are shared by the whole process, because a handler gets no object
 * to work on; hence only one bridge can be installed at a time. install() opens the pair before it
 * sets the handlers, and the destructor restores the old ones before it closes the pair.
 */
#include "program/lifecycle_signals.h"

#include "program/lifecycle.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace torvane {

namespace {

int s_fds[2] = {-1, -1};  // [0] written by the handler, [1] read by the event loop
struct sigaction s_oldTerm;
struct sigaction s_oldInt;

// Interrupted code may be about to read errno, so it is put back. The socket does not block: if
// its buffer is full, the write fails and this signal is dropped.
void onSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(s_fds[0], &byte, 1);
    errno = savedErrno;
}

}  // namespace

ExitSignalBridge::ExitSignalBridge(QObject* parent) : QObject(parent) {}

ExitSignalBridge::~ExitSignalBridge() {
    if (!m_installed) return;
    ::sigaction(SIGTERM, &s_oldTerm, nullptr);
    ::sigaction(SIGINT, &s_oldInt, nullptr);
    delete m_notifier;
    ::close(s_fds[0]);
    ::close(s_fds[1]);
    s_fds[0] = s_fds[1] = -1;
}

bool ExitSignalBridge::install() {
    if (m_installed || s_fds[0] >= 0) return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_fds) != 0) {
        s_fds[0] = s_fds[1] = -1;
        return false;
    }
    m_notifier = new QSocketNotifier(s_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ExitSignalBridge::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &s_oldTerm);
    ::sigaction(SIGINT, &action, &s_oldInt);
    m_installed = true;
    return true;
}

void ExitSignalBridge::readSignal() {
    // Reads until the non-blocking socket is empty, so signals that piled up are each emitted.
    unsigned char byte = 0;
    while (::read(s_fds[1], &byte, 1) == 1) emit exitRequested(int(byte));
}

ExitSignalBridge* routeExitSignalsTo(Lifecycle& lifecycle) {
    auto* bridge = new ExitSignalBridge(&lifecycle);
    if (!bridge->install()) {
        delete bridge;
        return nullptr;
    }
    QObject::connect(bridge, &ExitSignalBridge::exitRequested, &lifecycle, [&lifecycle] { lifecycle.exit(); });
    return bridge;
}

}  // namespace torvane
