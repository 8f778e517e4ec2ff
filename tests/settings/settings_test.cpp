/*
 * Checks the table of settings and the Settings object that holds their values. Each S:: key
 * carries the type of its value, which the static_asserts check at compile time, while code that
 * knows only a SettingId uses the untyped value and setValue. Changes go out through the changed
 * and enabledChanged signals, and resetToInitial takes values and enabled states back to the
 * start.
 */
#include "settings/settings.h"

#include <QSet>
#include <gtest/gtest.h>

#include <type_traits>

using namespace torvane;

// A key's type is its value's type: reading S::usepw gives a bool, S::host a QString.
static_assert(std::is_same_v<decltype(std::declval<Settings>().get(S::usepw)), bool>);
static_assert(std::is_same_v<decltype(std::declval<Settings>().get(S::host)), QString>);
static_assert(std::is_same_v<decltype(std::declval<Settings>().get(S::alldlcounter)), qint64>);
static_assert(std::is_same_v<decltype(std::declval<Settings>().get(S::stats_bg)), QColor>);

TEST(Settings, EveryDeclarationSitsAtItsOwnIdAndHasAUniqueNameAndPlace) {
    const auto& defs = Settings::definitions();
    ASSERT_EQ(int(defs.size()), SettingCount);
    QSet<QString> names;
    QSet<QString> places;
    for (int i = 0; i < int(defs.size()); ++i) {
        const SettingDef& d = defs[size_t(i)];
        SCOPED_TRACE(d.name.toStdString());
        // The id doubles as the index into the table, so an entry in the wrong place would
        // describe another setting.
        EXPECT_EQ(int(d.id), i);
        EXPECT_FALSE(names.contains(d.name));
        names << d.name;
        // A setting has both a section and a key, or neither when it is not stored.
        EXPECT_EQ(d.section.isEmpty(), d.key.isEmpty());
        if (!d.section.isEmpty()) {
            // Keys in config.ini match in any letter case, so two that differ only in case would
            // share one line. Lower case makes such a clash show up here.
            const QString place = d.section + '/' + d.key.toLower();
            EXPECT_FALSE(places.contains(place));
            places << place;
        }
        EXPECT_EQ(Settings::find(d.name), std::optional<SettingId>(d.id));
    }
}

TEST(Settings, NamesFromOutsideAreLookedUpAndUnknownOnesAreNotFound) {
    EXPECT_EQ(Settings::find(u"usepw"), std::optional<SettingId>(S::usepw.id));
    EXPECT_EQ(Settings::find(u"overnet_keywords"), std::optional<SettingId>(S::overnet_keywords.id));
    // Setting names must match exactly, case included. The last two are keys in config.ini, not
    // names of settings.
    for (const char16_t* name : {u"usepx", u"UsePw", u"", u"consoleopen", u"dllist.widths"})
        EXPECT_EQ(Settings::find(name), std::nullopt) << QString::fromUtf16(name).toStdString();
}

TEST(Settings, SetEmitsChangedOnlyForADifferentValue) {
    Settings s;
    QList<SettingId> changed;
    QObject::connect(&s, &Settings::changed, [&](SettingId id) { changed << id; });
    s.set(S::host, QStringLiteral("core.example"));
    s.set(S::host, QStringLiteral("core.example"));
    s.set(S::maxcon, 12);
    s.touch(S::maxcon);  // runs the handlers whatever the value
    // The repeated host gives no second signal, while touch adds one for maxcon although its value
    // stays 12.
    EXPECT_EQ(changed, (QList<SettingId>{S::host, S::maxcon, S::maxcon}));
    EXPECT_EQ(s.get(S::host), "core.example");
    EXPECT_EQ(s.get(S::maxcon), 12);
}

TEST(Settings, GenericValuesAreStoredInTheSettingsOwnKind) {
    Settings s;
    // The value is converted on the way in: 0 becomes false, the int 5 a 64-bit number and the
    // text 640 a number. The stored kind therefore does not depend on the caller.
    s.setValue(S::usepw, 0);
    EXPECT_EQ(s.value(S::usepw).typeId(), QMetaType::Bool);
    EXPECT_FALSE(s.get(S::usepw));
    s.setValue(S::alldlcounter, 5);
    EXPECT_EQ(s.value(S::alldlcounter).typeId(), QMetaType::LongLong);
    EXPECT_EQ(s.get(S::alldlcounter), 5);
    s.setValue(S::mainwidth, QStringLiteral("640"));
    EXPECT_EQ(s.get(S::mainwidth), 640);
}

TEST(Settings, EnabledStatesStartAsDeclaredAndResetWithTheValues) {
    Settings s;
    EXPECT_FALSE(s.isEnabled(S::edonkey));
    EXPECT_TRUE(s.isEnabled(S::eovernet));
    EXPECT_TRUE(s.isEnabled(S::usepw));
    QList<SettingId> changed;
    QObject::connect(&s, &Settings::enabledChanged, [&](SettingId id) { changed << id; });
    s.setEnabled(S::edonkey, true);
    // Setting the same state again sends no signal, which is why one entry is expected.
    s.setEnabled(S::edonkey, true);
    EXPECT_EQ(changed, QList<SettingId>{S::edonkey});
    s.set(S::port, QStringLiteral("4100"));
    s.resetToInitial();
    EXPECT_FALSE(s.isEnabled(S::edonkey));
    EXPECT_EQ(s.get(S::port), "4000");
}
