/*
 * Moves the program's settings between config.ini and the Settings object, converting each by its
 * kind. Loading parses the file into an IniFile, then a Reader stores server, port and password
 * first and the other declared settings section by section; a bad counter, a bad cryptpass and
 * undeclared keys become problem lines for the caller. Saving first loads the file as it now
 * stands, edits single keys in it and replaces it in one step, so unknown entries survive. Both
 * directions need the same password key.
 */
#include "settings/config_file.h"

#include "settings/ini_file.h"
#include "settings/password_scramble.h"
#include "settings/settings.h"

#include <QColor>
#include <QFileInfo>
#include <QStringDecoder>

#include <limits>

namespace torvane {

namespace {

const QByteArray Cfg = "cfg";
const QByteArray Sizes = "sizes";
const QByteArray Stats = "stats";
const QByteArray Columns = "columns";
// The sections read, in reading order.
const QByteArray ReadSections[] = {Cfg, Sizes, Stats, Columns};

// The order in which shut-down writes the cfg keys after server, port and cryptpass.
const char* const CfgWriteOrder[] = {
    "reconnect", "usepw", "consoleopen", "useropen", "sizeinbyte", "colorlists",
    "updateinterval", "reconnectallinterval", "doautoupdate", "doautoreconnectall", "autotray",
    "closetotray", "userelav", "privmsginfriends", "displaygrids", "autoverifyallchunks",
    "displayflags", "autoclearservers", "usechunkbars", "lowercpuondlqueue", "shownetico",
    "sended2k", "usefadeeffect", "onlygoodusersinlist", "usemsgtimestamp", "graphupdateint",
    "mindlgraph", "minulgraph", "stats_bg", "stats_text", "stats_dl", "stats_ul",
    "whoisripe", "whoisapnic", "whoisarin", "whoisarin2", "lookupname", "lookupaddress",
    "notifydone",
};

// Stands for a missing key, so a file that literally says cryptpass=notfound is treated as having
// none.
const char* const NotFound = "notfound";
const char* const PlainPasswordKey = "pass";
const char* const ScrambledPasswordKey = "cryptpass";

// The setting kept under that key, found as the file's own lookups find keys (ASCII
// letter case does not matter); none for a key the program does not declare.
const SettingDef* byKey(const QByteArray& section, const QByteArray& key) {
    for (const SettingDef& d : Settings::definitions())
        if (d.section.toLatin1().compare(section, Qt::CaseInsensitive) == 0 &&
            d.key.toLatin1().compare(key, Qt::CaseInsensitive) == 0)
            return &d;
    return nullptr;
}

// A key this code names itself: a missing declaration is a fault of the program.
const SettingDef& declared(const QByteArray& section, const char* key) {
    const SettingDef* d = byKey(section, key);
    // qFatal() does not return, so callers can use the reference without a check.
    if (!d) qFatal("config.ini key [%s] %s has no setting", section.constData(), key);
    return *d;
}

QString textFromBytes(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end count as an error too. A lone byte 0xE9 is not
    // valid UTF-8, so it is read as Latin-1 "é".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Red is in the lowest byte: 255 is pure red and 16711680 (255*65536) pure blue. Bits above the
// low 24 are dropped.
QColor colourFromInt(qint32 v) { return QColor(v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff); }
qint32 colourToInt(const QColor& c) { return c.blue() * 65536 + c.green() * 256 + c.red(); }

// Gives a whole value or nothing. Signs are applied in unsigned arithmetic, so the most negative
// number needs no overflowing negation. A blank between sign and digits is refused, as in "- 5".
template <typename T>
std::optional<T> parseInteger(const QByteArray& raw) {
    QByteArray text = raw.trimmed();
    bool negative = false;
    if (text.startsWith('-') || text.startsWith('+')) {
        negative = text.startsWith('-');
        text = text.mid(1);
    }
    if (text.isEmpty()) return std::nullopt;
    using U = std::make_unsigned_t<T>;
    bool ok = false;
    if (text.startsWith("0x") || text.startsWith("0X")) {
        // Hex gives the bit pattern, so 0xFFFFFFFF is -1 as a 32-bit value.
        const QByteArray digits = text.mid(2);
        // Two digits per byte: at most 8 for 32 bits and 16 for 64, leading zeros counted. A
        // longer row is refused rather than cut.
        if (digits.isEmpty() || digits.size() > qsizetype(sizeof(T) * 2)) return std::nullopt;
        const quint64 v = digits.toULongLong(&ok, 16);
        if (!ok) return std::nullopt;
        const T value = T(U(v));
        return negative ? T(U(0) - U(value)) : value;
    }
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    const quint64 v = text.toULongLong(&ok, 10);
    if (!ok) return std::nullopt;
    // The negative side reaches one further: for 32 bits, -2147483648 passes and 2147483648 is
    // refused.
    const quint64 limit = quint64(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
    if (v > limit) return std::nullopt;
    return negative ? T(U(0) - U(v)) : T(U(v));
}

// Copies settings one by one from the parsed file into Settings. It holds references only, so all
// three objects must outlive it, and m_key must be set before readPassword().
class Reader {
public:
    Reader(Settings& settings, const IniFile& ini, ConfigLoadResult& result)
        : m_settings(settings), m_ini(ini), m_result(result) {}

    void read(const SettingDef& d) {
        const std::optional<QByteArray> raw = m_ini.value(d.section.toLatin1(), d.key.toLatin1());
        // Starting from the default means a missing or malformed entry stores the default,
        // replacing whatever Settings held before.
        QVariant v = d.defaultValue;
        if (raw) {
            switch (d.kind) {
            case SettingKind::Text:
                v = textFromBytes(*raw);
                break;
            case SettingKind::Integer:
                if (auto n = ParseIniInteger(*raw)) v = *n;
                break;
            case SettingKind::Flag:
                // Any non-zero number is true, so 2 and -1 are too; "yes" is no number and leaves
                // the default.
                if (auto n = ParseIniInteger(*raw)) v = *n != 0;
                break;
            case SettingKind::Colour:
                if (auto n = ParseIniInteger(*raw)) v = colourFromInt(*n);
                break;
            case SettingKind::Counter:
                // A counter that cannot be read is reported; bad values of the other number kinds
                // fall back silently.
                if (auto n = ParseIniCounter(*raw)) {
                    v = *n;
                } else {
                    m_result.problems << QStringLiteral("config.ini: %1=%2 is not a number; it starts again from 0.")
                                             .arg(d.key, textFromBytes(*raw));
                }
                break;
            }
        }
        // Clamped on reading and again in valueText(): 250 becomes 100 and -3 becomes 0.
        if (d.id == S::graphupdateint) v = qBound(0, v.toInt(), 100);
        m_settings.setValue(d.id, v);
    }

    // A well-formed cryptpass wins. A malformed one is reported, and then the plain key gets its
    // turn just as if cryptpass were missing.
    void readPassword() {
        const QByteArray scrambled = m_ini.value(Cfg, ScrambledPasswordKey).value_or(NotFound);
        if (scrambled != NotFound) {
            bool ok = false;
            const QByteArray bytes = FromHexPairs(scrambled, &ok);
            if (ok) {
                // The bytes go through the same ScramblePassword() call that saveConfig() makes,
                // so the key must match the one used for saving.
                m_settings.set(S::pass, textFromBytes(ScramblePassword(bytes, m_key)));
                return;
            }
            m_result.problems << QStringLiteral("config.ini: cryptpass is not a row of hex digit pairs; it is ignored.");
        }
        const QByteArray plain = m_ini.value(Cfg, PlainPasswordKey).value_or("murkel");
        m_settings.set(S::pass, textFromBytes(plain));
    }

    quint32 m_key = 0;

private:
    Settings& m_settings;
    const IniFile& m_ini;
    ConfigLoadResult& m_result;
};

// The counterpart of Reader::read(). Numbers are written in decimal, so an entry typed as 0x10 is
// saved as 16, and a flag typed as 2 is saved as 1.
QByteArray valueText(const Settings& settings, const SettingDef& d) {
    const QVariant v = settings.value(d.id);
    switch (d.kind) {
    case SettingKind::Text: return v.toString().toUtf8();
    case SettingKind::Integer:
        if (d.id == S::graphupdateint) return QByteArray::number(qBound(0, v.toInt(), 100));
        return QByteArray::number(v.toInt());
    case SettingKind::Flag: return v.toBool() ? "1" : "0";
    case SettingKind::Colour: return QByteArray::number(colourToInt(v.value<QColor>()));
    case SettingKind::Counter: return QByteArray::number(v.toLongLong());
    }
    return {};
}

}  // namespace

std::optional<qint32> ParseIniInteger(const QByteArray& text) { return parseInteger<qint32>(text); }
std::optional<qint64> ParseIniCounter(const QByteArray& text) { return parseInteger<qint64>(text); }

namespace {

void readSettings(Settings& settings, const IniFile& ini, quint32 passwordKey, ConfigLoadResult& result) {
    Reader reader(settings, ini, result);
    reader.m_key = passwordKey;
    reader.read(Settings::definition(S::host));
    reader.read(Settings::definition(S::port));
    reader.readPassword();
    for (const QByteArray& section : ReadSections) {
        for (const SettingDef& d : Settings::definitions()) {
            if (d.section.toLatin1() != section || d.key.isEmpty()) continue;
            // These three were stored above; reading pass again here would overwrite the password
            // that readPassword() worked out.
            if (d.id == S::host || d.id == S::port || d.id == S::pass) continue;
            reader.read(d);
        }
    }
    // Keys of a newer version or typed by hand stay in the file, but nothing reads them.
    for (const QByteArray& section : ReadSections) {
        for (const QByteArray& key : ini.keys(section)) {
            if (byKey(section, key) || (section == Cfg && key.compare(PlainPasswordKey, Qt::CaseInsensitive) == 0))
                continue;
            result.problems << QStringLiteral("config.ini: [%1] %2 is not a setting of this program; it is kept but not used.")
                                   .arg(QString::fromLatin1(section), textFromBytes(key));
        }
    }
}

}  // namespace

ConfigLoadResult loadConfig(Settings& settings, const QString& path, quint32 passwordKey) {
    ConfigLoadResult result;
    IniFile ini;
    QString error;
    result.fileFound = QFileInfo::exists(path);
    // A failed load leaves `ini` empty, so readSettings() below still runs and stores the
    // defaults. A file that does not exist is no failure: load() returns true and only fileFound
    // tells.
    if (!ini.load(path, &error)) {
        result.readable = false;
        result.problems << QStringLiteral("config.ini cannot be read (%1); default settings are used.").arg(error);
    }
    readSettings(settings, ini, passwordKey, result);
    return result;
}

ConfigLoadResult loadConfigText(Settings& settings, const QByteArray& content, quint32 passwordKey) {
    ConfigLoadResult result;
    result.fileFound = true;
    IniFile ini;
    ini.parse(content);
    readSettings(settings, ini, passwordKey, result);
    return result;
}

bool saveConfig(const Settings& settings, const QString& path, quint32 passwordKey, QString* error) {
    IniFile ini;
    // A file that exists but cannot be read is not overwritten: its unknown keys would be lost.
    if (!ini.load(path, error)) return false;
    // Existing keys are changed where they stand, so the order of the calls below decides only
    // where new keys land.
    auto put = [&](const QByteArray& section, const char* key) {
        ini.setValue(section, key, valueText(settings, declared(section, key)));
    };
    put(Cfg, "server");
    put(Cfg, "port");
    const QByteArray password = settings.get(S::pass).toUtf8();
    ini.setValue(Cfg, ScrambledPasswordKey, ToHexPairs(ScramblePassword(password, passwordKey)));
    for (const char* key : CfgWriteOrder) put(Cfg, key);
    ini.remove(Cfg, PlainPasswordKey);
    for (const char* key : {"mainheight", "mainwidth", "mainleft", "maintop", "lastdownloadedheight",
                            "lastconsolepanelheight", "lastuserpanelwidth", "lastuploadpanelheight",
                            "lastfriendspanelwidth", "lastprivmsgpanelheight"})
        put(Sizes, key);
    for (const char* key : {"alldlcounter", "allulcounter", "olddlcounter", "oldulcounter"}) put(Stats, key);
    // A list whose layout was never changed has nothing in the file.
    for (const SettingDef& d : Settings::definitions()) {
        if (d.section.toLatin1() != Columns) continue;
        const QByteArray value = valueText(settings, d);
        if (value.isEmpty()) ini.remove(Columns, d.key.toLatin1());
        else ini.setValue(Columns, d.key.toLatin1(), value);
    }
    // Until this call the file on disk is untouched, and when it returns false the old file is
    // still in place.
    return ini.saveAtomically(path, error);
}

}  // namespace torvane
