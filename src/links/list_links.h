#pragma once
// The link items over a list's selection: each list says how a row finds its file, the
// walk over the selected rows and the choice of the row to look up are the same for all.

#include "links/link_export.h"

#include <functional>
#include <optional>

namespace torvane {

class ReportList;

// A row's file for the link items; std::nullopt when the list's table has no entry for it.
using RowFile = std::function<std::optional<FileLinkFields>(int row)>;

// A row's ID: its caption read as a decimal number; std::nullopt when it is not one.
std::optional<qint32> RowId(const ReportList& list, int row);

// "Copy link to clipboard": the selected rows, first to last; rows without a file are skipped.
CopiedLinks CopySelectedLinks(const ReportList& list, CopyForm form, const RowFile& fileOf);

// "Lookup file at": the address for the first selected row's file; none when nothing is
// selected or the row has no file. The menus offer the item for exactly one selected row.
std::optional<QString> SelectedLookupAddress(const ReportList& list, const LookupSite& site, const RowFile& fileOf);

}  // namespace torvane
