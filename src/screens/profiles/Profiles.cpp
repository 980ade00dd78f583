/*
 * Runs the profiles screen: it loads the stored profiles, opens, edits and deletes them, and
 * computes the entrance animation. Two lists work together: rows is what the view shows, and
 * records holds the stored profiles behind it. Row 0 is a built-in demo entry, so a stored profile
 * at screen position n is record n - 1, and both lists must change together. Opening goes through
 * ProfileOpener, while editors are pushed as pages whose departure triggers a reload. After a
 * failed load a single fallback row is shown and records is empty.
 */
#include "screens/profiles/Profiles.h"

#include "l10n/AppLocalizations.h"
#include "platform/ConsoleLog.h"
#include "platform/NavigationService.h"
#include "platform/Overlay.h"
#include "platform/Preferences.h"
#include "services/ProfileStore.h"
#include "screens/profiles/LocalPlaylistPage.h"
#include "screens/profiles/NewCheckM3UPage.h"
#include "screens/profiles/Xtreamcodes.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QPointF>
#include <QPointer>

#include <algorithm>

namespace qorvex {

namespace {

const QString kNewCheck = QStringLiteral("NewCheckM3UPage");
const QString kXtream = QStringLiteral("Xtreamcodes");
const QString kLocal = QStringLiteral("LocalPlaylistPage");

// Copies the keys the row has; a key it lacks stays absent.
void copyIfPresent(QVariantMap &to, const QVariantMap &from, const char *key)
{
    const QString k = QString::fromLatin1(key);
    if (from.contains(k))
        to.insert(k, from.value(k));
}

bool flag(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.typeId() == QMetaType::Bool && v.toBool();
}

} // namespace

Profiles::Profiles(ProfilesSettings s, QObject *parent)
    : Page(parent)
    , settings(s)
{
    // Loaded in the constructor, so the rows are there before a view asks for them.
    loadProfiles();
    // Another screen above this one may have changed the list (a second profiles screen over the hub).
    connect(this, &Page::shownAgain, this, &Profiles::loadProfiles);
}

QUrl Profiles::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/profiles/ProfilesView.qml"));
}

// The id carries the current time in milliseconds, so each load gives the demo row a new one; it
// cannot serve to recognise the row across loads.
QVariantMap Profiles::demoRow()
{
    return {
        {QString::fromLatin1(ProfileRecord::kName), AppLocalizations::current().demoLabel()},
        {QString::fromLatin1(ProfileRecord::kType), QString::fromLatin1(ProfileRecord::kTypeDemo)},
        {QString::fromLatin1(ProfileRecord::kIsDemo), true},
        {QString::fromLatin1(ProfileRecord::kProfileId),
         QStringLiteral("demo_profile_") + QString::number(QDateTime::currentMSecsSinceEpoch())},
        {QString::fromLatin1(ProfileRecord::kServerUrl), QString()},
        {QString::fromLatin1(ProfileRecord::kUsername), QString()},
        {QString::fromLatin1(ProfileRecord::kPassword), QString()},
        {QString::fromLatin1(ProfileRecord::kUrl), QString()},
    };
}

// The demo flag makes this row open as the demo and keeps deleteProfile from removing it, whatever
// its type says.
QVariantMap Profiles::fallbackRow()
{
    return {
        {QString::fromLatin1(ProfileRecord::kName), AppLocalizations::current().demoLabel()},
        {QString::fromLatin1(ProfileRecord::kType), QStringLiteral("m3u")},
        {QString::fromLatin1(ProfileRecord::kIsDemo), true},
        {QString::fromLatin1(ProfileRecord::kProfileId), QStringLiteral("demo_profile")},
    };
}

void Profiles::setLoading(bool on)
{
    if (loading == on)
        return;
    loading = on;
    Q_EMIT isLoadingChanged();
}

// Rebuilds both lists from the store in one synchronous pass, so the view sees them change
// together at the final signal. It is safe to repeat, as nothing is carried over from the previous
// load.
void Profiles::loadProfiles()
{
    setLoading(true);
    ProfileStore store;
    const ProfileListResult result = store.readAll();
    if (!result.ok()) {
        logLine(lcProfiles(), QStringLiteral("❌ Error loading profiles: ") + result.error);
        rows = {fallbackRow()};
        // Old records must not remain beside the fallback row, or positions would point at
        // profiles that are not on screen.
        records.clear();
    } else {
        rows = {demoRow()};
        records = result.records;
        for (const ProfileRecord &record : records)
            rows.append(record.toVariantMap());
    }
    ++loads;
    setLoading(false);
    Q_EMIT displayRowsChanged();
}

