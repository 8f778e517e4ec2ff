#include "foundation/number_index.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace torvane;

namespace {

// Every number the index knows, and none it does not, checked against a plain map.
void expectSame(const NumberIndex& index, const std::map<qint64, int>& model, const std::vector<qint64>& probes) {
    ASSERT_EQ(index.count(), qsizetype(model.size()));
    for (qint64 num : probes) {
        const auto it = model.find(num);
        EXPECT_EQ(index.value(num), it == model.end() ? -1 : it->second) << "number " << num;
    }
}

}  // namespace

// Numbers from everywhere a core may send them: counted up from zero, negative, far
// beyond the entries, and far ones the array reaches later as the entries grow.
TEST(NumberIndex, FindsWhatWasFiledWhereverTheNumberLies) {
    NumberIndex index;
    std::map<qint64, int> model;
    std::vector<qint64> probes;
    std::mt19937 random(7);
    const qint64 farOnes[] = {-1, -70'000, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(),
                              NumberIndex::ArrayFloor, NumberIndex::ArrayFloor + 5, 300'000, 1'000'000};
    for (qint64 num : farOnes) {
        index.insert(num, int(num & 0xffff));
        model[num] = int(num & 0xffff);
        probes.push_back(num);
    }
    // Counting up to 400,000 takes the array past the far numbers below 1,000,000 / 4:
    // those must move from the hash into it.
    for (int step = 0; step < 400'000; ++step) {
        const qint64 num = step;
        const int op = int(random() % 10);
        if (op < 8) {
            index.insert(num, step);
            model[num] = step;
        } else if (op == 8 && step > 10) {
            const qint64 gone = num - 1 - qint64(random() % 10);
            index.remove(gone);
            model.erase(gone);
        }
        if (step % 997 == 0) probes.push_back(num);
    }
    for (qint64 num : {qint64(-2), qint64(399'999), qint64(400'000), qint64(5'000'000)}) probes.push_back(num);
    expectSame(index, model, probes);

    index.remove(300'000);
    model.erase(300'000);
    index.insert(std::numeric_limits<qint32>::max(), 9);
    model[std::numeric_limits<qint32>::max()] = 9;
    expectSame(index, model, probes);

    index.clear();
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(index.arraySize(), 0);
    EXPECT_EQ(index.value(5), -1);
    EXPECT_EQ(index.value(std::numeric_limits<qint32>::max()), -1);
}

// A core that numbers a few records far apart gets a hash, not an array of billions.
TEST(NumberIndex, FarNumbersDoNotGrowTheArray) {
    NumberIndex index;
    for (int i = 0; i < 1000; ++i) index.insert(qint64(i) * 1'000'000 + 70'000, i);
    EXPECT_LE(index.arraySize(), NumberIndex::ArrayFloor);
    EXPECT_EQ(index.count(), 1000);
    EXPECT_EQ(index.value(999'070'000), 999);

    // Numbers that climb by doubling never run ahead of the entries.
    NumberIndex climbing;
    for (qint64 num = 1; num < std::numeric_limits<qint32>::max(); num *= 2) climbing.insert(num, 1);
    EXPECT_LE(climbing.arraySize(), NumberIndex::ArrayFloor);
    EXPECT_EQ(climbing.value(qint64(1) << 30), 1);
}
