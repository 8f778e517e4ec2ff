#pragma once
// config.ini: reading every setting into Settings at start-up and writing them back at
// shut-down, with the value forms of the file (text, integer with 0x hex, boolean as an
// integer, colour as blue*65536+green*256+red, 64-bit counters, the password as
// scrambled hex bytes).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace torvane {

class Settings;

struct ConfigLoadResult {
    bool fileFound = false;
    bool readable = true;
    QStringList problems;  // one line per value that could not be used, for the console
};

// Reads `path` into `settings` in the file's documented order: server and port, the
// password (cryptpass, else pass), the other cfg keys, sizes, stats. A missing file or
// key leaves the key's default. `passwordKey` unscrambles cryptpass.
ConfigLoadResult loadConfig(Settings& settings, const QString& path, quint32 passwordKey);
// The same for the file's bytes already in memory.
ConfigLoadResult loadConfigText(Settings& settings, const QByteArray& content, quint32 passwordKey);

// Writes every stored setting to `path`, keeping the existing file's order and the keys
// it does not know, and deletes the plain-text pass key. Atomic, mode 0600.
bool saveConfig(const Settings& settings, const QString& path, quint32 passwordKey,
                QString* error = nullptr);

// Integer value forms: optional sign, decimal digits or "0x" and hex digits; blanks
// around are allowed. Out of range or anything else gives std::nullopt.
std::optional<qint32> ParseIniInteger(const QByteArray& text);
std::optional<qint64> ParseIniCounter(const QByteArray& text);

}  // namespace torvane
