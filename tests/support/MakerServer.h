#pragma once

#include "support/FixtureServer.h"

#include <QJsonValue>
#include <QMap>
#include <QMutex>
#include <QStringList>

#include <memory>

namespace qorvex::test {

// The maker's server and stream gateway, played on a FixtureServer:
//   POST /qorvex/api.php            dispatched on the body's `action`
//   GET  /qorvex/get_matches.php    GET /qorvex/version_check.php    POST /qorvex/register_install.php
//   GET  /stream/<base64url>        decodes and records the source address
//   GET  /player_api.php?action=... an Xtream-codes panel's category lists (for the quick counts)
// Every reply can be replaced at any time (thread-safe); the defaults are realistic success answers.
class MakerServer
{
public:
    explicit MakerServer(FixtureServer &server);

    QString apiUrl() const;       // http://127.0.0.1:PORT/qorvex/api.php
    QString gatewayHost() const;  // http://127.0.0.1:PORT

    // Replies of api.php by action.
    void setApiReply(const QString &action, const FixtureResponse &reply);
    void setMatchesReply(const FixtureResponse &reply);
    void setVersionReply(const FixtureResponse &reply);
    void setRegisterReply(const FixtureResponse &reply);
    // Reply of player_api.php for one action (get_live_categories, ...).
    void setPanelReply(const QString &action, const FixtureResponse &reply);

    // The source addresses decoded from /stream/ requests, in order.
    QStringList streamedSources() const;

    // Builders of api.php answers.
    static FixtureResponse success(const QJsonValue &data, const QString &key = QStringLiteral("data"));
    static FixtureResponse failure(const QString &message);
    // A JSON list of n category rows, as a panel sends them.
    static FixtureResponse categoryList(int n);

    static QByteArray defaultMatches();

private:
    FixtureResponse reply(const QString &table, const QString &key) const;

    struct State
    {
        mutable QMutex mutex;
        QMap<QString, FixtureResponse> replies; // "api:<action>", "matches", "version", "register", "panel:<action>"
        QStringList sources;
    };
    FixtureServer &server;
    std::shared_ptr<State> state;
};

} // namespace qorvex::test
