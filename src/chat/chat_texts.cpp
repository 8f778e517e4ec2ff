/*
 * Builds the strings a chat shows and decodes the message that brings a peer's text. Names and
 * text pass through OneLine before brackets or a time are put around them, so the separators added
 * here are the only structure in a line.
 */
#include "chat/chat_texts.h"

#include "foundation/text/raw_text.h"
#include "foundation/wire/wire_codec.h"

#include <QDateTime>
#include <QLocale>

namespace torvane {

namespace {

bool breaksTheLine(char32_t c) {
    return QChar::category(c) == QChar::Other_Control || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The locale's long time format without its time-zone fields.
QString timeFormatWithoutZone(const QLocale& locale) {
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        // A quote toggles the literal state, so "HH:mm 'at' t" loses only its last letter and
        // becomes "HH:mm 'at'" once simplified() drops the trailing blank.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out.append(c);
    }
    return out.simplified();
}

}  // namespace

QString OneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (breaksTheLine(c)) out.append(QLatin1Char(' '));
        else out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

QString ChatTimeText(qint64 programSeconds) {
    // The seconds already hold local time; reading them as UTC keeps Qt from adding the zone's
    // offset a second time, so 3600 shows as one o'clock everywhere.
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(programSeconds, Qt::UTC);
    const QLocale locale;
    return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(moment.time(), timeFormatWithoutZone(locale));
}

QString ChatLineText(const QString& name, const QString& text, std::optional<qint64> when) {
    QString line = QLatin1Char('[') + OneLine(name) + QStringLiteral("] ") + OneLine(text);
    if (when) line.prepend(ChatTimeText(*when) + QLatin1Char(' '));
    return line;
}

QString ChatWindowCaption(const ChatMessages& chat) {
    if (!chat.nameKnown) return QStringLiteral("Torvane - Message ");
    return QStringLiteral("Message - [") + OneLine(DisplayText(chat.name)) + QLatin1Char(']');
}

QString ChatTabCaption(const ChatMessages& chat) { return OneLine(DisplayText(chat.name)); }

ChatMessage DecodeMessageFromClient(QByteArrayView body) {
    // Reading starts behind the two opcode bytes.
    WireReader r(body, 2);
    ChatMessage m;
    m.client = r.int32();
    m.text = r.string();
    r.requireComplete();
    return m;
}

}  // namespace torvane
