/*
 * Carries out links that reach the running instance, reporting through the outlets and passing
 * work to the core or the link manager. HandleLink cleans the link and branches on the kind
 * number. File and server links are settled before it returns, while a boot link with a usable
 * port and host waits for an EchoProbe and ends later in bootLookupFinished. m_lookups counts the
 * probes still running, which is what the limit is checked against.
 */
#include "links/link_handler.h"

#include "foundation/prompter.h"
#include "foundation/text/raw_text.h"
#include "links/link_kind.h"
#include "links/link_manager_list.h"
#include "links/link_texts.h"

namespace torvane {

LinkHandler::LinkHandler(CoreSender& core, LinkManagerList& linkManager, Outlets outlets, QObject* parent)
    : QObject(parent), m_core(core), m_linkManager(linkManager), m_out(std::move(outlets)) {}

// Probes are children: destroying them stops their threads without waiting on the network.
LinkHandler::~LinkHandler() = default;

void LinkHandler::say(const QString& line, bool status) {
    if (m_out.consoleLine) m_out.consoleLine(line);
    if (status && m_out.statusText) m_out.statusText(line);
}

void LinkHandler::HandleLink(qint32 kind, const QByteArray& received) {
    // Decoding comes first so that a link sent with %7C bars and the same link sent with plain
    // bars end up as the same bytes in the link manager's duplicate check.
    const QByteArray link = DecodeEncodedBars(received);
    const QString shown = DisplayText(link);
    // Browsers encode line breaks, so no real link holds one; a link that does would
    // come back from default.lst as two entries, or reach the core cut in lines.
    if (link.contains('\n') || link.contains('\r')) return say(link_text::CouldNotHandle(shown), false);
    switch (kind) {
    case Ed2kFileLink:
        return handleFileLink(link, shown);
    case Ed2kServerLink:
        say(link_text::AddingServer(shown), true);
        return m_commands.AddLink(link);
    case FhaBootLink:
        return handleBootLink(link, shown);
    default:
        say(link_text::CouldNotHandle(shown), false);
    }
}

void LinkHandler::handleFileLink(const QByteArray& link, const QString& shown) {
    // An outlet that was not set counts as an unticked box, so the link is kept.
    const bool toCore = m_out.sendEd2k && m_out.sendEd2k();
    if (toCore && m_core.isConnected()) {
        say(link_text::Downloading(shown), true);
        m_commands.AddLink(link);
        return;
    }
    if (m_linkManager.contains(link)) return;
    // With toCore true this point is reached only while the core is not connected, hence the
    // different text.
    say(toCore ? link_text::KeptWhileNotConnected(shown) : link_text::AddingToLinkManager(shown), true);
    m_linkManager.append(link);
}

void LinkHandler::handleBootLink(const QByteArray& link, const QString& shown) {
    const FhaBootTarget target = ParseFhaBootLink(link);
    if (!target.port) return say(link_text::CouldNotHandle(shown), false);
    // An empty address stands for a failed look-up. With 16 probes running, the next link ends
    // here, and bootLinkDone is emitted before HandleLink returns.
    if (!target.hostIsValid || m_lookups >= MaxLookups) return bootLookupFinished(link, target.portText, {});

    ++m_lookups;
    auto* probe = new EchoProbe(this);
    connect(probe, &EchoProbe::finished, this, [this, probe, link, port = target.portText](const QString& address) {
        // Counted down before bootLookupFinished, so a slot on bootLinkDone already sees the place
        // as free. The probe is still emitting its signal here, so it is deleted later rather than
        // at once.
        --m_lookups;
        probe->deleteLater();
        bootLookupFinished(link, port, address);
    });
    probe->start(target.host, *target.port, m_echoLimitMs, m_echoMethod);
}

void LinkHandler::bootLookupFinished(const QByteArray& link, const QByteArray& port, const QString& address) {
    const QString shown = DisplayText(link);
    const bool answered = !address.isEmpty() && address != QLatin1String("0.0.0.0");
    if (answered) {
        // The two outlets get different texts, so say() does not fit here.
        if (m_out.consoleLine) m_out.consoleLine(link_text::AddingPeerBoot(shown, address, QString::fromLatin1(port)));
        if (m_out.statusText) m_out.statusText(link_text::AddingPeer(shown));
        m_commands.ConsoleCommand("boot " + address.toLatin1() + " " + port);
    } else {
        if (m_out.consoleLine) m_out.consoleLine(link_text::AddingPeerFailed(shown));
        if (m_out.statusText) m_out.statusText(link_text::AddingPeerFailedStatus(shown));
    }
    emit bootLinkDone(link, answered);
}

void LinkHandler::ManualAddEd2kUrl(Prompter& prompter) {
    const auto text = prompter.askText(link_text::ManualAddCaption, link_text::ManualAddPrompt, {});
    if (!text || text->isEmpty()) return;
    say(link_text::SendingUrl(*text), false);
    m_commands.AddLink(text->toUtf8());
}

void LinkHandler::AddServerMetFromUrl(Prompter& prompter) {
    const auto text = prompter.askText(link_text::ServerMetCaption, link_text::ServerMetPrompt, {});
    if (!text || text->isEmpty()) return;
    m_commands.ConsoleCommand("add_url server.met " + text->toUtf8());
}

}  // namespace torvane
