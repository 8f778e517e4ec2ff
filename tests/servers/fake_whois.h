#pragma once
// A whois server on an ephemeral loopback port, answering canned replies per query
// line. It runs on the test's main thread; the look-up thread talks to it over TCP.

#include "servers/whois_query.h"

#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace torvane::test {

class FakeWhois : public QObject {
public:
    enum class Manner {
        Answer,  // send the canned text, then close
        Silent,  // keep the connection open and say nothing
    };

    // `name` prefixes each query in `log`, so one log shows the order across registries.
    FakeWhois(QString name, QStringList& log) : name_(std::move(name)), log_(log) {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    WhoisEndpoint endpoint() const { return {QStringLiteral("127.0.0.1"), server_.serverPort()}; }

    void answer(const QByteArray& query, const QByteArray& reply) { replies_[query] = {Manner::Answer, reply}; }
    void silentTo(const QByteArray& query) { replies_[query] = {Manner::Silent, {}}; }

private:
    struct Canned {
        Manner manner = Manner::Answer;
        QByteArray text;
    };

    void serve(QTcpSocket* socket) {
        QByteArray& pending = received_[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n");
        if (end < 0) return;
        const QByteArray query = pending.left(end);
        log_ << name_ + QLatin1Char(' ') + QString::fromLatin1(query);
        const Canned canned = replies_.value(query);
        if (canned.manner == Manner::Silent) return;
        socket->write(canned.text);
        socket->disconnectFromHost();
    }

    QString name_;
    QStringList& log_;
    QTcpServer server_;
    QHash<QByteArray, Canned> replies_;
    QHash<QTcpSocket*, QByteArray> received_;
};

}  // namespace torvane::test
