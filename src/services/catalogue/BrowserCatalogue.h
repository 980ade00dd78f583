#pragma once

#include "models/CatalogueRecord.h"
#include "models/OpenedProfile.h"
#include "playlist/M3UChannelGroups.h"
#include "services/catalogue/CategoryCatalogue.h"

#include <QFuture>
#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

namespace qorvex {

class PlaylistFileSource;

// The data side shared by the films and series browsers, over the catalogues' loading skeleton
// (CategoryCatalogue): a category's entries for every kind of profile, the per-category caches, the two
// locked lists and the search. A browser's catalogue derives from it and gives only what is its own: the
// preference keys and console texts (Texts), the demo data, the entry made of a playlist entry and of a
// gateway row, the gateway client's settings before each request, the identity a search de-duplicates
// on, what a failed search does, and how its locked lists are read.
//
// Each category is asked of the gateway or the panel at most once while the catalogue lives: a request
// in flight is shared by every load and search that needs it, and the playlist file is parsed and its
// entries sorted out once. Results that arrive after the user moved on are cached but not shown: a
// category's entries only while it is the one asked for last, a search's results only while no newer
// search or cancel came after it.
class BrowserCatalogue : public CategoryCatalogue
{
    Q_OBJECT

public:
    // The preference key prefixes and console texts of the shared skeleton, then those of one kind of
    // browser (each followed by the error).
    struct Texts : CategoryCatalogue::Texts
    {
        QString playlistCategoriesFailure; // "Error fetching M3U movie categories: "
        QString gatewayItemsFailure;      // "Error fetching movies from Firestore: "
        QString playlistItemsFailure;     // "Error fetching M3U movies by category: "
        QString parseFailure;             // "Error parsing M3U movies file: "
    };

    ~BrowserCatalogue() override;

    // --- loaders (the initial load, the categories and a category's load are the skeleton's)
    QCoro::Task<CategoryRecords> fetchPlaylistCategories() override;
    QCoro::Task<StreamRecords> fetchPlaylistItems(QString group) override;
    QCoro::Task<std::shared_ptr<const M3UChannelGroups>> parseAndGroupPlaylist();

    // --- search
    // One search for the text, started at every change of the search field; blank text clears the
    // results (and the query, unless blankSearchKeepsQuery) and sends nothing. A failed search shows no
    // results.
    QCoro::Task<void> _performSearch(QString text);
    // The matches by source, each identity once (searchIdentity); a failure goes to searchFailed.
    QCoro::Task<StreamRecords> searchItems(QString text);
    // Leaves the search: its state is cleared and a search still running shows nothing.
    void _cancelSearch();

Q_SIGNALS:
    void lockedChanged();

protected:
    BrowserCatalogue(CatalogueKind kind, OpenedProfile profile, Texts texts, QObject *parent);

    // --- what each browser gives
    // The demo entries the search reads.
    virtual StreamRecords demoSearchPool() const = 0;
    virtual StreamRecord playlistEntry(const M3UChannel &channel) const = 0;
    // One gateway row as an entry; categoryId is set on it when given (the search gives none).
    virtual StreamRecord gatewayEntry(const QJsonObject &row, const std::optional<QString> &categoryId) const = 0;
    // The identity a search keeps each match under once; nullopt: always kept.
    virtual std::optional<QString> searchIdentity(const StreamRecord &entry, OpenedProfile::Kind source) const = 0;
    // Called with the failure's text when a search fails part way; the search then gives the matches
    // found before it, unless this throws (the search then fails).
    virtual void searchFailed(const QString &error) const = 0;
    // Whether a search text of blanks keeps the last query (the results are cleared either way).
    virtual bool blankSearchKeepsQuery() const { return false; }

    QCoro::Task<StreamRecords> fetchGatewayItems(QString categoryId) override;
    // One request per category at a time: a request in flight is shared by every load and search.
    QCoro::Task<StreamRecords> requestItems(OpenedProfile::Kind kind, QString categoryId) override;
    std::optional<StreamRecords> cachedItems(const QString &categoryId) const override;
    void storeLoadedItems(const QString &categoryId, const StreamRecords &entries) override;

    void setLockedIds(QSet<QString> ids);
    void setLockedPlaylistIds(QSet<QString> ids);
    const QSet<QString> &lockedIds() const { return _lockedIds; }
    const QSet<QString> &lockedPlaylistIds() const { return _lockedPlaylistIds; }

private:
    PlaylistFileSource &playlist();
    // Adds the matches of key to *out in traversal order; throws on a failure, *out keeping the
    // matches found before it.
    QCoro::Task<void> collectMatches(QString key, std::shared_ptr<StreamRecords> out);

    Texts m_texts;
    QHash<QString, QFuture<StreamRecords>> m_inFlight;

    QHash<QString, StreamRecords> _itemsCache;
    QHash<QString, QList<M3UChannel>> _m3uGroupCache;
    std::shared_ptr<const M3UChannelGroups> _m3uByGroup;
    QSet<QString> _lockedIds;
    QSet<QString> _lockedPlaylistIds;
};

} // namespace qorvex
