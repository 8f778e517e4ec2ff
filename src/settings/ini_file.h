#pragma once
// A small INI file of our own: sections of key=value lines. It keeps every line it does
// not change (unknown keys, comments, blank lines) and the order of sections and keys,
// so a file the user edited by hand keeps its shape when the program writes it back.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace torvane {

class IniFile {
public:
    // Replaces the content with the parsed text. Lines before the first section header
    // are kept but never looked up.
    void parse(const QByteArray& text);
    QByteArray serialize() const;

    // Reads `path`. A missing file gives an empty document and returns true; a file that
    // exists but cannot be read returns false and leaves the document empty.
    bool load(const QString& path, QString* error = nullptr);
    // Writes to a temporary file in the same folder, flushes it to disk and renames it
    // over `path`, so a crash or a full disk leaves either the old file or the new one,
    // never a partial one. The file gets mode 0600: it holds the core password.
    bool saveAtomically(const QString& path, QString* error = nullptr) const;

    // Section and key names match without regard to ASCII letter case, as INI files
    // traditionally do; the first match wins. Values are trimmed of surrounding blanks.
    std::optional<QByteArray> value(const QByteArray& section, const QByteArray& key) const;
    bool contains(const QByteArray& section, const QByteArray& key) const {
        return value(section, key).has_value();
    }
    // Changes the value in place, or appends the key to the end of its section, or opens
    // the section at the end of the file.
    void setValue(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    // Removes every line of that key in that section.
    void remove(const QByteArray& section, const QByteArray& key);

    QList<QByteArray> sections() const;
    QList<QByteArray> keys(const QByteArray& section) const;

private:
    struct Line {
        QByteArray raw;      // the line as read (or as written for a new key)
        QByteArray key;      // empty for comments, blank lines and other text
        QByteArray value;
    };
    struct Section {
        QByteArray name;     // empty for the lines before the first header
        QByteArray header;   // the header line as read
        QList<Line> lines;
    };
    Section* findSection(const QByteArray& name);
    const Section* findSection(const QByteArray& name) const;

    QList<Section> m_sections;
};

}  // namespace torvane