void Profiles::_onAddTap()
{
    if (navigation())
        navigation()->push(new NewCheckM3UPage());
}

void Profiles::_onProfileTap(int screenPosition)
{
    // The position comes from the view and may be out of date after a reload, so one outside the
    // list is ignored.
    if (screenPosition < 0 || screenPosition >= rows.size())
        return;
    handleProfileTap(rows.at(screenPosition).toMap());
}

// Lets one opening run at a time: a tap made while a lookup or cleaning is pending is dropped, so
// two hubs cannot be opened by a double tap.
QCoro::Task<void> Profiles::handleProfileTap(QVariantMap row)
{
    if (opening)
        co_return;
    // This page may be destroyed while the opener waits, so the flag is reset only if the page
    // still exists.
    QPointer<Profiles> self(this);
    opening = true;
    ProfileOpener opener(navigation(), settings.opening);
    co_await opener.handleProfileTap(std::move(row));
    if (self)
        self->opening = false;
}

// Key access is tested before the type, so such a row goes to the entry page whatever its type. An
// empty result means the row has no editor, as for the demo row or a gateway account without a
// key.
QString Profiles::editorKindFor(const QVariantMap &row)
{
    const QString type = row.value(QString::fromLatin1(ProfileRecord::kType)).toString();
    if (flag(row, ProfileRecord::kIsKeyAccess) && row.contains(QString::fromLatin1(ProfileRecord::kKey)))
        return kNewCheck;
    if (type == QLatin1String(ProfileRecord::kTypeXtream))
        return kXtream;
    if (type == QLatin1String(ProfileRecord::kTypeLocalM3uFile))
        return kLocal;
    if (type == QLatin1String(ProfileRecord::kTypeM3uWithoutCredentials)
        || type == QLatin1String(ProfileRecord::kTypeM3uWithCredentials))
        return kNewCheck;
    return {};
}

// Copies only what the chosen editor needs. Absent fields stay absent in most branches, so the
// editor can tell them from empty ones.
QVariantMap Profiles::editorDataFor(const QVariantMap &row)
{
    const QString type = row.value(QString::fromLatin1(ProfileRecord::kType)).toString();
    const QString kind = editorKindFor(row);
    QVariantMap data;
    copyIfPresent(data, row, ProfileRecord::kName);
    if (kind == kNewCheck && flag(row, ProfileRecord::kIsKeyAccess)) {
        // The entry page has one field for a URL or a key, so the key travels as the url with the
        // plain M3U type; the key-access flag is what marks it as a key.
        data.insert(QString::fromLatin1(ProfileRecord::kUrl), row.value(QString::fromLatin1(ProfileRecord::kKey)));
        data.insert(QString::fromLatin1(ProfileRecord::kType), QString::fromLatin1(ProfileRecord::kTypeM3uWithoutCredentials));
        copyIfPresent(data, row, ProfileRecord::kProfileId);
        data.insert(QString::fromLatin1(ProfileRecord::kIsKeyAccess), true);
    } else if (kind == kXtream) {
        copyIfPresent(data, row, ProfileRecord::kUsername);
        copyIfPresent(data, row, ProfileRecord::kPassword);
        copyIfPresent(data, row, ProfileRecord::kServerUrl);
        // The page falls back to this when the record has no serverUrl.
        copyIfPresent(data, row, ProfileRecord::kUrl);
        data.insert(QString::fromLatin1(ProfileRecord::kType), QString::fromLatin1(ProfileRecord::kTypeXtream));
        copyIfPresent(data, row, ProfileRecord::kProfileId);
    } else if (kind == kLocal) {
        copyIfPresent(data, row, ProfileRecord::kUrl);
        data.insert(QString::fromLatin1(ProfileRecord::kType), QString::fromLatin1(ProfileRecord::kTypeLocalM3uFile));
        copyIfPresent(data, row, ProfileRecord::kProfileId);
    } else if (kind == kNewCheck && type == QLatin1String(ProfileRecord::kTypeM3uWithoutCredentials)) {
        copyIfPresent(data, row, ProfileRecord::kUrl);
        data.insert(QString::fromLatin1(ProfileRecord::kType), type);
        copyIfPresent(data, row, ProfileRecord::kProfileId);
    } else if (kind == kNewCheck) {
        // Rebuilds the full playlist link from its stored parts: url U, user u1 and password p1
        // give U?username=u1&password=p1&type=m3u_plus&output=ts. The url without the query is
        // passed along as base_url if the row has one.
        const QString url = row.value(QString::fromLatin1(ProfileRecord::kUrl)).toString();
        const QString user = row.value(QString::fromLatin1(ProfileRecord::kUsername)).toString();
        const QString pass = row.value(QString::fromLatin1(ProfileRecord::kPassword)).toString();
        data.insert(QString::fromLatin1(ProfileRecord::kUrl),
                    url + QStringLiteral("?username=") + user + QStringLiteral("&password=") + pass
                        + QStringLiteral("&type=m3u_plus&output=ts"));
        copyIfPresent(data, row, ProfileRecord::kUsername);
        copyIfPresent(data, row, ProfileRecord::kPassword);
        data.insert(QString::fromLatin1(ProfileRecord::kType), type);
        copyIfPresent(data, row, ProfileRecord::kProfileId);
        if (row.contains(QString::fromLatin1(ProfileRecord::kUrl)))
            data.insert(QStringLiteral("base_url"), url);
    }
    return data;
}

