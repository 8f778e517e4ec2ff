/*
 * Answers one whois question per local connection with a country derived from a hash of the
 * question, then counts it, signals it and closes the connection.
 */
#include "fakecore/country_whois.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <iterator>

namespace fakecore {

CountryWhois::CountryWhois(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The question may arrive in pieces; until a whole line is there, the bytes stay
                // in the socket and the handler waits for the next signal.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > 1024) socket->abort();  // no question is that long
                    return;
                }
                const QByteArray query = socket->readLine(1024).trimmed();
                const QByteArray country = countryOf(query);
                socket->write("% demo whois\n\ninetnum:        " + query + "\ncountry:        " + country + "\n");
                ++m_answered;
                emit answered(query, country);
                // Qt sends what is still buffered before it closes, so the answer is not lost.
                socket->disconnectFromHost();
            });
        }
    });
}

bool CountryWhois::listen(quint16 port) { return m_server.listen(QHostAddress::LocalHost, port); }

QByteArray CountryWhois::countryOf(const QByteArray& query) {
    static const char* const countries[] = {"DE", "FR", "NL", "GB", "US", "SE", "ES", "IT", "PL", "CA", "CH", "AT"};
    const QByteArray hash = QCryptographicHash::hash(query, QCryptographicHash::Md5);
    // The cast keeps the index from going negative where char is signed.
    return countries[quint8(hash[0]) % std::size(countries)];
}

}  // namespace fakecore
