#pragma once
// SIGTERM and SIGINT end the program the way "Exit" does. A signal handler may do almost
// nothing, so it only writes the signal number into a socket pair; the event loop reads
// it and emits exitRequested() on the main thread.

#include <QObject>

class QSocketNotifier;

namespace torvane {

class Lifecycle;

class ExitSignalBridge : public QObject {
    Q_OBJECT
public:
    explicit ExitSignalBridge(QObject* parent = nullptr);
    ~ExitSignalBridge() override;  // puts the previous handlers back

    // Installs the handlers for SIGTERM and SIGINT. One bridge at a time; returns false
    // when another one is installed or the socket pair cannot be made.
    bool install();
    bool installed() const { return m_installed; }

signals:
    void exitRequested(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

// The one call the program entry needs: SIGTERM and SIGINT run lifecycle.exit(), as the
// "Exit" menu item does. The bridge lives as long as the lifecycle; nullptr when the
// handlers could not be installed (the signals then end the program as they normally do).
ExitSignalBridge* routeExitSignalsTo(Lifecycle& lifecycle);

}  // namespace torvane
