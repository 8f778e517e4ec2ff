#pragma once
// Pieces for tests that start the real program as a process of its own.

#include <QFile>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>

namespace torvane::test {

// A process environment of its own: XDG folders and HOME in a temporary folder, no display.
inline QProcessEnvironment privateEnvironment(const QTemporaryDir& base) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", base.path() + "/home");
    env.insert("XDG_CONFIG_HOME", base.path() + "/config");
    env.insert("XDG_DATA_HOME", base.path() + "/data");
    env.insert("XDG_RUNTIME_DIR", base.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// A loopback port nothing listens on at the moment: the system picks it, we let it go.
inline quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// config.ini for a program folder that points at a core on 127.0.0.1:`port`.
inline QByteArray configForCore(quint16 port) {
    return "[cfg]\r\nserver=127.0.0.1\r\nport=" + QByteArray::number(port) + "\r\n";
}

}  // namespace torvane::test
