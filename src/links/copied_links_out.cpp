/*
 * Passes the finished link texts to the console and then the clipboard, skipping the clipboard
 * when there are none, and builds the look-up site from two settings.
 */
#include "links/copied_links_out.h"

#include "foundation/console.h"
#include "foundation/prompter.h"
#include "settings/settings.h"

namespace torvane {

void PublishCopiedLinks(const CopiedLinks& copied, Console& console, Desktop& desktop) {
    for (const QString& line : copied.consoleLines) console.addLine(line);
    if (!copied.clipboard.isEmpty()) desktop.setClipboardText(copied.clipboard);
}

LookupSite LookupSiteOf(const Settings& settings) {
    return {settings.get(S::lookupname), settings.get(S::lookupaddress)};
}

}  // namespace torvane
