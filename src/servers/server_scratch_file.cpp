#include "servers/server_scratch_file.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

ServerScratchFile::~ServerScratchFile() { closeAndRemove(); }

bool ServerScratchFile::open(const QString& path) {
    closeAndRemove();
    m_path = path;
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
    m_writable = false;  // images already on disk stay readable
    if (m_report)
        m_report(QStringLiteral("Cannot %1 the server file %2 (%3): servers are kept in memory.")
                     .arg(what, m_path, QString::fromLocal8Bit(std::strerror(error))));
}

void ServerScratchFile::write(qint64 position, const QByteArray& image) {
    if (!m_open) return;
    m_end = std::max(m_end, position + image.size());
    if (m_writable) {
        qint64 done = 0;
        while (done < image.size()) {
            const ssize_t n = ::pwrite(m_fd, image.constData() + done, size_t(image.size() - done), position + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fail(QStringLiteral("write"), n < 0 ? errno : ENOSPC);
                break;
            }
            done += n;
        }
        if (m_writable) return;
    }
    m_memory.insert(position, image);
}

QByteArray ServerScratchFile::read(qint64 position, int size) const {
    if (!m_open) return {};
    if (auto it = m_memory.constFind(position); it != m_memory.constEnd()) return *it;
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
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_open && !m_path.isEmpty()) QFile::remove(m_path);
    m_open = false;
    m_writable = false;
    m_end = 0;
    m_memory.clear();
}

}  // namespace torvane
