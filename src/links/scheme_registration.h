#pragma once
// Making Torvane the handler of ed2k:// and fha:// links, the freedesktop way: a
// desktop entry torvane.desktop whose Exec line passes the link as the first argument,
// and the scheme's default application in the user's mimeapps.list. Browsers then start
// the program with the clicked link.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace torvane {

class Prompter;

enum class UrlScheme { Ed2k, Fha };

QByteArray SchemeMimeType(UrlScheme scheme);  // x-scheme-handler/ed2k

// The freedesktop base folders, defaults filled in where a variable is unset or empty.
struct XdgDirs {
    QString dataHome;        // XDG_DATA_HOME, ~/.local/share
    QString configHome;      // XDG_CONFIG_HOME, ~/.config
    QStringList configDirs;  // XDG_CONFIG_DIRS, /etc/xdg
    QStringList dataDirs;    // XDG_DATA_DIRS, /usr/local/share:/usr/share
    static XdgDirs fromEnvironment();
};

inline constexpr char DesktopFileName[] = "torvane.desktop";

// One Exec argument as a desktop entry wants it: quoted when it holds a blank or a
// character the Exec syntax reserves, with % doubled. std::nullopt for a path that no
// Exec line can hold (a line break or a control character).
std::optional<QByteArray> ExecArgument(const QString& path);
// The desktop entry the program installs (data/torvane.desktop), its Exec line starting
// `programPath` with the link.
std::optional<QByteArray> DesktopEntry(const QString& programPath);

// mimeapps.list with `desktopId` as the default application of `mimeType`; every other
// line and group stays exactly as it was.
QByteArray WithDefaultApplication(const QByteArray& mimeapps, const QByteArray& mimeType, const QByteArray& desktopId);

// The value of `mimeType` in a mimeapps.list's [Default Applications] (desktop ids
// separated by ';'); std::nullopt when the list does not name one.
std::optional<QByteArray> DefaultApplications(const QByteArray& mimeapps, const QByteArray& mimeType);
// The first word of a desktop entry's Exec line; empty without one.
QString DesktopEntryCommand(const QByteArray& entry);

// The command registered for a scheme, as the first word of its desktop entry's Exec
// line (empty when the entry or its Exec line is missing); std::nullopt when no
// mimeapps.list names a default application for it. The user's lists come first.
std::optional<QString> RegisteredHandlerCommand(UrlScheme scheme, const XdgDirs& dirs);

// Writes torvane.desktop and the default in $XDG_CONFIG_HOME/mimeapps.list, each
// replaced whole through a temporary file in the same folder.
bool RegisterHandler(UrlScheme scheme, const QString& programPath, const XdgDirs& dirs, QString* error = nullptr);

namespace registration_text {
// Asked before registering: names the current handler's command when there is one.
QString Question(UrlScheme scheme, const std::optional<QString>& currentCommand);
QString Confirmation(UrlScheme scheme);
QString WriteFailed(const QString& reason);
}  // namespace registration_text

// The "Take ed2k links" and "Take fha links" buttons: look, ask, register, confirm.
class SchemeRegistration {
public:
    SchemeRegistration(Prompter& prompter, QString programPath,
                       std::function<XdgDirs()> dirs = &XdgDirs::fromEnvironment);
    // True when the registration was written.
    bool take(UrlScheme scheme);

private:
    Prompter& m_prompter;
    QString m_programPath;
    std::function<XdgDirs()> m_dirs;
};

}  // namespace torvane
