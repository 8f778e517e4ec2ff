/*
 * Masks password bytes with a key folded from the machine id and spells them as hex; reading back
 * takes the steps in reverse with the same key.
 */
#include "settings/password_scramble.h"

#include <QFile>

#include <algorithm>

namespace torvane {

QByteArray ScramblePassword(const QByteArray& text, quint32 key) {
    QByteArray out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const quint32 product = key * quint32(i + 1);  // wraps like the 32-bit original
        // With key 3, 'A' (65) at index 0 becomes 65 ^ 3 = 66, 'B'.
        out[i] = char(quint8(out[i]) ^ quint8(product & 0xff));
    }
    return out;
}

quint32 MachinePasswordKey(const QString& machineIdPath) {
    QFile file(machineIdPath);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    // Trimming drops a trailing newline, which would otherwise fail the length check.
    const QByteArray id = file.read(64).trimmed();
    if (id.size() != 32) return 0;
    quint32 key = 0;
    for (int word = 0; word < 4; ++word) {
        bool ok = false;
        const quint32 part = id.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok) return 0;
        key ^= part;
    }
    return key;
}

QByteArray ToHexPairs(const QByteArray& bytes) { return bytes.toHex().toUpper(); }

QByteArray FromHexPairs(const QByteArray& text, bool* ok) {
    // fromHex skips characters that are not hex digits, so bad text has to be caught before it.
    auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    *ok = text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), isHex);
    return *ok ? QByteArray::fromHex(text) : QByteArray();
}

}  // namespace torvane
