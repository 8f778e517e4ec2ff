/*
 * Composes link texts and web look-up addresses from a file's name, size and hash. CopyLinks
 * builds each link as raw bytes with FileLinkText and only then decodes it for display, so a name
 * that isn't valid UTF-8 turns its whole link to Latin-1; the fixed parts around the name are
 * ASCII and read the same either way.
 */
#include "links/link_export.h"

#include "foundation/text/raw_text.h"

namespace torvane {

QByteArray FileLinkText(const FileLinkFields& file, CopyForm form) {
    const QByteArray link = "ed2k://|file|" + file.name + "|" + QByteArray::number(file.size) + "|" +
                            file.md4.toLower() + "|";
    switch (form) {
    case CopyForm::Plain:
        return link;
    case CopyForm::PlainWithSlash:
        return link + "/";
    case CopyForm::Anchor:
        return "<a href=\"" + link + "/\">" + file.name + "</a>";
    }
    return link;
}

CopiedLinks CopyLinks(const QList<std::optional<FileLinkFields>>& selectedRows, CopyForm form) {
    CopiedLinks copied;
    for (const auto& row : selectedRows) {
        if (!row) continue;
        const QString text = DisplayText(FileLinkText(*row, form));
        copied.consoleLines << text;
    }
    copied.clipboard = copied.consoleLines.join("\r\n");
    return copied;
}

LookupSite DefaultLookupSite() {
    // Its search reads the query from p, so the address below searches the web for the
    // file's "ed2k:size:hash"; the other keys are ignored there.
    return {QStringLiteral("Yahoo Search"), QStringLiteral("https://search.yahoo.com")};
}

QString LookupMenuCaption(const LookupSite& site) { return "Lookup file at " + site.name; }

QString WebLookupAddress(const LookupSite& site, quint64 size, QByteArrayView md4) {
    // Trailing slashes come off this copy so that an address set with one doesn't give "//search".
    QString address = site.address;
    while (address.endsWith(u'/')) address.chop(1);
    // %3A is an escaped colon: size 700 and a hash starting ab give ed2k%3A700%3AAB and so on.
    return address + "/search?p=ed2k%3A" + QString::number(size) + "%3A" + QString::fromLatin1(md4).toUpper() +
           "&ma=1&d=1&a=0&l=10&t=7&x=&sl=1&su=&kw=0&v=1";
}

}  // namespace torvane
