#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

namespace torvane::test {

// "0b 00 1d" -> bytes; spaces ignored. Keeps byte tables in tests readable.
QByteArray hex(const char* spaced);

// Runs the event loop until `done` holds or `timeoutMs` passes; returns whether it held.
// Integration tests wait on this instead of sleeping.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace torvane::test
