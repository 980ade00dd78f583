#pragma once

#include "platform/Page.h"
#include "screens/movies/MovieDetails.h"

#include <QtQml/qqmlregistration.h>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace qorvex {

// What the films browser gives the details page of one film.
struct InfosmoviesArguments
{
    QJsonObject movieData; // the fetched information, or a copy of the demo entry
    QString videoUrl;      // the playable address (rewritten already for gateway profiles; may be empty)
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> profileId;
    bool isDemo = false;
    bool isGateway = false; // the account's user name is an access key (kept out of stored keys)
    std::optional<QString> streamId;
    // Makes the player page (address, title); the default is the real player page.
    std::function<Page *(const QString &, const QString &)> makePlayerPage;
};

// The details page of one film: backdrop, title, the year / genre / rating line, "Play Now" and the plot.
// Every shown value is read from the arguments (MovieDetails). Playing (a click or tap, or the keys on the
// focused "Play Now") records the film in the account's recently watched films, then opens the player
// page over this one.
class Infosmovies : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QString backdrop READ backdrop CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString year READ year CONSTANT)
    Q_PROPERTY(QString genre READ genre CONSTANT)
    Q_PROPERTY(QString rating READ rating CONSTANT)
    Q_PROPERTY(QString plot READ plot CONSTANT)
    Q_PROPERTY(QString playText READ playText CONSTANT)

public:
    explicit Infosmovies(InfosmoviesArguments arguments, QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("Infosmovies"); }
    QUrl viewSource() const override;
    // The window's back action closes the page through the navigation service and is refused.
    bool allowsWindowBack() const override { return false; }
    void onBackRefused() override { goBackOnWillPop(); }

    const InfosmoviesArguments &arguments() const { return args; }
    const MovieDetails &details() const { return shown; }
    QString backdrop() const;
    QString title() const { return shown.title; }
    QString year() const { return shown.year; }
    QString genre() const { return shown.genre; }
    QString rating() const { return shown.rating; }
    QString plot() const { return shown.plot; }
    QString playText() const;

    // What a key-down on the focused "Play Now" does: Enter, Return, the keypad Enter, Select and Space
    // play the film; a held key's repeats are taken and do nothing; every other key goes on.
    struct PlayKey
    {
        bool consumed = false;
        bool plays = false;
        bool operator==(const PlayKey &) const = default;
    };
    static PlayKey playButtonKey(int qtKey, bool isRepeat);
    // A key-down event of "Play Now", forwarded by the view; true when the key is taken.
    Q_INVOKABLE bool playButtonKeyPressed(int qtKey, bool isRepeat);

    // "Play Now": records the film, then pushes the player page with the shown title.
    Q_INVOKABLE void _playMovie();
    // The back button.
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goBackOnWillPop();

    // Writes the film first into the account's recently watched films (failures go to the console).
    void _saveRecentlyWatchedMovie();

private:
    InfosmoviesArguments args;
    MovieDetails shown;
};

} // namespace qorvex
