#pragma once
// A virtual X display of the test's own, for starts of the real program whose message
// boxes block until answered: a box is found by its window title and answered with a key
// press, as a user would.

#include <QProcess>
#include <QString>
#include <optional>

namespace torvane::test {

class VirtualDisplay {
public:
    // Why these tests cannot run here (a missing tool), or empty when they can.
    static QString missingTools();

    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server on a display number it picks itself; false if it did not come up
    // within `timeoutMs`.
    bool start(int timeoutMs = 15000);
    QString name() const { return m_name; }  // ":N"

    // The first visible window of process `pid` whose title matches `titlePattern` (an
    // extended regular expression), waited for up to `timeoutMs`.
    std::optional<QString> waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs = 20000) const;
    // Whether process `pid` has a visible window whose title matches, at this moment.
    bool hasWindow(qint64 pid, const QString& titlePattern) const;
    // Gives `window` the keyboard focus and presses `key` (an X key name: Return, y, n).
    bool pressKey(const QString& window, const QString& key) const;

private:
    // Runs xdotool on this display; its standard output, or std::nullopt when it failed
    // or did not end within `timeoutMs`.
    std::optional<QByteArray> xdotool(const QStringList& args, int timeoutMs) const;

    QProcess m_server;
    QString m_name;
};

}  // namespace torvane::test
