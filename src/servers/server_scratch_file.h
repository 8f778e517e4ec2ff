#pragma once
// The server scratch file: server images written at fixed places, so memory holds only
// the index. It is private to the user (mode 0600) and lives while the program is
// connected. When the disk refuses a write, the images from then on are kept in memory
// and the servers keep working; one line says so.
//
// Images appended one after the other (a login brings tens of thousands) wait in one run
// and go to disk in one positioned write when the run is full or flush() is called: one
// write call per few hundred servers instead of one each. Reads see the waiting run.

#include <QByteArray>
#include <QMap>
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

    // The most bytes gathered into one write.
    static constexpr qsizetype RunBytes = 256 * 1024;

    // The place of the next appended image: the end of what was written so far.
    qint64 end() const { return m_end; }
    // Writes an image of `size` bytes that fill(char* bytes) makes in zeroed bytes: right
    // in its place when it goes to the waiting run, as a login's new servers all do.
    // write() is the same for an image made beforehand.
    template <typename Fill>
    void writeMade(qint64 position, int size, Fill&& fill) {
        if (char* place = runPlace(position, size)) {
            fill(place);
            return flushIfFull();
        }
        QByteArray image(size, '\0');
        fill(image.data());
        writeElsewhere(position, image);
    }
    void write(qint64 position, const QByteArray& image);
    QByteArray read(qint64 position, int size) const;
    // Writes the waiting run to disk (or, when the disk refuses it, to memory).
    void flush();
    qsizetype waitingBytes() const { return m_run.size(); }

    // Closes the file and deletes it; the store is empty and closed afterwards.
    void closeAndRemove();

private:
    void fail(const QString& what, int error);
    // The zeroed place of an image in the waiting run, appended or inside it; null when
    // the image goes elsewhere (or nowhere: the store is closed).
    char* runPlace(qint64 position, int size);
    void flushIfFull();
    // An image that is not written into the waiting run: to disk at once, or to memory
    // once the disk refused writes.
    void writeElsewhere(qint64 position, const QByteArray& image);
    bool writeToDisk(qint64 position, QByteArrayView bytes);  // false once the disk refused
    void keepInMemory(qint64 position, const QByteArray& bytes);
    // The bytes at position..position+size from a run (the waiting one or one in memory)
    // that holds them all; empty when none does.
    static QByteArray fromRun(qint64 runAt, const QByteArray& run, qint64 position, int size);

    Report m_report;
    QString m_path;
    int m_fd = -1;
    bool m_open = false;
    bool m_writable = false;
    qint64 m_end = 0;
    qint64 m_runAt = 0;
    QByteArray m_run;                    // appended images not yet on disk, from m_runAt
    QMap<qint64, QByteArray> m_memory;  // runs and images the disk did not take, by place
};

}  // namespace torvane
