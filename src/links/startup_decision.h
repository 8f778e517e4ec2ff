#pragma once
// Whether this start is the instance that receives links, and what a later start does
// with its first command-line argument.

#include "links/link_kind.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace torvane {

enum class StartupOutcome {
    NormalStart,          // this instance listens for links
    FirstStartWithLink,   // error box, then end: nothing runs to take the link
    ForwardLink,          // hand the link to the running instance, then end
    EndSilently,          // a later start with a text that is no link
    AskForSecondCopy,     // a later start without argument: ask, Yes starts without listener
};

struct StartupDecision {
    StartupOutcome outcome;
    std::optional<LinkKind> kind;  // set for ForwardLink
};

// listening: whether this start could open the link listener.
StartupDecision DecideStartup(bool listening, QByteArrayView firstArgument);

namespace startup_text {
inline const QString FirstStartWithLink = QStringLiteral(
    "Error: You must start Torvane before you could click on ed2k links. Please start Torvane and click at the link "
    "again.!");
inline const QString AskForSecondCopy = QStringLiteral(
    "Open a new copy of Torvane?\r\rWarning: Each Torvane instance must run in a different directory.\r\r(If you "
    "doing that, this Torvane instance can not receive ed2k links)");
inline const QString SecondCopyConsoleLine =
    QStringLiteral("This Torvane instance can not receive ed2k links. Only the first instance you had started.");
// On standard error when a later start could not hand its link over.
inline QString ForwardFailed(quint16 port) {
    return QStringLiteral("Torvane: could not hand the link to the running instance on 127.0.0.1:%1").arg(port);
}
}  // namespace startup_text

}  // namespace torvane
