/*
 * Turns scenario text into a list of steps, working line by line: the comment is cut off, the
 * first word picks the kind of step, and the rest goes to the parser for that kind. For a `send`,
 * the fields are split into words and each one is appended to a single WireWriter, so the payload
 * is the encoded fields in written order. The small parsers report failure only by nullopt or
 * false; the callers above them word the message, and parseScenario puts the line number in front.
 * The first bad line ends the parse and drops the steps already read.
 */
#include "fakecore/scenario.h"

#include "foundation/wire/wire_codec.h"

#include <QRegularExpression>
#include <QStringList>

namespace fakecore {

using torvane::Tag;
using torvane::WireWriter;

namespace {

// Splits a line into whitespace-separated words; quoted texts and [...] lists stay whole.
std::optional<QStringList> words(const QString& line, QString* error) {
    QStringList out;
    QString cur;
    // Quote state and bracket depth are kept apart, so a bracket inside a quoted text does not
    // count: `strs:["a]","b"]` stays one word.
    bool inQuote = false;
    int depth = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuote) {
            cur += c;
            // Takes the escaped character along unseen, so that \" does not end the quoted text.
            // The escapes stay in the word as written; quoted() resolves them later.
            if (c == '\\' && i + 1 < line.size()) cur += line[++i];
            else if (c == '"') inQuote = false;
            continue;
        }
        if (c == '"') inQuote = true;
        else if (c == '[') ++depth;
        else if (c == ']') --depth;
        if (c.isSpace() && depth == 0) {
            if (!cur.isEmpty()) out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // A single stray ] also ends here: it takes depth to -1, which is no more 0 than an open
    // bracket is.
    if (inQuote || depth != 0) {
        if (error) *error = QStringLiteral("unclosed quote or bracket");
        return std::nullopt;
    }
    if (!cur.isEmpty()) out << cur;
    return out;
}

// Reads decimal or 0x hex; empty text gives nullopt. Text without a minus sign is read as
// unsigned, so all 64 bits can be written: 0xffffffffffffffff comes back as -1. Callers that need
// a non-negative number therefore test for < 0, which also turns such large values down. A minus
// sign goes with decimal only; -0x10 is refused.
std::optional<qint64> number(const QString& text) {
    bool ok = false;
    qint64 v = 0;
    if (text.startsWith("0x") || text.startsWith("0X")) v = qint64(text.mid(2).toULongLong(&ok, 16));
    else if (text.startsWith('-')) v = text.toLongLong(&ok, 10);
    else v = qint64(text.toULongLong(&ok, 10));
    if (!ok) return std::nullopt;
    return v;
}

// A quoted text starting at `pos`; `pos` ends after the closing quote.
std::optional<QByteArray> quoted(const QString& text, qsizetype& pos) {
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    QByteArray out;
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        // A backslash that is the last character has nothing to escape and is kept as it is; the
        // loop then ends without a closing quote, so the result is nullopt.
        if (c != '\\' || pos + 1 >= text.size()) {
            out += QString(c).toUtf8();
            continue;
        }
        const QChar e = text[++pos];
        if (e == 'n') out += '\n';
        else if (e == 'r') out += '\r';
        else if (e == 't') out += '\t';
        else if (e == 'x' && pos + 2 < text.size()) {
            // The two digits give one raw byte, not a character to encode: \xff adds the single
            // byte 0xff. Here pos stands on the x; adding 2 moves it to the second digit, and the
            // loop's own ++pos steps past that.
            bool ok = false;
            const int v = text.mid(pos + 1, 2).toInt(&ok, 16);
            if (!ok) return std::nullopt;
            out += char(v);
            pos += 2;
        } else out += QString(e).toUtf8();
    }
    return std::nullopt;
}

// Refuses anything after the closing quote: for `"a"b`, quoted() stops at 3 while the size is 4.
std::optional<QByteArray> wholeQuoted(const QString& text) {
    qsizetype pos = 0;
    auto v = quoted(text, pos);
    if (!v || pos != text.size()) return std::nullopt;
    return v;
}

std::optional<QByteArray> hexBytes(QString text) {
    text.remove(' ');
    if (text.size() % 2 != 0) return std::nullopt;
    // fromHex skips characters that are not hex digits instead of failing, so a typing error would
    // silently shorten the bytes without this check. Empty text passes and gives an empty array,
    // which `hex:` accepts and `raw` refuses.
    for (QChar c : text)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c)) return std::nullopt;
    return QByteArray::fromHex(text.toLatin1());
}

