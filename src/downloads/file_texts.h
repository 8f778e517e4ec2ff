#pragma once
// The texts of the download rows and the details strip, as pure functions of a file's
// fields, so every rule is testable without a list.

#include "downloads/file_info.h"
#include "foundation/text/raw_text.h"

#include <QColor>
#include <QString>
#include <optional>

namespace torvane {

// The decimal text of n, with "0" in front until it is `width` long.
QString PadNumber(qint64 n, int width);
// Every "%20" replaced by one blank.
QByteArray DecodeBlanks(QByteArray text);

// The name shown for a file. Starts from `start`; skips a first name that is only the
// hash when there is another; with `preferCoreName`, a name equal to the core's own
// name wins (the last one if several do).
int ChooseNameIndex(const file_info& file, int start, bool preferCoreName = true);
// The shown name: names[name_index] when there is one, else "unknown".
QByteArray ShownName(const file_info& file, int index);

// A rate text as the program keeps it: when it does not read as a number in the user's
// locale, every "." becomes ",". `readsAsSent`, when given, tells whether it read as sent
// (the changed text is not read again here).
QByteArray StoreRateText(const QByteArray& rate, bool* readsAsSent = nullptr);
// The stored rate read as a locale number; a text that does not read throws DecodeError
// (the message that carried it is dropped).
double ReadRate(const QByteArray& rate);

QString PercentText(quint32 downloaded, quint32 size);  // "45.3 %"
QString RateText(const QByteArray& rate);                // "12.34 kb/s"
QString SourcesText(qint32 sources, qint32 connected);   // "7 (2)"
QString FormatRemainingTime(quint32 size, quint32 downloaded, const QByteArray& rate);

// Counts over the chunk string with the availability byte at the same position.
struct ChunkCounts {
    int chunks = 0;
    int available = 0;
    int total = 0;
    int done = 0;     // chunks "1"
    int highest = 0;  // largest availability byte
};
ChunkCounts CountChunks(const QByteArray& chunks, const QByteArray& availability, bool relative);
// The Availibility cell: "0 %" when nothing is available, else available of total.
QString AvailabilityText(const ChunkCounts& counts);

// The text colour of a running row with `colorlists` on: orange when paused, shades of
// green by progress, red when nothing arrives.
QColor RowTextColour(const file_info& file);

}  // namespace torvane
