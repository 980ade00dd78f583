#pragma once

#include "support/FixtureServer.h"

#include <QByteArrayList>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMutex>

#include <memory>

namespace qorvex::test {

// An Xtream-codes panel played on a FixtureServer, on a port of its own (FixtureServer::addPort), so that
// what it counts is only what was sent to it: a request that an earlier test's panel still has coming
// never lands here. GET <prefix>/player_api.php (also reached as
// <prefix>//player_api.php, the address a server URL ending in "/" gives), dispatched on `action` and
// its parameter. Its defaults have the type variety of real panels: category ids as texts and numbers,
// stream ids as numbers and texts, a channel whose `category_id` is null, `[]` for an unknown id. Wrong
// credentials get {"user_info":{"auth":0}} for every action, as panels answer. Each reply can be
// replaced or made to fail per action and parameter, at any time (thread-safe).
class XtreamPanel
{
public:
    enum class Fault {
        None,
        Status500,    // 500 with a short HTML body
        Object,       // 200 with a JSON object where a list belongs
        NotJson,      // 200 application/json whose body is not JSON
        Delay,        // the normal answer after delayMs
        Hang,         // no status line, ever
    };

    explicit XtreamPanel(FixtureServer &server, const QString &prefix = QString());

    // http://127.0.0.1:PORT (the panel's own port) followed by the prefix: the server URL of an account
    // on this panel.
    QString serverUrl() const;
    quint16 port() const { return m_port; }
    QString username() const { return QStringLiteral("user"); }
    QString password() const { return QStringLiteral("pass"); }
    // The credentials the panel accepts (default user / pass).
    void setAccount(const QString &username, const QString &password);

    // Data by action name (get_live_categories, get_live_streams, ...) and parameter ("" for none).
    void setList(const QString &action, const QString &parameter, const QJsonArray &rows);
    void setObject(const QString &action, const QString &parameter, const QJsonObject &object);
    // A reply exactly as given (wins over data and faults).
    void setReply(const QString &action, const QString &parameter, const FixtureResponse &reply);
    void setFault(const QString &action, const QString &parameter, Fault fault, int delayMs = 0);

    // The raw request targets ("/player_api.php?username=...") the panel received, in order.
    QByteArrayList targets() const;
    // How often the action was asked with that parameter value (decoded).
    int count(const QString &action, const QString &parameter = QString()) const;

    // The default live catalogue.
    static QJsonArray defaultLiveCategories();
    static QJsonArray defaultLiveStreams(const QString &categoryId);

private:
    struct State
    {
        mutable QMutex mutex;
        QString username = QStringLiteral("user");
        QString password = QStringLiteral("pass");
        QMap<QString, QByteArray> data;        // "action|param" -> JSON body
        QMap<QString, FixtureResponse> replies; // "action|param" -> reply
        QMap<QString, QPair<Fault, int>> faults;
        QByteArrayList targets;
        QMap<QString, int> counts;
    };
    static FixtureResponse answer(State &state, const FixtureRequest &request);

    FixtureServer &server;
    quint16 m_port = 0;
    QString prefix;
    std::shared_ptr<State> state;
};

} // namespace qorvex::test
