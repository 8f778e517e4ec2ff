#pragma once
// The items "Copy link to clipboard" and "Lookup file at" put in the popups of the file
// lists. A list gives its item names and how it builds the links of its selection; where
// the links go (console and clipboard, or the browser) is the same for every list.

#include "links/link_export.h"

#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace torvane {

class Program;

struct CopyLinkItems {
    const char* anchorName;  // "<a href=\"ed2k://.....\">...</a>"
    const char* plainName;   // "ed2k://......"
    CopyForm plainForm = CopyForm::Plain;
};

// Adds the anchor item, then the plain item, to `copy`. Each echoes its links on the
// console, one line each, and replaces the clipboard with them unless none was found.
void AddCopyLinkItems(QMenu& copy, Program& program, const CopyLinkItems& items,
                      std::function<CopiedLinks(CopyForm)> linksOfSelection);

// Adds "Lookup file at <site>", the site as the settings name it now; triggered, it opens
// the address `addressOf` gives for the site of that moment, if any.
QAction* AddLookupItem(QMenu& menu, Program& program,
                       std::function<std::optional<QString>(const LookupSite&)> addressOf);
// The caption for the site the settings name now, for menus kept between openings.
QString LookupItemCaption(const Program& program);

}  // namespace torvane
