#pragma once

#include "models/MatchItem.h"
#include "platform/Page.h"

#include <QCoroTask>
#include <QList>
#include <QVariantList>

namespace qorvex {

// Today's football matches as the maker's matches endpoint reports them: a summary with the live and
// upcoming counts and one card per match, in the reply's order. Texts are fixed English texts.
class MatchesPage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY stateChanged)
    Q_PROPERTY(int liveCount READ liveCount NOTIFY stateChanged)
    Q_PROPERTY(int upcomingCount READ upcomingCount NOTIFY stateChanged)
    // "loading", "error", "empty" or "list"
    Q_PROPERTY(QString bodyState READ bodyState NOTIFY stateChanged)

public:
    explicit MatchesPage(QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("MatchesPage"); }
    QUrl viewSource() const override;

    bool loading() const { return isLoading; }
    QString errorText() const { return error; }
    const QList<MatchItem> &matches() const { return list; }
    int liveCount() const;
    int upcomingCount() const;
    QString bodyState() const;
    // One display map per match: teams, logos (only http/https addresses), time, tournament text, score
    // text (also in its home, join and away pieces), status chip, subtitle, channel and the live flag.
    QVariantList cards() const;

    static QVariantMap cardFor(const MatchItem &match);
    // "2 - 1" when both scores are present, "- -" otherwise.
    static QString scoreText(const MatchItem &match);
    // The address when a view may load it (isLoadablePicture: http/https, or the application's own
    // pictures), else the empty text (nothing is loaded).
    Q_INVOKABLE static QString safeImageUrl(const QString &address);

    Q_INVOKABLE void goBack();

    QCoro::Task<void> _loadMatches();

Q_SIGNALS:
    void stateChanged();

protected:
    void onAttached() override;

private:
    bool isLoading = true;
    QString error;
    QList<MatchItem> list;
};

} // namespace qorvex
