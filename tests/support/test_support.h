#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace torvane::test {

// "0b 00 1d" -> bytes; spaces ignored. Keeps byte tables in tests readable.
QByteArray hex(const char* spaced);

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
// Integration tests wait on this instead of sleeping.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// While it lives, keeps the messages of one logging category instead of printing them
// (other categories go on as before). One at a time.
class CapturedLog {
public:
    explicit CapturedLog(const char* category);
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const QStringList& lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);
    static CapturedLog* s_current;
    QByteArray m_category;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace torvane::test
