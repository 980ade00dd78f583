#pragma once

#include "models/OpenedProfile.h"
#include "screens/browser/PosterBrowser.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>

#include <functional>
#include <memory>

namespace qorvex {

class MovieCatalogue;

// The films browser: the poster browser over the film catalogue of the opened profile. A tap or Enter
// on a film plays it (playlist-file films) or opens its details page, after the PIN of a locked film
// and, for gateway and panel films, after its information was fetched.
class MoviesScreen : public PosterBrowser
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")

public:
    // Makes the player page for a film; tests hand in their own (it is handed on to the details page).
    using PlayerPageFactory = std::function<Page *(const QString &address, const QString &title)>;

    MoviesScreen(OpenedProfile profile, StreamRecords demoMovies = {}, StreamRecords demoKidsMovies = {},
                 QObject *parent = nullptr);
    ~MoviesScreen() override;

    QString pageKind() const override { return QStringLiteral("MoviesScreen"); }
    QUrl viewSource() const override;

    void setPlayerPageFactory(PlayerPageFactory factory) { makePlayerPage = std::move(factory); }

    const OpenedProfile &profile() const;
    MovieCatalogue &catalogue() { return *data; }
    const StreamRecords &demoMovies() const { return m_demoMovies; }
    const StreamRecords &demoKidsMovies() const { return m_demoKidsMovies; }

    // Opens a film of the grid or of the search results (nobody waits for it).
    QCoro::Task<void> _onMovieTap(StreamRecord entry) { return openEntry(std::move(entry)); }

    static PosterBrowserTraits filmTraits();

protected:
    void onAttached() override;
    // A playlist film plays at once; a demo film shows its own details; other films show their
    // details after the information was fetched.
    OpenPlan planOpen(const StreamRecord &entry) override;
    // The snackbar "Error" / "Failed to load movies: " + the error.
    void openFailed(const QString &error) override;

private:
    std::unique_ptr<MovieCatalogue> data;
    StreamRecords m_demoMovies;
    StreamRecords m_demoKidsMovies;
    PlayerPageFactory makePlayerPage;
};

} // namespace qorvex