bool validIpv4(const QString& text) {
    const QStringList parts = text.split('.');
    if (parts.size() != 4) return false;
    for (const QString& p : parts) {
        bool ok = false;
        // toUInt gives 0 on failure, which passes the range test, so ok has to be tested too; this
        // catches an empty part, as in 1..2.3.
        if (p.toUInt(&ok) > 255 || !ok) return false;
    }
    return true;
}

bool addTag(WireWriter& out, const QString& tagText) {
    // <type>:"name":<value>
    const qsizetype colon = tagText.indexOf(':');
    if (colon <= 0) return false;
    bool ok = false;
    const uint type = tagText.left(colon).toUInt(&ok);
    if (!ok || type > 6) return false;
    // For `2:"name":"x"` the name starts at 2, and quoted() leaves pos on the colon after it.
    // Searching for that colon instead would go wrong for a name that contains one.
    qsizetype pos = colon + 1;
    const auto name = quoted(tagText, pos);
    if (!name || pos >= tagText.size() || tagText[pos] != ':') return false;
    const QString value = tagText.mid(pos + 1);
    Tag tag;
    tag.name = *name;
    tag.type = quint8(type);
    if (type == 2) {
        const auto text = wholeQuoted(value);
        if (!text) return false;
        tag.value = *text;
    } else if (type == 3) {
        if (!validIpv4(value)) return false;
        tag.value = value.toLatin1();
    } else if (type == 6) {
        const QStringList pair = value.split(':');
        if (pair.size() != 2 || !number(pair[0]) || !number(pair[1])) return false;
        tag.value = value.toLatin1();
    } else {
        // The number is only checked here; the tag gets the text as written, so 0x10 is passed on
        // as 0x10, not as 16.
        if (!number(value)) return false;
        tag.value = value.toLatin1();
    }
    out.tag(tag);
    return true;
}

// Splits at the first colon only, so later ones stay in the value, as tags and quoted texts need.
// Each kind checks its value before writing, so a refused field adds nothing to `out`.
bool addField(WireWriter& out, const QString& field) {
    const qsizetype colon = field.indexOf(':');
    if (colon <= 0) return false;
    const QString kind = field.left(colon);
    const QString value = field.mid(colon + 1);
    if (kind == "i8" || kind == "i16" || kind == "i32" || kind == "i64") {
        const auto v = number(value);
        if (!v) return false;
        const int width = kind == "i8" ? 1 : kind == "i16" ? 2 : kind == "i32" ? 4 : 8;
        out.raw(torvane::EncodeInt(width, *v));
        return true;
    }
    if (kind == "s") {
        const auto text = wholeQuoted(value);
        if (!text) return false;
        out.string(*text);
        return true;
    }
    if (kind == "ip") {
        if (!validIpv4(value)) return false;
        out.ipv4(value.toLatin1());
        return true;
    }
    if (kind == "md4") {
        const auto bytes = hexBytes(value);
        if (!bytes || bytes->size() != 16) return false;
        out.raw(*bytes);
        return true;
    }
    if (kind == "hex") {
        const auto bytes = hexBytes(value);
        if (!bytes) return false;
        out.raw(*bytes);
        return true;
    }
    if (kind == "strs") {
        if (!value.startsWith('[') || !value.endsWith(']')) return false;
        QList<QByteArray> texts;
        const QString inner = value.mid(1, value.size() - 2);
        qsizetype pos = 0;
        // Commas and spaces are both just skipped, so `["a" "b"]` equals `["a","b"]`, and `[]`
        // writes an empty list.
        while (pos < inner.size()) {
            if (inner[pos].isSpace() || inner[pos] == ',') {
                ++pos;
                continue;
            }
            const auto text = quoted(inner, pos);
            if (!text) return false;
            texts << *text;
        }
        out.stringList(texts);
        return true;
    }
    if (kind == "tag") return addTag(out, value);
    return false;
}

