/*
 * Stores byte images at fixed offsets of a private file, with memory standing in for the disk.
 * Appended images gather in the waiting run m_run, which flush() writes in one piece. A rewrite
 * goes into the run when it lies wholly inside it, otherwise to disk at once. Once a disk
 * operation fails, m_writable turns false and later images go to m_memory. read() looks in the
 * run, then in m_memory, then on disk, so callers need not know where an image lies.
 */
#include "servers/server_scratch_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

ServerScratchFile::~ServerScratchFile() { closeAndRemove(); }

bool ServerScratchFile::open(const QString& path) {
    closeAndRemove();
    m_path = path;
    // Set before the file is made, so a failed create or protect still leaves a store that takes
    // images in memory.
    m_open = true;
    m_end = 0;
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW: a link planted in the folder must not redirect the writes.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    m_writable = m_fd >= 0;
    if (m_fd < 0) {
        fail(QStringLiteral("create"), errno);
        return false;
    }
    if (::fchmod(m_fd, 0600) != 0) {  // an old file may have had a wider mode
        fail(QStringLiteral("protect"), errno);
        return false;
    }
    return true;
}

void ServerScratchFile::fail(const QString& what, int error) {
    // writeToDisk() tests this flag before it touches the file, so later writes neither retry nor
    // report again.
    m_writable = false;  // images already on disk stay readable
    if (m_report)
        m_report(QStringLiteral("Cannot %1 the server file %2 (%3): servers are kept in memory.")
                     .arg(what, m_path, QString::fromLocal8Bit(std::strerror(error))));
}

void ServerScratchFile::write(qint64 position, const QByteArray& image) {
    writeMade(position, int(image.size()),
              [&image](char* bytes) { std::memcpy(bytes, image.constData(), size_t(image.size())); });
}

char* ServerScratchFile::runPlace(qint64 position, int size) {
    if (!m_open || !m_writable) return nullptr;
    const qint64 runEnd = m_runAt + m_run.size();
    char* place = nullptr;
    // An image wholly inside the run is overwritten there. With two 819-byte images waiting from
    // 0, position 819 is inside (819 + 819 <= 1638) and position 1638 is an append.
    if (!m_run.isEmpty() && position >= m_runAt && position + size <= runEnd) {
        place = m_run.data() + (position - m_runAt);
    } else if (m_run.isEmpty() || position == runEnd) {
        if (m_run.isEmpty()) {
            m_runAt = position;
            // A run is flushed as soon as it reaches RunBytes, so room for one more image keeps
            // equal-sized appends from reallocating. With 819 bytes each, 320 images make 262080,
            // still under 262144, and the 321st triggers the flush.
            m_run.reserve(RunBytes + size);
        }
        const qsizetype at = m_run.size();
        m_run.resize(at + size);
        place = m_run.data() + at;
    } else {
        return nullptr;
    }
    m_end = std::max(m_end, position + size);
    // An image being rewritten still has its old bytes here, and fill() counts on zeroed ones.
    std::memset(place, 0, size_t(size));
    return place;
}

void ServerScratchFile::flushIfFull() {
    if (m_run.size() >= RunBytes) flush();
}

void ServerScratchFile::writeElsewhere(qint64 position, const QByteArray& image) {
    if (!m_open) return;
    m_end = std::max(m_end, position + image.size());
    if (!m_writable) return keepInMemory(position, image);
    // Written at once, after the run if the two overlap.
    const qint64 runEnd = m_runAt + m_run.size();
    // Without this flush, the older run would reach the disk later and overwrite the newer image
    // where they overlap. A run that doesn't touch the image goes on waiting.
    if (!m_run.isEmpty() && position < runEnd && position + image.size() > m_runAt) flush();
    if (!writeToDisk(position, image)) keepInMemory(position, image);
}

void ServerScratchFile::flush() {
    if (m_run.isEmpty()) return;
    const QByteArray run = std::exchange(m_run, QByteArray());
    // A write that failed halfway keeps the whole run in memory, and read() looks there before the
    // file, so the part on disk doesn't matter.
    if (!writeToDisk(m_runAt, run)) keepInMemory(m_runAt, run);
}

bool ServerScratchFile::writeToDisk(qint64 position, QByteArrayView bytes) {
    if (!m_writable) return false;
    for (qint64 done = 0; done < bytes.size();) {
        // pwrite may take fewer bytes than asked, so the loop goes on from `done`; a signal before
        // any byte was written only repeats the call.
        const ssize_t n = ::pwrite(m_fd, bytes.constData() + done, size_t(bytes.size() - done), position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so a full disk is reported for it.
            fail(QStringLiteral("write"), n < 0 ? errno : ENOSPC);
            return false;
        }
        done += n;
    }
    return true;
}

void ServerScratchFile::keepInMemory(qint64 position, const QByteArray& bytes) {
    // Images are rewritten in their places: inside a run kept earlier, or as one of their own.
    auto it = m_memory.upperBound(position);
    // upperBound gives the first piece that starts after `position`; one step back is the last
    // that starts at or before it, the only candidate looked at. For a run kept at 0 with 1638
    // bytes, an image at 819 is copied into its second half.
    if (it != m_memory.begin()) {
        --it;
        if (position + bytes.size() <= it.key() + it->size()) {
            std::memcpy(it->data() + (position - it.key()), bytes.constData(), size_t(bytes.size()));
            return;
        }
    }
    m_memory.insert(position, bytes);
}

QByteArray ServerScratchFile::fromRun(qint64 runAt, const QByteArray& run, qint64 position, int size) {
    if (position < runAt || position + size > runAt + run.size()) return {};
    return run.mid(position - runAt, size);
}

QByteArray ServerScratchFile::read(qint64 position, int size) const {
    if (!m_open || size <= 0) return {};
    if (QByteArray bytes = fromRun(m_runAt, m_run, position, size); !bytes.isEmpty()) return bytes;
    if (auto it = m_memory.upperBound(position); it != m_memory.begin()) {
        --it;
        if (QByteArray bytes = fromRun(it.key(), *it, position, size); !bytes.isEmpty()) return bytes;
    }
    QByteArray image(size, '\0');
    if (m_fd < 0) return image;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(m_fd, image.data() + done, size_t(size - done), position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // past the end: zeros, as a never-written image
        done += n;
    }
    return image;
}

void ServerScratchFile::closeAndRemove() {
    // The waiting run is dropped, not flushed, because the file is deleted anyway.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // m_path outlives a close, so m_open is what keeps a second call from removing a file that
    // this store no longer holds.
    if (m_open && !m_path.isEmpty()) QFile::remove(m_path);
    m_open = false;
    m_writable = false;
    m_end = 0;
    m_run.clear();
    m_memory.clear();
}

}  // namespace torvane