void Profiles::handleEditPress(int screenPosition)
{
    if (screenPosition < 0 || screenPosition >= rows.size() || !navigation())
        return;
    const QVariantMap row = rows.at(screenPosition).toMap();
    const QString kind = editorKindFor(row);
    const QVariantMap data = editorDataFor(row);
    // Skips the demo row: screen position 3 is stored record 2, and the demo row itself gives -1,
    // which matches no record.
    const int storedPosition = screenPosition - 1;
    // The editor finds the record it saves over afresh, so that a change of the list in the meantime
    // does not make it overwrite another record.
    const std::optional<ProfileRecord> shown = storedPosition >= 0 && storedPosition < records.size()
                                                   ? std::optional<ProfileRecord>(records.at(storedPosition))
                                                   : std::nullopt;
    Page *editor = nullptr;
    if (kind == kNewCheck) {
        auto *page = new NewCheckM3UPage(data, true, storedPosition);
        page->controller()->setEditedRecord(shown);
        editor = page;
    } else if (kind == kXtream) {
        auto *page = new Xtreamcodes(data, storedPosition);
        page->controller()->setEditedRecord(shown);
        editor = page;
    } else if (kind == kLocal) {
        editor = new LocalPlaylistPage(data, storedPosition);
    }
    // Rows without an editor, such as the demo row, end here and nothing is pushed.
    if (!editor)
        return;
    // Reload when the editor leaves the history (popped or replaced); nothing once this screen is gone.
    connect(editor, &Page::leaving, this, &Profiles::loadProfiles);
    navigation()->push(editor);
}

void Profiles::_showDeleteConfirmation(int screenPosition)
{
    confirmAndDelete(screenPosition);
}

QCoro::Task<void> Profiles::confirmAndDelete(int screenPosition)
{
    // Both this page and the navigation service can go away while the dialog is open, so each is
    // held by a guarded pointer.
    QPointer<Profiles> self(this);
    QPointer<NavigationService> nav = navigation();
    if (!nav)
        co_return;
    const auto &texts = AppLocalizations::current();
    auto *dialog = new ConfirmDialog(ConfirmDialog::Tone::Destructive, texts.deleteProfileTitle(),
                                     texts.deleteProfileQuestion(), texts.cancelButton(), texts.deleteButton());
    auto shown = nav->showOverlay(dialog);
    const QVariant answer = co_await std::move(shown);
    // A dialog closed without an answer gives an invalid QVariant, which reads as false, so only
    // an explicit yes deletes.
    if (self && answer.toBool())
        self->deleteProfile(screenPosition);
}