// The line without a trailing "# comment" (a # inside a quoted text stays).
QString withoutComment(const QString& line) {
    bool inQuote = false;
    // A # starts a comment only at the start of the line or after whitespace, so `a#b` is left
    // whole. Inside quotes the character after a backslash is skipped, or \" would seem to close
    // the text and expose a later #.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inQuote && c == '\\') ++i;
        else if (c == '"') inQuote = !inQuote;
        else if (!inQuote && c == '#' && (i == 0 || line[i - 1].isSpace())) return line.left(i);
    }
    return line;
}

}  // namespace

std::optional<QByteArray> parseFields(const QString& fields, QString* error) {
    const auto list = words(fields, error);
    // words() has already set *error here. Empty text is no failure: it yields no words, and so a
    // payload to which no field was added.
    if (!list) return std::nullopt;
    WireWriter out;
    for (const QString& field : *list) {
        if (!addField(out, field)) {
            if (error) *error = QStringLiteral("field not understood: %1").arg(field);
            return std::nullopt;
        }
    }
    return out.take();
}

ParseResult parseScenario(const QString& text) {
    ParseResult result;
    // Carried from line to line for `trickle`; one that comes before any `bigcore` gets a default
    // BigCoreShape.
    BigCoreShape lastShape;
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the \r that splitting at \n leaves on texts with CRLF line ends.
        const QString line = withoutComment(lines[i]).trimmed();
        if (line.isEmpty()) continue;
        const qsizetype space = line.indexOf(QRegularExpression(QStringLiteral("\\s")));
        const QString verb = space < 0 ? line : line.left(space);
        const QString rest = space < 0 ? QString() : line.mid(space + 1).trimmed();
        ScenarioStep step;
        step.line = i + 1;
        QString error;
        // Only records the failure, so each use must be followed by a return. Clearing the steps
        // keeps a caller from running half a scenario.
        auto fail = [&](const QString& why) {
            result.error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            result.steps.clear();
        };
        if (verb == "send" || verb == "wait-for") {
            const qsizetype sp = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
            const QString op = sp < 0 ? rest : rest.left(sp);
            const auto opcode = number(op);
            if (!opcode || *opcode < 0 || *opcode > 0xffff) {
                fail(QStringLiteral("opcode missing or out of range"));
                return result;
            }
            step.opcode = quint16(*opcode);
            if (verb == "wait-for") {
                if (sp >= 0) {
                    fail(QStringLiteral("wait-for takes only an opcode"));
                    return result;
                }
                step.kind = ScenarioStep::WaitFor;
            } else {
                const auto payload = parseFields(sp < 0 ? QString() : rest.mid(sp + 1), &error);
                if (!payload) {
                    fail(error);
                    return result;
                }
                step.kind = ScenarioStep::Send;
                step.bytes = *payload;
            }
        } else if (verb == "raw") {
            const auto bytes = hexBytes(rest);
            if (!bytes || bytes->isEmpty()) {
                fail(QStringLiteral("raw needs hex bytes"));
                return result;
            }
            step.kind = ScenarioStep::Raw;
            step.bytes = *bytes;
        } else if (verb == "bigcore") {
            const auto shape = parseBigCoreShape(rest, &error);
            if (!shape) {
                fail(error);
                return result;
            }
            step.kind = ScenarioStep::BigCore;
            step.shape = *shape;
            lastShape = *shape;
        } else if (verb == "trickle") {
            // A bare `trickle` means the same as `trickle 0`.
            const auto steps = rest.isEmpty() ? std::optional<qint64>(0) : number(rest);
            if (!steps || *steps < 0) {
                fail(QStringLiteral("trickle takes a number of steps"));
                return result;
            }
            step.kind = ScenarioStep::Trickle;
            step.shape = lastShape;
            step.count = *steps;
        } else if (verb == "close" && rest.isEmpty()) {
            // Only a bare `close` gets here; with anything after it, the line falls through to the
            // unknown step error.
            step.kind = ScenarioStep::Close;
        } else {
            fail(QStringLiteral("unknown step: %1").arg(verb));
            return result;
        }
        result.steps << step;
    }
    return result;
}

}  // namespace fakecore
