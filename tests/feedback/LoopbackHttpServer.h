/*
 * Accepts connections on a loopback port that the system picks, and answers them from the event
 * loop, so a test must keep that loop running while it waits. Each accepted socket gets a small
 * shared state that gathers bytes until header and body are complete. The request is then recorded
 * before the handler is asked, and the returned response decides how the socket is written and
 * closed. Destroying the server also destroys the sockets it accepted, which breaks off answers
 * still pending.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the feedback tests: it records every request (request
// line, headers, body) and answers with what the test's handler returns: a page with a status, a
// redirect, a stall (nothing at all), a body of many megabytes sent as the client reads, or a
// body that breaks off before the length it promised. One request per connection.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

struct LoopbackRequest {
    QByteArray requestLine;
    QMap<QByteArray, QByteArray> headers;  // lower-case names
    QByteArray body;
};

struct LoopbackResponse {
    // Page is the kind that uses status, body and headers. Huge reads hugeBytes alone, and
    // CutShort sends a fixed text.
    enum class Kind { Page, Stall, Huge, CutShort };
    Kind kind = Kind::Page;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    qint64 hugeBytes = 10 * 1024 * 1024;
    // Zero or less answers at once. The delay is looked at after Stall and before the other kinds,
    // so it holds back Huge and CutShort too.
    int delayMs = 0;  // a page answered this much later

    static LoopbackResponse Page(int status, const QByteArray& body) {
        LoopbackResponse r;
        r.status = status;
        r.body = body;
        return r;
    }
    // The body stays empty, so the client sees a Content-Length of 0 next to the Location header.
    static LoopbackResponse Redirect(const QByteArray& location) {
        LoopbackResponse r;
        r.status = 302;
        r.headers.append({QByteArrayLiteral("Location"), location});
        return r;
    }
    static LoopbackResponse Of(Kind kind) {
        LoopbackResponse r;
        r.kind = kind;
        return r;
    }
};

class LoopbackHttpServer : public QObject {
public:
    using Handler = std::function<LoopbackResponse(const LoopbackRequest&)>;

    // Port 0 asks the system for a free port, so Port() and Base() hold the real number only once
    // listen() has run.
    explicit LoopbackHttpServer(Handler handler) : m_handler(std::move(handler)) {
        m_server.listen(QHostAddress::LocalHost, 0);
        // One signal can stand for several waiting connections, so the loop drains them.
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) Serve(socket);
        });
    }
    quint16 Port() const { return m_server.serverPort(); }
    QByteArray Base() const { return "http://127.0.0.1:" + QByteArray::number(Port()); }
    const QList<LoopbackRequest>& Requests() const { return m_requests; }
    // Bytes of the huge bodies written so far.
    qint64 HugeBytesWritten() const { return m_hugeWritten; }

private:
    // Held by the callbacks of one socket through a shared pointer, so it lasts as long as the
    // last callback that captured it.
    struct Connection {
        QByteArray buffer;
        bool answered = false;
        qint64 hugeLeft = 0;
    };

    void Serve(QTcpSocket* socket) {
        auto connection = std::make_shared<Connection>();
        // The signal comes from inside the socket's own code, so deletion is left to the event
        // loop.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A request may arrive in any number of pieces. Each call appends to the buffer and starts
        // parsing again from its beginning, returning early while something is missing.
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, connection] {
            connection->buffer.append(socket->readAll());
            if (connection->answered) return;
            const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            LoopbackRequest request;
            // Splitting at the line feed leaves a carriage return on each line, which trimmed()
            // removes.
            const QList<QByteArray> lines = connection->buffer.left(end).split('\n');
            request.requestLine = lines.value(0).trimmed();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
            }
            // A missing or unreadable length counts as 0, so such a request is complete at the
            // blank line.
            const qint64 length = request.headers.value("content-length", "0").toLongLong();
            // The 4 is the size of the blank-line marker: with the marker at 100 and a length of
            // 20, the buffer must hold 124 bytes.
            if (connection->buffer.size() - (end + 4) < length) return;
            request.body = connection->buffer.mid(end + 4, length);
            connection->answered = true;
            m_requests.append(request);
            Answer(socket, connection, m_handler(request));
        });
    }

    void Answer(QTcpSocket* socket, const std::shared_ptr<Connection>& connection, const LoopbackResponse& response) {
        using Kind = LoopbackResponse::Kind;
        if (response.kind == Kind::Stall) return;
        if (response.delayMs > 0) {
            LoopbackResponse now = response;
            // Without this the second call would start the timer again instead of answering.
            now.delayMs = 0;
            // The client may hang up during the delay, and the socket then deletes itself. The
            // guarded pointer turns null in that case.
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(response.delayMs, this, [this, guarded, connection, now] {
                if (guarded) Answer(guarded, connection, now);
            });
            return;
        }
        if (response.kind == Kind::CutShort) {
            // A whole version page, in a body that promised more before the server closed.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n"
                          "!ver=0500\n!url=http://127.0.0.1/\n");
            socket->flush();
            // Closing waits for the queued bytes, so the client gets the 33 body bytes and then
            // the end of the stream, 967 short.
            socket->disconnectFromHost();
            return;
        }
        if (response.kind == Kind::Huge) {
            connection->hugeLeft = response.hugeBytes;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(response.hugeBytes) + "\r\n\r\n");
            // Tops up the socket in chunks of 64 KiB until 256 KiB are queued, about four chunks
            // from an empty queue. It runs now and again whenever bytes have gone out, and stops
            // once the client leaves.
            auto more = [this, socket, connection] {
                // Only a few chunks ahead of what the client has taken.
                while (connection->hugeLeft > 0 && socket->bytesToWrite() < 256 * 1024 &&
                       socket->state() == QAbstractSocket::ConnectedState) {
                    const qint64 n = std::min<qint64>(connection->hugeLeft, 64 * 1024);
                    socket->write(QByteArray(n, 'x'));
                    connection->hugeLeft -= n;
                    // Counts bytes handed to sockets, over all huge answers of this server, not
                    // bytes the client has read.
                    m_hugeWritten += n;
                }
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, this, more);
            more();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
        head += "Content-Type: text/plain; charset=utf-8\r\nConnection: close\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
        for (const auto& [name, value] : response.headers) head += name + ": " + value + "\r\n";
        socket->write(head + "\r\n" + response.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<LoopbackRequest> m_requests;
    qint64 m_hugeWritten = 0;
};