// Takes the row off the screen first and then deletes the stored record, so the list reacts before
// the store is written.
void Profiles::deleteProfile(int screenPosition)
{
    if (screenPosition < 0 || screenPosition >= rows.size()) {
        logLine(lcProfiles(), QStringLiteral("Error deleting profile: no row at position %1").arg(screenPosition));
        return;
    }
    if (flag(rows.at(screenPosition).toMap(), ProfileRecord::kIsDemo))
        return;
    // Copied before the removal, because the profile's name and type are still needed at the end
    // to drop its local playlist entry.
    const QVariantMap row = rows.at(screenPosition).toMap();
    rows.removeAt(screenPosition);
    // The stored records follow the demo row; a fallback screen has none.
    const int storedPosition = screenPosition - 1;
    Q_EMIT displayRowsChanged();
    if (storedPosition < 0 || storedPosition >= records.size())
        return;
    // Taken out of records as well, which keeps the one-place offset to rows true for the profiles
    // below it.
    const ProfileRecord shown = records.takeAt(storedPosition);
    // The record is looked up afresh (the list may have changed since these rows were read), and only
    // it goes: the others are not rewritten (a secret that cannot be opened this run stays as stored).
    ProfileStore store;
    const ProfileWriteResult written = store.deleteRecord(shown);
    if (!written.ok()) {
        logLine(lcProfiles(), QStringLiteral("Error deleting profile: ") + written.error);
        // The record had already left the store, so the list on screen is out of date and is read
        // again.
        if (written.gone)
            loadProfiles();
        return;
    }
    // Reached only after a successful delete; a profile that is still stored keeps its playlist
    // entry.
    _forgetLocalPlaylist(row);
}

void Profiles::_forgetLocalPlaylist(const QVariantMap &row)
{
    // The local copies are recorded by profile name, and names are reused after a deletion: a later
    // profile of the same name must not open this one's playlist.
    if (row.value(QString::fromLatin1(ProfileRecord::kType)).toString()
        != QLatin1String(ProfileRecord::kTypeM3uWithoutCredentials))
        return;
    forgetLocalPlaylist(Preferences::instance(), row.value(QString::fromLatin1(ProfileRecord::kName)).toString());
}

// Tiles start one after another, a tenth of the run apart: tile 3 begins at 0.3. From tile 10 on,
// the start is held at 1.
qreal Profiles::entranceBegin(int k)
{
    return std::min(0.1 * k, 1.0);
}

// Each tile moves for 0.4 of the run, cut off at its end: tile 3 ends at 0.7, while tile 8 has
// only 0.8 to 1.
qreal Profiles::entranceEnd(int k)
{
    return std::min(entranceBegin(k) + 0.4, 1.0);
}

namespace {

// Takes the two control points of a curve that starts at (0, 0) and must end at (1, 1), as
// QEasingCurve requires of a spline.
QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

const QEasingCurve &easeIn()
{
    static const QEasingCurve curve = cubic(0.42, 0, 1, 1);
    return curve;
}

const QEasingCurve &easeOut()
{
    static const QEasingCurve curve = cubic(0, 0, 0.58, 1);
    return curve;
}

// The second control point lies above 1, so the curve passes its target and settles back.
const QEasingCurve &easeOutBack()
{
    static const QEasingCurve curve = cubic(0.175, 0.885, 0.32, 1.275);
    return curve;
}

// The progress within [begin, end] of a run, 0 before it and 1 after; an empty interval jumps at its end.
qreal within(qreal progress, qreal begin, qreal end)
{
    // Also keeps the division below from dividing by zero: tile 10 and later have the interval 1
    // to 1 and appear only when the run is complete.
    if (end <= begin)
        return progress >= end ? 1.0 : 0.0;
    return std::clamp((progress - begin) / (end - begin), 0.0, 1.0);
}

} // namespace

// The result can exceed 1 near the end of the slide, so whoever uses it must allow for a small
// overshoot.
qreal Profiles::tileSlide(int k, qreal progress)
{
    return easeOutBack().valueForProgress(within(progress, entranceBegin(k), entranceEnd(k)));
}

qreal Profiles::tileFade(int k, qreal progress)
{
    return easeIn().valueForProgress(within(progress, entranceBegin(k), entranceEnd(k)));
}

// The title uses the first half of the run: at progress 0.25 it is halfway through its interval,
// and from 0.5 on it stays in place.
qreal Profiles::titleSlide(qreal progress)
{
    return easeOut().valueForProgress(within(progress, 0, 0.5));
}

qreal Profiles::titleFade(qreal progress)
{
    return easeIn().valueForProgress(within(progress, 0, 0.5));
}

} // namespace qorvex
