#pragma once
// Byte counts, percentages and rates as every list shows them.

#include <QString>

namespace torvane {

// Multiply by 10^d, add 0.5, cut to an integer, divide by 10^d.
double RoundHalfUp(double value, int decimals);
// To the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundToEven(double value);
// Shortest decimal form, no trailing zeros, the user's locale decimal separator.
QString FormatNumber(double value);

// The first character of a number's decimal text: 10 gives '1' (state fields from the
// core are kept as that one digit).
char LeadingDigit(quint32 value);

// "1.5 KB", "1024 bytes", ...: strict thresholds, cut (not rounded) to two decimals.
QString FormatSize(quint64 bytes);
// The size text of the lists: "<n> bytes" when sizes are shown in bytes, else FormatSize.
QString SizeText(quint64 bytes, bool inBytes);

}  // namespace torvane
