#pragma once

#include "models/ProfileRecord.h"
#include "platform/Page.h"
#include "screens/profiles/ProfileOpening.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

namespace qorvex {

class Preferences;

struct ProfilesSettings
{
    ProfileOpeningSettings opening; // the store is the process-wide one
};

// The profiles screen: an add tile, the demo profile, then every stored profile in stored order. A
// click on a profile opens it (ProfileOpener), one at a time: a click while an opening still looks a key
// up or cleans a copy starts nothing. A stored profile's tile also has a delete badge and an edit badge.
// Every instance loads the list afresh, and again whenever an editor pushed from it closes.
class Profiles : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QVariantList displayRows READ displayRows NOTIFY displayRowsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Bumped by every finished load: the view replays the tile animation.
    Q_PROPERTY(int loadCount READ loadCount NOTIFY displayRowsChanged)

public:
    static constexpr int kEntranceMs = 1200;
    static constexpr int kCardsMs = 1000;

    explicit Profiles(ProfilesSettings settings = {}, QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("Profiles"); }
    QUrl viewSource() const override;

    QVariantList displayRows() const { return rows; }
    bool isLoading() const { return loading; }
    int loadCount() const { return loads; }

    // The demo row shown first (never stored), and the row shown alone when the list cannot be read.
    static QVariantMap demoRow();
    static QVariantMap fallbackRow();

    // Reads the stored list and shows the demo row in front of it.
    Q_INVOKABLE void loadProfiles();
    Q_INVOKABLE void _onAddTap();
    Q_INVOKABLE void _onProfileTap(int screenPosition);
    QCoro::Task<void> handleProfileTap(QVariantMap row);
    Q_INVOKABLE void handleEditPress(int screenPosition);
    // The delete badge: asks first, then deletes (without waiting for it).
    Q_INVOKABLE void _showDeleteConfirmation(int screenPosition);
    Q_INVOKABLE void deleteProfile(int screenPosition);

    // Where each tile's entrance runs within the tile animation (k = 0 for the add tile).
    Q_INVOKABLE static qreal entranceBegin(int k);
    Q_INVOKABLE static qreal entranceEnd(int k);
    // The tile at place k at a progress (0 to 1) of the tile animation: how far it has slid up to its
    // place (ease-out-back, so it passes its place a little before it settles) and how far it has faded
    // in (ease-in); both 0 before the tile's part of the run and 1 after it.
    Q_INVOKABLE static qreal tileSlide(int k, qreal progress);
    Q_INVOKABLE static qreal tileFade(int k, qreal progress);
    // The title at a progress of the entrance: it slides down (ease-out) and fades in (ease-in) during
    // the first half.
    Q_INVOKABLE static qreal titleSlide(qreal progress);
    Q_INVOKABLE static qreal titleFade(qreal progress);

    // The editor that handleEditPress pushes for a row ("" when none), and what it receives.
    static QString editorKindFor(const QVariantMap &row);
    static QVariantMap editorDataFor(const QVariantMap &row);

Q_SIGNALS:
    void displayRowsChanged();
    void isLoadingChanged();

private:
    void _forgetLocalPlaylist(const QVariantMap &row);
    QCoro::Task<void> confirmAndDelete(int screenPosition);
    void setLoading(bool on);

    ProfilesSettings settings;
    QVariantList rows;
    QList<ProfileRecord> records; // the stored records shown after the demo row, as read
    bool loading = true;
    bool opening = false; // a tap's opening has not ended yet
    int loads = 0;
};

} // namespace qorvex
