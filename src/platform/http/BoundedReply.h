#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QNetworkReply;

namespace quorvane {

// Reads one HTTP reply under bounds that the server cannot stretch.
//
// Qt's network thread reads the socket ahead of the reply's owner, with no
// limit unless the reply has a read buffer size: a server that never ends
// its body fills memory however soon the owner looks at the size. With a
// small read buffer the network thread waits until the owner has taken what
// it holds, so the cap below is checked before more is read.
//
// The body is kept up to a cap; a larger Content-Length ends the exchange
// as soon as the headers arrive, a body that grows past the cap as soon as
// it does. The whole exchange has a deadline: a transfer time-out only
// measures silence, and a server sending a byte a second is never silent.
class BoundedReply : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        answered, // the server answered; `status` is its HTTP status
        tooLarge, // the body is, or says it is, larger than the cap
        timedOut, // the deadline passed first
        failed,   // no HTTP answer: refused, reset, no route; `error` says which
    };
    struct Result {
        Outcome outcome = Outcome::failed;
        int status = 0; // 0 when no status line arrived
        QByteArray body;
        QString error;
    };
    struct Limits {
        qint64 maxBodyBytes = 0;
        int deadlineMs = 0;
    };

    // What Qt's network thread may hold for us at a time.
    static constexpr qint64 readBufferBytes = 64 * 1024;

    // Takes charge of `reply`: it is aborted and deleted once the result is
    // known, or when cancelled. `done` runs once, on the reply's thread,
    // unless cancel() came first. The returned object lives as long as the
    // reply does.
    static BoundedReply* read(QNetworkReply* reply, const Limits& limits, std::function<void(const Result&)> done);

    // Ends the exchange without an answer.
    void cancel();

private:
    BoundedReply(QNetworkReply* reply, const Limits& limits, std::function<void(const Result&)> done);

    void limitReadBuffer();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    void settle(Outcome outcome, QString error = {});
    void release();
    int status() const;

    QNetworkReply* m_reply;
    Limits m_limits;
    std::function<void(const Result&)> m_done;
    QByteArray m_body;
    QTimer m_deadline;
    bool m_settled = false;
};

} // namespace quorvane
