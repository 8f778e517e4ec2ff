// Arbitrary mimeapps.list and desktop entry bytes (written by other programs and the
// user) through what registration reads and edits. Checks that after registering, the
// same reader finds our entry first, that registering twice changes nothing more, and
// that a handler's command is one word.
//
// Input: the first byte picks the scheme (bit 0); the rest is the file.

#include "links/scheme_registration.h"

#include <cstdint>
#include <cstdlib>

using namespace torvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const UrlScheme scheme = (data[0] & 1) ? UrlScheme::Fha : UrlScheme::Ed2k;
    const QByteArray mimeType = SchemeMimeType(scheme);
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    DefaultApplications(file, mimeType);
    if (DesktopEntryCommand(file).contains(u' ')) std::abort();

    const QByteArray registered = WithDefaultApplication(file, mimeType, DesktopFileName);
    const auto defaults = DefaultApplications(registered, mimeType);
    if (!defaults || defaults->split(';').value(0) != DesktopFileName) std::abort();
    if (WithDefaultApplication(registered, mimeType, DesktopFileName) != registered) std::abort();
    return 0;
}
