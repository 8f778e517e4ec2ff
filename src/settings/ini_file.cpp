/*
 * Keeps an INI file as a list of sections whose headers and lines are held as raw text beside the
 * parsed names and values, so an edit changes single lines and the rest is written back as read,
 * apart from line ends. Names match without regard to ASCII letter case, and of duplicates the
 * first is the one read and changed. Loading replaces all sections; saving writes a temporary file
 * beside the target and renames it over the target.
 */
#include "settings/ini_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace torvane {

namespace {

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A value must stay on its own line whatever the control held; blanks around it would
// not survive reading anyway.
QByteArray oneLine(QByteArray value) {
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value.trimmed();
}

// Takes the error number as an argument because clean-up calls may have changed errno by then.
QString systemError(const QString& what, int err) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(err)));
}

}  // namespace

void IniFile::parse(const QByteArray& text) {
    m_sections.clear();
    m_sections.append(Section{});  // lines before the first header
    QList<QByteArray> lines = text.split('\n');
    // Text that ends in LF splits into one extra empty piece, which would come back as a blank
    // line on saving.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray raw : lines) {
        if (raw.endsWith('\r')) raw.chop(1);
        const QByteArray trimmed = raw.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            // A line such as "[cfg" without a closing bracket falls through and is kept as an
            // ordinary line.
            if (close > 0) {
                m_sections.append(Section{trimmed.mid(1, close - 1).trimmed(), raw, {}});
                continue;
            }
        }
        Line line{raw, {}, {}};
        // Only the first "=" divides: "a = b=c" gives key "a" and value "b=c". Comments, "=5" and
        // lines without "=" keep an empty key, which lookups skip.
        const qsizetype eq = raw.indexOf('=');
        if (eq > 0 && !trimmed.startsWith(';') && !trimmed.startsWith('#')) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        m_sections.last().lines.append(line);
    }
}

QByteArray IniFile::serialize() const {
    QByteArray out;
    for (const Section& s : m_sections) {
        if (!s.header.isEmpty()) out += s.header + '\n';
        for (const Line& l : s.lines) out += l.raw + '\n';
    }
    return out;
}

bool IniFile::load(const QString& path, QString* error) {
    m_sections.clear();
    QFile file(path);
    // A missing file counts as an empty one, so a later save can create it.
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    parse(file.readAll());
    return true;
}

bool IniFile::saveAtomically(const QString& path, QString* error) const {
    const QByteArray data = serialize();
    const QByteArray target = QFile::encodeName(path);
    // The same directory keeps both names on one file system, which rename() needs to replace the
    // target atomically.
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = systemError(QStringLiteral("cannot create a file beside %1").arg(path), errno);
        return false;
    }
    auto fail = [&](const QString& what) {
        // Saved first, since close() and unlink() may overwrite it.
        const int err = errno;
        ::close(fd);
        ::unlink(temp.constData());
        if (error) *error = systemError(what, err);
        return false;
    };
    // mkostemp already creates the file 0600; say so anyway rather than rely on it.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) return fail(QStringLiteral("cannot set the mode"));
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(QStringLiteral("cannot write %1").arg(path));
        }
        written += n;
    }
    // The data must reach the disk before the rename, or a crash could leave the target name on
    // incomplete contents.
    if (::fsync(fd) != 0) return fail(QStringLiteral("cannot write %1").arg(path));
    // fail() is not used from here on because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        if (error) *error = systemError(QStringLiteral("cannot write %1").arg(path), err);
        return false;
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        if (error) *error = systemError(QStringLiteral("cannot replace %1").arg(path), err);
        return false;
    }
    // Make the rename itself durable.
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    // The new file is already in place, so trouble with the directory does not make the save fail.
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

IniFile::Section* IniFile::findSection(const QByteArray& name) {
    for (Section& s : m_sections)
        if (!s.header.isEmpty() && sameName(s.name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QByteArray& name) const {
    return const_cast<IniFile*>(this)->findSection(name);
}

// A key with nothing after "=" gives an empty array; std::nullopt means there is no such key.
std::optional<QByteArray> IniFile::value(const QByteArray& section, const QByteArray& key) const {
    const Section* s = findSection(section);
    if (!s) return std::nullopt;
    for (const Line& l : s->lines)
        if (!l.key.isEmpty() && sameName(l.key, key)) return l.value;
    return std::nullopt;
}

void IniFile::setValue(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    const QByteArray clean = oneLine(value);
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, '[' + section + ']', {}});
        s = &m_sections.last();
    }
    for (Line& l : s->lines) {
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            l.value = clean;
            // The file's spelling of the key stays, but blanks around "=" go: "Port = 80" set to
            // 90 becomes "Port=90".
            l.raw = l.key + '=' + clean;
            return;
        }
    }
    // New keys go after the last non-blank line, so a blank line that separates this
    // section from the next one stays at the end.
    qsizetype at = s->lines.size();
    while (at > 0 && s->lines[at - 1].raw.trimmed().isEmpty()) --at;
    s->lines.insert(at, Line{key + '=' + clean, key, clean});
}

void IniFile::remove(const QByteArray& section, const QByteArray& key) {
    Section* s = findSection(section);
    if (!s) return;
    // Takes out every duplicate; removing just the first would bring the next one into force.
    s->lines.removeIf([&](const Line& l) { return !l.key.isEmpty() && sameName(l.key, key); });
}

QList<QByteArray> IniFile::sections() const {
    QList<QByteArray> out;
    for (const Section& s : m_sections)
        if (!s.header.isEmpty()) out.append(s.name);
    return out;
}

// Keys come in file order, and a duplicated key appears once per line.
QList<QByteArray> IniFile::keys(const QByteArray& section) const {
    QList<QByteArray> out;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty()) out.append(l.key);
    return out;
}

}  // namespace torvane
