#include "program/virtual_display.h"

#include <QElapsedTimer>
#include <QStandardPaths>

namespace torvane::test {

QString VirtualDisplay::missingTools() {
    QStringList missing;
    for (const char* tool : {"Xvfb", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) missing << QString::fromLatin1(tool);
    if (missing.isEmpty()) return QString();
    return missing.join(QStringLiteral(" and ")) + QStringLiteral(" not installed (scripts/install-deps.sh installs them)");
}

VirtualDisplay::~VirtualDisplay() {
    if (m_server.state() == QProcess::NotRunning) return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

bool VirtualDisplay::start(int timeoutMs) {
    // -displayfd: the server takes the first free display number and writes it on its
    // standard output once it accepts clients; no fixed number, no race with other tests.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1024x768x24")});
    if (!m_server.waitForStarted(timeoutMs)) return false;
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (!out.contains('\n')) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !m_server.waitForReadyRead(int(left))) return false;
        out += m_server.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) return false;
    m_name = QStringLiteral(":") + QString::number(number);
    return true;
}

std::optional<QByteArray> VirtualDisplay::xdotool(const QStringList& args, int timeoutMs) const {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(5000);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return std::nullopt;
    return tool.readAllStandardOutput();
}

std::optional<QString> VirtualDisplay::waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs) const {
    // --all: the process and the title both match (xdotool takes either by default).
    // --sync: xdotool waits until such a window is there; the time limit is ours.
    const std::optional<QByteArray> found =
        xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), titlePattern},
                timeoutMs);
    if (!found) return std::nullopt;
    const QList<QByteArray> windows = found->trimmed().split('\n');
    if (windows.first().isEmpty()) return std::nullopt;
    return QString::fromLatin1(windows.first());
}

bool VirtualDisplay::hasWindow(qint64 pid, const QString& titlePattern) const {
    // Without --sync a search that finds nothing fails at once.
    const std::optional<QByteArray> found =
        xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid),
                 QStringLiteral("--name"), titlePattern},
                10000);
    return found && !found->trimmed().isEmpty();
}

bool VirtualDisplay::pressKey(const QString& window, const QString& key) const {
    // There is no window manager: the focus is set directly, then the key goes through
    // the server's test extension like a real key press (events sent to a window are
    // marked as synthetic and ignored by some programs).
    if (!xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, 10000)) return false;
    return bool(xdotool({QStringLiteral("key"), key}, 10000));
}

}  // namespace torvane::test
