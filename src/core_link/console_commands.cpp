#include "core_link/console_commands.h"

#include "foundation/text/raw_text.h"
#include "foundation/console.h"
#include "foundation/wire/wire_codec.h"
#include "protocol/commands.h"
#include "protocol/dispatcher.h"
#include "settings/settings.h"

#include <cstring>
#include <vector>

namespace torvane {

namespace {

constexpr auto ShowSetting = S::enableconsole;
constexpr auto HeightSetting = S::lastconsolepanelheight;

}  // namespace

const QStringList ConsoleCommands::InitialLines = {
    QStringLiteral("Torvane Console"),
    QStringLiteral("Insert \"?\" for help or use \"cls\" to clear this console"),
};

ConsoleCommands::ConsoleCommands(Settings& settings, Console& console, Commands& commands, Dispatcher& dispatcher,
                                 QObject* parent)
    : QObject(parent), m_settings(settings), m_console(console), m_commands(commands) {
    for (const QString& line : InitialLines) console.addLine(line);
    dispatcher.add(opcode::ConsoleText, [this](QByteArrayView body) { decodeConsoleText(body); });
    connect(&settings, &Settings::changed, this, [this](SettingId name) {
        if (name == ShowSetting) emit stripHeightChanged(stripHeight());
    });
}

bool ConsoleCommands::enterPressed(const QString& line) {
    if (line == QLatin1String("cls")) {
        clearConsole();
        return true;
    }
    if (line == QLatin1String("trvn_debug")) {
        m_debugMode = !m_debugMode;
        m_console.addLine(QStringLiteral("Toggle Debug to: ") +
                                   (m_debugMode ? QStringLiteral("True") : QStringLiteral("False")));
        m_console.addLine(QString());
        emit debugModeChanged(m_debugMode);
        return true;
    }
    // Sent as typed, blanks and all; "?" is the core's own help command.
    m_commands.ConsoleCommand(line.toUtf8());
    return false;
}

const QList<ConsoleMenuItem>& ConsoleCommands::menuItems() {
    using K = ConsoleMenuItem::Kind;
    static const QList<ConsoleMenuItem> items = {
        {K::Title, QStringLiteral("Console"), {}},
        {K::Clear, QStringLiteral("Clear Console"), {}},
        {K::Separator, {}, {}},
        {K::Command, QStringLiteral("client_stats  : show breakdown of download/upload by clients brand"),
         "client_stats"},
        {K::Command, QStringLiteral("ovstats : Overnet Stats"), "ovstats"},
        {K::Command, QStringLiteral("uploaders  : show users currently uploading"), "uploaders"},
        {K::Separator, {}, {}},
        {K::Command, QStringLiteral("version : get the current version of core"), "version"},
        {K::Command, QStringLiteral("recover_temp  : recover lost files from temp directory"), "recover_temp"},
        {K::Command, QStringLiteral("ovweb : download Overnet peerlist"), "ovweb"},
    };
    return items;
}

void ConsoleCommands::runMenuItem(const ConsoleMenuItem& item) {
    switch (item.kind) {
    case ConsoleMenuItem::Kind::Clear:
        clearConsole();
        break;
    case ConsoleMenuItem::Kind::Command:
        // The command word shows even when the core is not there to answer.
        m_console.addLine(QString::fromLatin1(item.command));
        m_commands.ConsoleCommand(item.command);
        break;
    case ConsoleMenuItem::Kind::Title:
    case ConsoleMenuItem::Kind::Separator:
        break;
    }
}

void ConsoleCommands::clearConsole() { m_console.clear(); }

int ConsoleCommands::stripHeight() const {
    return m_settings.get(ShowSetting) ? m_settings.get(HeightSetting) : CollapsedHeight;
}

void ConsoleCommands::stripResized(int height) {
    // Only a shown console has a height worth remembering.
    if (m_settings.get(ShowSetting)) m_settings.set(HeightSetting, height);
}

void ConsoleCommands::decodeConsoleText(QByteArrayView body) {
    // The int16 at the start of the payload is not a usable length: the text is every
    // byte after it. Only for an answer of 65535 bytes and more does the core write the
    // long form, ff ff and an int32 count; those four bytes are no part of the text.
    WireReader in(body, 2);
    const quint16 shortLength = in.int16();
    in.requireComplete();
    QByteArrayView text = body.sliced(in.position());
    if (shortLength == 0xffff && text.size() >= 4 && DecodeInt(text.first(4)) == text.size() - 4)
        text = text.sliced(4);

    // The console keeps its newest lines only: of a long answer only the last ones can
    // stay, so they are found from the end and the others are not even made into texts.
    // memrchr goes through a line of tens of megabytes at the memory's speed.
    if (text.isEmpty()) return;
    const int keep = m_console.maxLines();
    std::vector<QByteArrayView> lines;
    qsizetype end = text.size();
    if (text[end - 1] == '\n') --end;  // the last line feed ends the last line
    while (int(lines.size()) < keep) {
        const auto* lf = static_cast<const char*>(memrchr(text.data(), '\n', size_t(end)));
        // A first fragment, or a last one without a line feed, is a line of its own.
        const qsizetype start = lf ? lf - text.data() + 1 : 0;
        lines.push_back(text.sliced(start, end - start));
        if (!lf) break;
        end = start - 1;
    }
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) m_console.addLine(shownLine(*line));
}

QString ConsoleCommands::shownLine(QByteArrayView line) {
    if (line.size() <= LongLineBytes) return DisplayText(line);
    // Not inside a UTF-8 character, which would show the whole start as Latin-1.
    qsizetype keep = LongLineBytes;
    for (int back = 0; back < 3 && (quint8(line[keep]) & 0xc0) == 0x80; ++back) --keep;
    const qsizetype left = line.size() - keep;
    return DisplayText(line.first(keep))
           + QStringLiteral(" [%1 more %2 not shown]").arg(left).arg(left == 1 ? "byte" : "bytes");
}

}  // namespace torvane
