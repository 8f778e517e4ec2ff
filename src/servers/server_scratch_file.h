#pragma once
// The server scratch file: server images written at fixed places, so memory holds only
// the index. It is private to the user (mode 0600) and lives while the program is
// connected. When the disk refuses a write, the images from then on are kept in memory
// and the servers keep working; one line says so.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>

namespace torvane {

class ServerScratchFile {
public:
    using Report = std::function<void(const QString& line)>;
    explicit ServerScratchFile(Report report) : m_report(std::move(report)) {}
    ~ServerScratchFile();
    ServerScratchFile(const ServerScratchFile&) = delete;
    ServerScratchFile& operator=(const ServerScratchFile&) = delete;

    // Creates the file empty (truncating an old one). False, with a line, when it cannot;
    // the store is then open in memory only.
    bool open(const QString& path);
    bool isOpen() const { return m_open; }
    // False once the disk refused a write (or the file could not be made).
    bool writesToDisk() const { return m_open && m_writable; }
    const QString& path() const { return m_path; }

    // The place of the next appended image: the end of what was written so far.
    qint64 end() const { return m_end; }
    void write(qint64 position, const QByteArray& image);
    QByteArray read(qint64 position, int size) const;

    // Closes the file and deletes it; the store is empty and closed afterwards.
    void closeAndRemove();

private:
    void fail(const QString& what, int error);

    Report m_report;
    QString m_path;
    int m_fd = -1;
    bool m_open = false;
    bool m_writable = false;
    qint64 m_end = 0;
    QHash<qint64, QByteArray> m_memory;  // images the disk did not take
};

}  // namespace torvane
