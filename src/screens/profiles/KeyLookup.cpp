/*
 * Asks the gateway about a hidden key within a time limit and reads a host out of its JSON reply.
 * The lookup and the wait for it are two coroutines joined by a small box that the waiting side
 * owns, so either may end first. The remaining functions are plain steps on the reply: test its
 * status, pick a host from its data, and pass that host to ApiService.
 */
#include "screens/profiles/KeyLookup.h"

#include "platform/ConsoleLog.h"
#include "services/ApiService.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace qorvex::KeyLookup {

namespace {

// Carries one lookup's reply to whoever still waits for it.
class ReplyBox : public QObject
{
    Q_OBJECT
public:
    QJsonObject reply;
Q_SIGNALS:
    void arrived();
};

// Runs the lookup to its end; the box may be gone by then (the waiter gave up).
QCoro::Task<void> runLookup(QString key, QPointer<ReplyBox> box)
{
    const QJsonObject reply = co_await ApiService::verifyHiddenM3uKey(key);
    // Null once verify has returned and destroyed the box; a late reply is then dropped. The reply
    // is stored before the signal, because the waiter reads it on being resumed.
    if (box) {
        box->reply = reply;
        Q_EMIT box->arrived();
    }
}

std::optional<QString> textOf(const QJsonObject &data, const QString &key)
{
    const QJsonValue v = data.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // Numbers get up to 17 significant digits, so 42 reads as "42". A blank string trims to an
    // empty text, not to nothing, so callers test for both.
    QString text;
    if (v.isString())
        text = v.toString();
    else if (v.isDouble())
        text = QString::number(v.toDouble(), 'g', 17);
    else if (v.isBool())
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        text = QString::fromUtf8(
            (v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(v.toArray())).toJson(QJsonDocument::Compact));
    return text.trimmed();
}

} // namespace

QCoro::Task<std::optional<QJsonObject>> verify(QString key, std::chrono::milliseconds bound)
{
    auto box = std::make_unique<ReplyBox>();
    QPointer<ReplyBox> guard(box.get());
    auto lookup = runLookup(key, guard);
    // The lookup may have answered at once (before we wait).
    if (!box->reply.isEmpty())
        co_return box->reply;
    auto waiting = qCoro(box.get(), &ReplyBox::arrived, bound);
    const auto arrived = co_await std::move(waiting);
    // No value means the bound ran out. Returning destroys the box, which is how the unfinished
    // lookup learns that nobody waits.
    if (!arrived.has_value()) {
        logLine(lcProfiles(), QStringLiteral("❌ Hidden key lookup gave no answer within %1 ms").arg(bound.count()));
        co_return std::nullopt;
    }
    co_return box->reply;
}

bool isSuccess(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("status")).toString() == QLatin1String("success");
}

std::optional<QString> gatewayHostOf(const QJsonObject &reply)
{
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        return std::nullopt;
    // Missing data merely means no host, but data of another type throws, so callers have to
    // expect MalformedReply.
    if (!data.isObject())
        throw MalformedReply("the reply's data is not an object");
    const QJsonObject d = data.toObject();
    const std::optional<QString> host = textOf(d, QStringLiteral("gateway_host"));
    if (host && !host->isEmpty())
        return host;
    const std::optional<QString> server = textOf(d, QStringLiteral("xtream_server_id"));
    // An xtream_server_id of 12 becomes "12", holds no dot and gives nothing: a bare id is not
    // taken for a host.
    if (server && !server->isEmpty()
        && (server->contains(QLatin1Char('.')) || *server == QLatin1String("localhost")))
        return server;
    return std::nullopt;
}

void applyGatewayHost(const std::optional<QString> &host)
{
    if (host && !host->isEmpty()) {
        ApiService::setGatewayHost(*host);
        return;
    }
    logLine(lcProfiles(), QStringLiteral("⚠️ Hidden key verify returned no gateway_host or valid host in xtream_server_id; "
                           "preserving default gateway host."));
}

} // namespace qorvex::KeyLookup

#include "KeyLookup.moc"
