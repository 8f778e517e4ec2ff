#pragma once
// A whois server for the demo core: every question about an address is answered with a
// country line, the same country for the same address, so the server list shows flags
// without the network. One question per connection, as whois clients ask.

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

namespace fakecore {

class CountryWhois : public QObject {
    Q_OBJECT
public:
    explicit CountryWhois(QObject* parent = nullptr);
    bool listen(quint16 port = 0);  // 127.0.0.1
    quint16 port() const { return m_server.serverPort(); }
    int answerCount() const { return m_answered; }

    // The two-letter country said for `query` (an address, as the program asks).
    static QByteArray countryOf(const QByteArray& query);

signals:
    void answered(const QByteArray& query, const QByteArray& country);

private:
    QTcpServer m_server;
    int m_answered = 0;
};

}  // namespace fakecore
