#pragma once
// What the running instance does with a link: file links go to the core or into the
// link manager, server links to the core, fha boot links become a "boot" console
// command once their host has answered. Also the two Commands menu input boxes that
// hand a typed link or a server.met address to the core.

#include "links/echo_probe.h"
#include "protocol/commands.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>

namespace torvane {

class LinkManagerList;
class Prompter;

class LinkHandler : public QObject {
    Q_OBJECT
public:
    using TextSink = std::function<void(const QString&)>;

    struct Outlets {
        TextSink consoleLine;            // one line in the console
        TextSink statusText;             // panel 1 of the lower status bar
        std::function<bool()> sendEd2k;  // the "Automatically  send ed2k link to core" box
    };

    // More fha look-ups than this at once are refused rather than given a thread each.
    static constexpr int MaxLookups = 16;

    LinkHandler(CoreSender& core, LinkManagerList& linkManager, Outlets outlets, QObject* parent = nullptr);
    ~LinkHandler() override;

    // Any kind number: 1, 2 and 3 are handled, anything else is reported.
    void HandleLink(qint32 kind, const QByteArray& link);

    // Commands menu: "Manual add ed2k url" and "Add server.met from url".
    void ManualAddEd2kUrl(Prompter& prompter);
    void AddServerMetFromUrl(Prompter& prompter);

    // How fha hosts are looked up; tests shorten the limit.
    void setEcho(EchoMethod method, int limitMs) {
        m_echoMethod = method;
        m_echoLimitMs = limitMs;
    }
    int runningLookups() const { return m_lookups; }

signals:
    // An fha boot link's host look-up is over: its console and status texts are written
    // and, when it answered, the boot command is sent.
    void bootLinkDone(const QByteArray& link, bool booted);

private:
    void handleFileLink(const QByteArray& link, const QString& shown);
    void handleBootLink(const QByteArray& link, const QString& shown);
    void bootLookupFinished(const QByteArray& link, const QByteArray& port, const QString& address);
    void say(const QString& line, bool status);

    CoreSender& m_core;
    Commands m_commands{m_core};
    LinkManagerList& m_linkManager;
    Outlets m_out;
    EchoMethod m_echoMethod = EchoMethod::Automatic;
    int m_echoLimitMs = EchoProbe::DefaultLimitMs;
    int m_lookups = 0;
};

}  // namespace torvane
