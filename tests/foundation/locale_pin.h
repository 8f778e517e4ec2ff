#pragma once
// Pins the default locale for one test and puts the previous one back afterwards.

#include <QLocale>
#include <QString>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace torvane::test {

class LocalePin {
public:
    explicit LocalePin(const QLocale& locale) : m_before(QLocale()) { QLocale::setDefault(locale); }
    ~LocalePin() { QLocale::setDefault(m_before); }
    LocalePin(const LocalePin&) = delete;
    LocalePin& operator=(const LocalePin&) = delete;

private:
    QLocale m_before;
};

inline QLocale dotLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }
inline QLocale commaLocale() { return QLocale(QLocale::German, QLocale::Germany); }

}  // namespace torvane::test
