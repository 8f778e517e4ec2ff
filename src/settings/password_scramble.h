#pragma once
// The stored core password is scrambled with a number bound to this machine, so a copied
// config.ini does not show it in plain text. This is obfuscation, not encryption.

#include <QByteArray>
#include <QString>

namespace torvane {

// Byte i (counting from 1) is XORed with the low 8 bits of key * i. Applying it twice
// gives the input back; with a key whose low byte is 0 the bytes stay as they are.
QByteArray ScramblePassword(const QByteArray& text, quint32 key);

// A 32-bit number taken from the machine id (32 hex digits, folded by XOR of its four
// 32-bit words). 0 when the file is missing or does not hold a machine id.
quint32 MachinePasswordKey(const QString& machineIdPath = QStringLiteral("/etc/machine-id"));

// Scrambled bytes in config.ini: two upper-case hex digits per byte, no separators.
QByteArray ToHexPairs(const QByteArray& bytes);
// The reverse; `ok` turns false (and the result is empty) for text that is not a
// sequence of hex digit pairs.
QByteArray FromHexPairs(const QByteArray& text, bool* ok);

}  // namespace torvane
