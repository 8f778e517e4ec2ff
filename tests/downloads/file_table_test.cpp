#include "downloads/file_info.h"

#include <gtest/gtest.h>

using namespace torvane;

namespace {

std::unique_ptr<file_info> file(qint32 num, QList<qint32> sources = {}) {
    auto f = std::make_unique<file_info>();
    f->num = num;
    f->sources = std::move(sources);
    return f;
}

QList<qint32> numbers(const QList<file_info*>& files) {
    QList<qint32> out;
    for (const file_info* f : files) out.append(f->num);
    return out;
}

}  // namespace

// The client index answers "is it a source of that file" on its own, so it must follow
// every way a source list changes: added, taken off, a file replaced, removed, renumbered.
TEST(FileTable, SourceIndexFollowsEveryChangeOfTheSourceLists) {
    FileTable t;
    file_info& a = t.append(file(1));
    file_info& b = t.append(file(2));
    EXPECT_TRUE(t.addSource(a, 10, '3'));
    EXPECT_FALSE(t.addSource(a, 10, '3'));  // listed once, counted once
    EXPECT_TRUE(t.addSource(b, 10, '6'));
    EXPECT_TRUE(t.addSource(b, 11, '0'));
    EXPECT_EQ(a.sources, (QList<qint32>{10}));
    EXPECT_EQ(a.source_count, 1);
    EXPECT_EQ(a.connected_count, 1);
    EXPECT_EQ(b.source_count, 1);  // "Unknown" (6) is listed but not counted
    EXPECT_EQ(numbers(t.filesWithSource(10)), (QList<qint32>{1, 2}));

    // A record that keeps the old list changes nothing; one with another list moves the index.
    auto same = file(2);
    same->sources = t.find(2)->sources;
    t.replace(std::move(same));
    EXPECT_TRUE(t.hasSource(*t.find(2), 11));
    t.replace(file(2, {12}));
    EXPECT_FALSE(t.hasSource(*t.find(2), 10));
    EXPECT_FALSE(t.hasSource(*t.find(2), 11));
    EXPECT_TRUE(t.hasSource(*t.find(2), 12));
    EXPECT_EQ(numbers(t.filesWithSource(10)), (QList<qint32>{1}));

    // A source gone is off every file; a file gone takes its sources with it, so a new
    // file under the same number starts with none.
    EXPECT_EQ(numbers(t.sourceRemoved(10, '3')), (QList<qint32>{1}));
    EXPECT_TRUE(t.find(1)->sources.isEmpty());
    EXPECT_EQ(t.find(1)->connected_count, 0);
    EXPECT_FALSE(t.hasSource(*t.find(1), 10));
    t.remove(2);
    file_info& again = t.append(file(2));
    EXPECT_FALSE(t.hasSource(again, 12));
    EXPECT_TRUE(t.filesWithSource(12).isEmpty());
    EXPECT_TRUE(t.addSource(again, 12, '0'));
    EXPECT_EQ(numbers(t.filesWithSource(12)), (QList<qint32>{2}));

    t.clear();
    EXPECT_TRUE(t.filesWithSource(12).isEmpty());
}

// A file whose last source went keeps an emptied list; a record with no list of its own (a
// finished download) or with an equal list of its own takes its place cleanly.
TEST(FileTable, ARecordReplacesAFileWhoseSourcesWentOrMatchItsOwn) {
    FileTable t;
    EXPECT_TRUE(t.addSource(t.append(file(1)), 10, '0'));
    t.sourceRemoved(10, '0');
    ASSERT_TRUE(t.find(1)->sources.isEmpty());
    t.replace(file(1));
    EXPECT_TRUE(t.find(1)->sources.isEmpty());
    EXPECT_TRUE(t.filesWithSource(10).isEmpty());
    EXPECT_TRUE(t.addSource(*t.find(1), 10, '0'));
    EXPECT_EQ(numbers(t.filesWithSource(10)), (QList<qint32>{1}));

    t.replace(file(1, {10}));  // the same numbers, not the same list
    EXPECT_TRUE(t.hasSource(*t.find(1), 10));
    EXPECT_EQ(numbers(t.filesWithSource(10)), (QList<qint32>{1}));
    t.replace(file(1, {11}));
    EXPECT_TRUE(t.filesWithSource(10).isEmpty());
    EXPECT_EQ(numbers(t.filesWithSource(11)), (QList<qint32>{1}));
}
