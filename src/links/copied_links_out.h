#pragma once
// Where the links of a "Copy link to clipboard" go, and the look-up site the settings name.

#include "links/link_export.h"

namespace torvane {

class Console;
class Desktop;
class Settings;

// One console line per link, first to last, then the clipboard replaced by them all;
// a copy that found no file leaves the clipboard as it was.
void PublishCopiedLinks(const CopiedLinks& copied, Console& console, Desktop& desktop);

// The file-search site of "Lookup file at" as the settings hold it.
LookupSite LookupSiteOf(const Settings& settings);

}  // namespace torvane
