// Link texts for the copy items and the web lookup address.

#include "links/link_export.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {
// The same 32 digits in mixed case and in lower case. Link texts come out with the lower case form
// and the web lookup address with upper case digits, so passing Hash in shows the conversion in
// both directions.
const QByteArray Hash = "0123456789ABCDEF0123456789abcdef";
const QByteArray Lower = "0123456789abcdef0123456789abcdef";
}  // namespace

TEST(LinkExport, LinkForms) {
    struct Case {
        FileLinkFields file;
        CopyForm form;
        QByteArray text;
    };
    // The sizes 2147483648 and 4294967295 are 2^31 and 2^32-1. A signed 32-bit conversion on the
    // way to the text would turn them negative, so these rows keep the size unsigned. The last row
    // shows that empty fields still keep their bars.
    const Case cases[] = {
        {{"a.avi", 100, Hash}, CopyForm::Plain, "ed2k://|file|a.avi|100|" + Lower + "|"},
        {{"a.avi", 100, Hash}, CopyForm::PlainWithSlash, "ed2k://|file|a.avi|100|" + Lower + "|/"},
        {{"a.avi", 100, Hash}, CopyForm::Anchor, "<a href=\"ed2k://|file|a.avi|100|" + Lower + "|/\">a.avi</a>"},
        {{"a|b.avi", 1, Hash}, CopyForm::Plain, "ed2k://|file|a|b.avi|1|" + Lower + "|"},
        {{"x <&\"> y.avi", 1, Hash}, CopyForm::Anchor,
         "<a href=\"ed2k://|file|x <&\"> y.avi|1|" + Lower + "|/\">x <&\"> y.avi</a>"},
        {{"big", 2147483648u, Hash}, CopyForm::Plain, "ed2k://|file|big|2147483648|" + Lower + "|"},
        {{"max", 4294967295u, Hash}, CopyForm::Plain, "ed2k://|file|max|4294967295|" + Lower + "|"},
        {{"", 0, ""}, CopyForm::Plain, "ed2k://|file||0||"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileLinkText(c.file, c.form), c.text) << c.text.constData();
}

TEST(LinkExport, CopyJoinsFoundFilesAndSkipsTheRest) {
    const FileLinkFields a{"a.avi", 1, Hash};
    const FileLinkFields b{"\xc3\xa9t\xc3\xa9.avi", 2, Hash};  // UTF-8 bytes shown as text
    struct Case {
        const char* name;
        // A row without a value is a selected entry for which no file was found. It adds neither a
        // line nor an empty place between two line breaks.
        QList<std::optional<FileLinkFields>> rows;
        QStringList lines;
    };
    const QString la = "ed2k://|file|a.avi|1|" + Lower + "|";
    const QString lb = QString::fromUtf8("ed2k://|file|\xc3\xa9t\xc3\xa9.avi|2|") + Lower + "|";
    const Case cases[] = {
        {"two", {a, b}, {la, lb}},
        {"one missing between", {a, std::nullopt, b}, {la, lb}},
        {"none found", {std::nullopt, std::nullopt}, {}},
        {"nothing selected", {}, {}},
    };
    for (const Case& c : cases) {
        const CopiedLinks copied = CopyLinks(c.rows, CopyForm::Plain);
        EXPECT_EQ(copied.consoleLines, c.lines) << c.name;
        // The clipboard holds the console lines joined by CR LF, so a selection with nothing found
        // gives an empty text.
        EXPECT_EQ(copied.clipboard, c.lines.join("\r\n")) << c.name;
    }
    EXPECT_EQ(CopyLinks({a, b}, CopyForm::Plain).clipboard, la + "\r\n" + lb);  // no break after the last
}

TEST(LinkExport, WebLookupAddress) {
    struct Case {
        LookupSite site;
        quint64 size;
        QByteArray md4;
        QString address;
    };
    // The part after the hash is the same for each site. In front of it, p holds ed2k, the size
    // and the hash, separated by %3A, the encoded colon. The second row's base address ends in a
    // slash and must still give a single slash before "search".
    const QString query = "&ma=1&d=1&a=0&l=10&t=7&x=&sl=1&su=&kw=0&v=1";
    const Case cases[] = {
        {{"Example", "http://files.example"}, 100, Hash,
         "http://files.example/search?p=ed2k%3A100%3A0123456789ABCDEF0123456789ABCDEF" + query},
        {{"Example", "http://files.example/"}, 4294967295u, Lower,
         "http://files.example/search?p=ed2k%3A4294967295%3A0123456789ABCDEF0123456789ABCDEF" + query},
        {DefaultLookupSite(), 7, Hash,
         "https://search.yahoo.com/search?p=ed2k%3A7%3A0123456789ABCDEF0123456789ABCDEF" + query},
    };
    for (const Case& c : cases) EXPECT_EQ(WebLookupAddress(c.site, c.size, c.md4), c.address);
    EXPECT_EQ(LookupMenuCaption({"Example", "http://files.example"}), "Lookup file at Example");
}
