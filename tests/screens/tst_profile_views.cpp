#include "l10n/Localization.h"
#include "platform/AppPaths.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "player/ShortSoundPlayer.h"
#include "screens/download/DownloadPlaylistPage.h"
#include "screens/home/HomePage.h"
#include "screens/profiles/LocalPlaylistController.h"
#include "screens/profiles/LocalPlaylistPage.h"
#include "screens/profiles/M3UController.h"
#include "screens/profiles/NewCheckM3UPage.h"
#include "screens/profiles/ProfileDialogs.h"
#include "screens/profiles/ProfileOpening.h"
#include "screens/profiles/Profiles.h"
#include "screens/profiles/XtreamController.h"
#include "screens/profiles/Xtreamcodes.h"
#include "services/ProfileStore.h"
#include "support/AwaitTask.h"
#include "support/FixtureServer.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// The first visible item below root that shows this text.
QQuickItem *findText(QQuickItem *root, const QString &text)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->property("text").toString() == text)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findText(child, text))
            return found;
    }
    return nullptr;
}

// The first visible item below root of a class whose name, or the name of a class it derives from (a
// component of ours made on a Controls type), holds the fragment.
QQuickItem *findClass(QQuickItem *root, const char *fragment)
{
    if (!root || !root->isVisible())
        return nullptr;
    for (const QMetaObject *m = root->metaObject(); m; m = m->superClass()) {
        if (QByteArray(m->className()).contains(fragment))
            return root;
    }
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findClass(child, fragment))
            return found;
    }
    return nullptr;
}

// How sharp what an image shows in area (outside hole) is: the brightness steps between neighbouring
// pixels, each weighed by its own size (the sum of their squares over the sum of their sizes). A blur
// spreads an edge over many small steps and lowers it; a veil scales every step and the figure with them.
double sharpness(const QImage &image, const QRect &area, const QRect &hole)
{
    double squares = 0, sizes = 0;
    for (int y = area.top(); y < area.bottom() - 1; ++y) {
        for (int x = area.left(); x < area.right() - 1; ++x) {
            if (hole.contains(x, y))
                continue;
            for (const int step : {qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y)),
                                   qGray(image.pixel(x, y)) - qGray(image.pixel(x, y + 1))}) {
                squares += double(step) * step;
                sizes += qAbs(step);
            }
        }
    }
    return sizes > 0 ? squares / sizes : 0;
}

QString text(const char *key)
{
    return Localization::instance()->text(QString::fromLatin1(key));
}

// A playlist of `entries` entries over `distinct` addresses: each address comes back every `distinct`
// entries, under another name.
QByteArray repeatingPlaylist(int entries, int distinct)
{
    QByteArray out = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i)
        out += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i) + "\nhttp://127.0.0.1/live/"
            + QByteArray::number(i % distinct) + ".ts\n";
    return out;
}

QByteArray fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int entriesIn(const QByteArray &playlist)
{
    return int(playlist.count("#EXTINF:"));
}

QJsonObject localPlaylists()
{
    return QJsonDocument::fromJson(Preferences::instance().stringOr(QString::fromLatin1(DownloadPlaylistPage::kLocalPlaylistsKey)).toUtf8())
        .object();
}

} // namespace

// The profiles screen and the three source pages in the application's root window, at two sizes and in
// English and Arabic: what each shows is checked on its items; the images are kept when
// QORVEX_SCREENSHOT_DIR names a folder.
class TstProfileViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    FixtureServer server;
    std::unique_ptr<RootWindow> harness;

    QQuickItem *item(const QString &name) const { return harness->item(name); }

private Q_SLOTS:
    void initTestCase()
    {
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
        QVERIFY(server.start());
        qputenv("QORVEX_API_ENDPOINT", server.url(QStringLiteral("/qorvex/api.php")).toString().toUtf8());
        HostWindow::setQuitHandler([] {});
        ShortSoundPlayer::setAudioOutput(QStringLiteral("null"));
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        ProfileStore store;
        store.saveProfileLocally("Family", "http://a/list.m3u", "", "", "m3u_a", "m3u_without_credentials");
        store.saveProfileLocally("Sports", "http://panel:8080", "user", "pw", "m3u_b", "xtream");
        store.saveProfileLocally("قنواتي", "http://c/list.m3u", "", "", "m3u_c", "m3u_without_credentials");
    }

    void cleanupTestCase()
    {
        harness.reset();
    }

    // A playlist address added on the source entry page is downloaded, cleaned and counted by the hub;
    // opened again from a new profiles screen (the hub's avatar), the same cleaned file opens, counted
    // the same, without a new download. A profile whose stored entry names the playlist as downloaded
    // opens cleaned too, and that copy stays. (It comes first: it types into the window, which the
    // pages test leaves inactive.)
    void aPlaylistReopensCleaned()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1920, 1080)));
        const QByteArray playlist = repeatingPlaylist(36, 12);
        server.route("GET", QStringLiteral("/reopen/list.m3u"), FixtureResponse::text(playlist, "audio/x-mpegurl"));
        const QString url = server.url(QStringLiteral("/reopen/list.m3u")).toString();
        server.clearRequests();

        QVERIFY(harness->show(new NewCheckM3UPage()));
        click(item(QStringLiteral("m3uField")));
        QTRY_VERIFY2(item(QStringLiteral("m3uField"))->hasActiveFocus(), qPrintable(focusReport()));
        for (const QChar c : url)
            QTest::keyClick(harness->window(), c.toLatin1());
        QTRY_COMPARE(item(QStringLiteral("m3uField"))->property("text").toString(), url);
        click(item(QStringLiteral("submitButton")));

        HomePage *hub = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((hub = countedHub()), 15000);
        QCOMPARE(hub->channelsCount(), 12);
        QTRY_COMPARE(figureShown(1), QStringLiteral("12"));
        harness->grab(QStringLiteral("reopen_hub_added"));
        const QString cleaned = hub->arguments().m3uFilePath.value_or(QString());
        QVERIFY2(cleaned.endsWith(QStringLiteral("_optimized.m3u")), qPrintable(cleaned));
        QCOMPARE(entriesIn(fileText(cleaned)), 12);
        QString name;
        for (const ProfileRecord &r : ProfileStore().readAll().records) {
            if (r.url() == url)
                name = r.name();
        }
        QVERIFY(!name.isEmpty());
        QCOMPARE(localPlaylists().value(name).toString(), cleaned);
        const int downloads = playlistRequests();

        // The hub's avatar: a new profiles screen over the hub; the profile's tile opens it again.
        QQuickItem *avatar = nullptr;
        QTRY_VERIFY((avatar = harness->item(QStringLiteral("avatarButton"), true)));
        harness->settle();
        // The source page's progress dialog takes no clicks while it fades out.
        QTRY_VERIFY(!harness->windowItem(QStringLiteral("overlayHost")));
        click(avatar);
        Profiles *screen = nullptr;
        QTRY_VERIFY((screen = qobject_cast<Profiles *>(harness->navigation()->currentPage())));
        QVERIFY(openTile(screen, name));
        QTRY_VERIFY_WITH_TIMEOUT((hub = countedHub()), 15000);
        QCOMPARE(hub->arguments().m3uFilePath, std::optional<QString>(cleaned));
        QCOMPARE(hub->channelsCount(), 12);
        QTRY_COMPARE(figureShown(1), QStringLiteral("12"));
        harness->grab(QStringLiteral("reopen_hub_opened_again"));
        QCOMPARE(playlistRequests(), downloads);

        // A profile stored earlier, whose entry names its copy as downloaded (duplicates and all).
        const QString raw = AppPaths::documentsDir() + QStringLiteral("/playlists/family_m3u_a_playlist.m3u");
        QFile copy(raw);
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(playlist);
        copy.close();
        QJsonObject entries = localPlaylists();
        entries.insert(QStringLiteral("Family"), raw);
        Preferences::instance().setString(QString::fromLatin1(DownloadPlaylistPage::kLocalPlaylistsKey),
                                          QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
        QVERIFY(harness->navigation()->pop());
        QTRY_COMPARE(harness->navigation()->currentPage(), screen);
        QVERIFY(openTile(screen, QStringLiteral("Family")));
        QTRY_VERIFY_WITH_TIMEOUT((hub = countedHub()), 15000);
        const QString familyCleaned = hub->arguments().m3uFilePath.value_or(QString());
        QCOMPARE(familyCleaned, AppPaths::documentsDir() + QStringLiteral("/playlists/family_m3u_a_playlist_optimized.m3u"));
        QCOMPARE(hub->channelsCount(), 12);
        QTRY_COMPARE(figureShown(1), QStringLiteral("12"));
        harness->grab(QStringLiteral("reopen_hub_stored_raw_entry"));
        QCOMPARE(entriesIn(fileText(familyCleaned)), 12);
        QCOMPARE(fileText(raw), playlist); // nothing the user stored is lost
        QCOMPARE(localPlaylists().value(QStringLiteral("Family")).toString(), familyCleaned);
        QCOMPARE(localPlaylists().value(name).toString(), cleaned);
        QCOMPARE(playlistRequests(), downloads); // cleaned where it lies, not downloaded
    }

    // A playlist profile whose address is edited on the source entry page, the download of the new
    // address left with Escape, downloads that address when it is opened again: the hub counts the new
    // playlist, not the cleaned copy of the old one. (It types into the window too.)
    void anEditedAddressOpensItsNewPlaylist()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1920, 1080)));
        const QList<ProfileRecord> storedBefore = ProfileStore().readAll().records;
        server.route("GET", QStringLiteral("/edited/old.m3u"), FixtureResponse::text(repeatingPlaylist(20, 5), "audio/x-mpegurl"));
        // The new address answers the check, then holds its download after a few bytes.
        FixtureResponse held = FixtureResponse::text(repeatingPlaylist(24, 8), "audio/x-mpegurl");
        held.stallAfter = 16;
        server.route("GET", QStringLiteral("/edited/new.m3u"), held);
        const QString oldUrl = server.url(QStringLiteral("/edited/old.m3u")).toString();
        const QString newUrl = server.url(QStringLiteral("/edited/new.m3u")).toString();
        const QString name = QStringLiteral("Edited");
        ProfileStore().saveProfileLocally(name, oldUrl, "", "", "m3u_edited", "m3u_without_credentials");
        server.clearRequests();

        // Opened once: the old address is downloaded, cleaned and counted.
        QVERIFY(harness->show(new Profiles()));
        auto *screen = qobject_cast<Profiles *>(harness->navigation()->currentPage());
        QVERIFY(screen);
        QVERIFY(openTile(screen, name));
        HomePage *hub = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((hub = countedHub()), 15000);
        QCOMPARE(hub->channelsCount(), 5);
        QVERIFY(localPlaylists().contains(name));
        QVERIFY(harness->navigation()->pop());
        QTRY_COMPARE(harness->navigation()->currentPage(), screen);
        QVERIFY(harness->waitForView(screen));

        // The edit badge; the new address typed over the old one and submitted.
        QQuickItem *tile = tileOf(screen, name);
        QVERIFY(tile);
        const QString position = tile->objectName().section(QLatin1Char('_'), -1);
        QTest::mouseMove(harness->window(), sceneRect(findItem(tile, QStringLiteral("tileCircle"))).center().toPoint());
        QQuickItem *badge = item(QStringLiteral("editBadge_") + position);
        QVERIFY(badge);
        QTRY_COMPARE(badge->opacity(), 1.0);
        click(badge);
        NewCheckM3UPage *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<NewCheckM3UPage *>(harness->navigation()->currentPage())));
        QVERIFY(harness->waitForView(editor));
        QQuickItem *field = item(QStringLiteral("m3uField"));
        QVERIFY(field);
        QCOMPARE(field->property("text").toString(), oldUrl);
        click(field);
        QTRY_VERIFY2(field->hasActiveFocus(), qPrintable(focusReport()));
        QTest::keyClick(harness->window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : newUrl)
            QTest::keyClick(harness->window(), c.toLatin1());
        QTRY_COMPARE(field->property("text").toString(), newUrl);
        click(item(QStringLiteral("submitButton")));
        DownloadPlaylistPage *download = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((download = qobject_cast<DownloadPlaylistPage *>(harness->navigation()->currentPage())), 10000);
        QCOMPARE(download->url(), newUrl);
        QTRY_VERIFY(requestsFor(QStringLiteral("/edited/new.m3u")) >= 2); // the check, then the download
        harness->settle();
        harness->grab(QStringLiteral("edited_address_downloading"));

        // Escape leaves the download; the close button leaves the source entry page.
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        QTRY_COMPARE(harness->navigation()->currentPage(), editor);
        QVERIFY(harness->waitForView(editor));
        QCOMPARE(ProfileStore().readAll().records.last().url(), newUrl); // saved before the download
        QTRY_VERIFY(!harness->windowItem(QStringLiteral("overlayHost")));
        click(item(QStringLiteral("closeButton")));
        QTRY_COMPARE(harness->navigation()->currentPage(), screen);

        // Opened again: the new address is downloaded and counted.
        server.route("GET", QStringLiteral("/edited/new.m3u"), FixtureResponse::text(repeatingPlaylist(24, 8), "audio/x-mpegurl"));
        const int requested = requestsFor(QStringLiteral("/edited/new.m3u"));
        QVERIFY(openTile(screen, name));
        QTRY_VERIFY_WITH_TIMEOUT((hub = countedHub()), 15000);
        QCOMPARE(hub->channelsCount(), 8);
        QTRY_COMPARE(figureShown(1), QStringLiteral("8"));
        harness->grab(QStringLiteral("edited_address_reopened"));
        QVERIFY(requestsFor(QStringLiteral("/edited/new.m3u")) > requested);
        QCOMPARE(entriesIn(fileText(hub->arguments().m3uFilePath.value_or(QString()))), 8);
        QCOMPARE(localPlaylists().value(name).toString(), hub->arguments().m3uFilePath.value_or(QString()));

        // The other tests see the stored profiles as they were.
        QVERIFY(ProfileStore().replaceAll(storedBefore).ok());
        QJsonObject entries = localPlaylists();
        entries.remove(name);
        Preferences::instance().setString(QString::fromLatin1(DownloadPlaylistPage::kLocalPlaylistsKey),
                                          QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
    }

    void pages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (const QSize &size : {QSize(1920, 1080), QSize(1280, 720), QSize(800, 600)})
                QTest::addRow("%s_%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
        }
    }

    void pages()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
        harness->setLanguage(language);
        QVERIFY(harness->resize(size));

        QVERIFY(harness->show(new Profiles()));
        QVERIFY(item(QStringLiteral("tile_add_-1")));
        QVERIFY(item(QStringLiteral("tile_demo_0")));
        QQuickItem *third = item(QStringLiteral("tile_profile_3"));
        QVERIFY(third);
        QTRY_COMPARE(third->opacity(), 1.0); // the rows are read, then the tiles come in
        QVERIFY(item(QStringLiteral("deleteBadge_1"))->isVisible());
        // The pointer of the virtual screen may rest over a tile: move it to a corner first.
        QTest::mouseMove(harness->window(), QPoint(2, 2));
        QTRY_COMPARE(item(QStringLiteral("editBadge_1"))->opacity(), 0.0);
        QVERIFY(!item(QStringLiteral("deleteBadge_0"))->isVisible());
        harness->grab(QStringLiteral("profiles_") + tag);

        // The delete badge asks first, on the slate card: a red Delete and a coral Cancel.
        auto *screen = qobject_cast<Profiles *>(harness->navigation()->currentPage());
        QVERIFY(screen);
        screen->_showDeleteConfirmation(1); // what the delete badge does
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = harness->windowItem(QStringLiteral("confirmDialogCard"), true)));
        QTest::mouseMove(harness->window(), QPoint(2, 2)); // no button lit by the pointer
        harness->settle();
        const QImage asked = harness->grab(QStringLiteral("profiles_delete_") + tag);
        const qreal ratio = asked.devicePixelRatio();
        const auto pixel = [&](QPointF at) { return asked.pixelColor((at * ratio).toPoint()); };
        QCOMPARE(pixel(sceneRect(card).topLeft() + QPointF(30, 12)), QColor(0x1F, 0x2B, 0x38));
        QQuickItem *deleteButton = harness->windowItem(QStringLiteral("confirmButton"), true);
        QQuickItem *cancelButton = harness->windowItem(QStringLiteral("cancelButton"), true);
        QVERIFY(deleteButton && cancelButton);
        QCOMPARE(pixel(sceneRect(deleteButton).topLeft() + QPointF(8, sceneRect(deleteButton).height() / 2)), QColor(0xE5, 0x39, 0x35));
        QCOMPARE(cancelButton->property("tint").value<QColor>(), QColor(0xFF, 0x7F, 0x50));
        QTest::keyClick(harness->window(), Qt::Key_Escape); // the back action closes the question
        QTRY_COMPARE(harness->navigation()->overlayCount(), 0);
        QCOMPARE(harness->navigation()->currentPage()->metaObject()->className(), Profiles::staticMetaObject.className());

        // While the playlist address is checked (the fixture server answers after a while), the submit
        // button shows a spinner in place of its label.
        auto *add = new NewCheckM3UPage();
        QVERIFY(harness->show(add));
        QQuickItem *submit = item(QStringLiteral("submitButton"));
        QVERIFY(submit);
        QVERIFY(findText(submit, text("createProfile")));
        QVERIFY(!findClass(submit, "BusyIndicator"));
        add->controller()->setM3uUrl(server.url(QStringLiteral("/delay/4000")).toString());
        add->controller()->submit();
        QVERIFY(add->controller()->isLoading());
        harness->settle();
        QVERIFY(findClass(submit, "BusyIndicator"));
        QVERIFY(!findText(submit, text("createProfile")));
        harness->grab(QStringLiteral("entry_add_busy_") + tag);

        auto *edit = new NewCheckM3UPage({{QStringLiteral("url"), QStringLiteral("KEY-1")}}, true, 0);
        QVERIFY(harness->show(edit));
        edit->controller()->setXtreamMode(true);
        edit->controller()->setServerUrl(QStringLiteral("http://panel.example:8080"));
        edit->controller()->submit(); // user name and password empty: the error line
        harness->settle();
        QQuickItem *errorLine = item(QStringLiteral("errorLine"));
        QVERIFY(errorLine && errorLine->isVisible());
        QVERIFY(findText(errorLine, text("pleaseFillAllFields")));
        harness->grab(QStringLiteral("entry_edit_xtream_error_") + tag);

        // The account page shows the record it edits, the password hidden.
        auto *xtream = new Xtreamcodes({{QStringLiteral("name"), QStringLiteral("Sports")},
                                        {QStringLiteral("username"), QStringLiteral("user")},
                                        {QStringLiteral("password"), QStringLiteral("pw")},
                                        {QStringLiteral("serverUrl"), QStringLiteral("http://panel:8080")}},
                                       1);
        QVERIFY(harness->show(xtream));
        QCOMPARE(item(QStringLiteral("usernameField"))->property("text").toString(), QStringLiteral("user"));
        QCOMPARE(item(QStringLiteral("serverField"))->property("text").toString(), QStringLiteral("http://panel:8080"));
        QQuickItem *password = item(QStringLiteral("passwordField"));
        QCOMPARE(password->property("text").toString(), QStringLiteral("pw"));
        QCOMPARE(password->property("displayText").toString(), QStringLiteral("••"));
        QCOMPARE(item(QStringLiteral("saveButton"))->property("label").toString(),
                 text(xtream->controller()->isEditMode() ? "updateProfile" : "createProfile"));
        harness->grab(QStringLiteral("xtream_") + tag);

        // The playlist-file page shows the record's name and the chosen file's name.
        auto *local = new LocalPlaylistPage({{QStringLiteral("name"), QStringLiteral("Local list")},
                                             {QStringLiteral("url"), QStringLiteral("/home/user/lists/my.list.m3u8")},
                                             {QStringLiteral("profileId"), QStringLiteral("local_1")}},
                                            0);
        QVERIFY(harness->show(local));
        QCOMPARE(item(QStringLiteral("nameField"))->property("text").toString(), QStringLiteral("Local list"));
        QVERIFY(findText(item(QStringLiteral("fileField")), QStringLiteral("my.list.m3u8")));
        QCOMPARE(item(QStringLiteral("saveButton"))->property("label").toString(), text("updateProfile"));
        harness->grab(QStringLiteral("local_") + tag);
    }

    // The key lookup's progress dialog stands over the profiles screen blurred (sigma 5): the screen's
    // sharp edges are gone beneath it. A message dialog keeps the common veil: the screen shows through
    // dimmed, its edges still there.
    void keyLookupDialogBlursThePages_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1280x720") << QSize(1280, 720);
    }

    void keyLookupDialogBlursThePages()
    {
        QFETCH(QSize, size);
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(size));
        QVERIFY(harness->show(new Profiles()));
        QVERIFY(item(QStringLiteral("tile_demo_0")));
        harness->settle();
        // The window less a middle band wide enough for either dialog's card.
        const QRect backdrop(0, 0, size.width(), size.height());
        const QRect middle(size.width() / 2 - 350, size.height() / 2 - 250, 700, 500);
        const double sharp = sharpness(harness->grab(QStringLiteral("profiles-under-dialogs")), backdrop, middle);
        QVERIFY(sharp > 0);

        FixtureResponse slow = FixtureResponse::json(R"({"status":"error"})");
        slow.delayMs = 1500;
        server.route("POST", QStringLiteral("/qorvex/api.php"), slow);
        ProfileOpener opener(harness->navigation());
        QCoro::Task<void> lookup = opener.handleProfileTap(
            {{QStringLiteral("type"), QStringLiteral("va9ze")}, {QStringLiteral("isKeyAccess"), true},
             {QStringLiteral("key"), QStringLiteral("KEY-1")}, {QStringLiteral("isHiddenKey"), true}});
        QTRY_VERIFY(harness->openOverlayHost());
        harness->settle();
        QQuickItem *host = harness->openOverlayHost();
        QQuickItem *blur = findItem(host, QStringLiteral("overlayBlur"), true);
        QVERIFY(blur);
        QCOMPARE(blur->property("deviation").toDouble(), 5.0);
        QVERIFY(!findItem(host, QStringLiteral("overlayVeil"), true));
        QVERIFY(findText(host, text("verifyingLabel")));
        const double blurred = sharpness(harness->grab(QStringLiteral("key-lookup-dialog-%1x%2").arg(size.width()).arg(size.height())),
                                          backdrop, middle);
        await(std::move(lookup), 8000);
        harness->navigation()->snackbars()->clear();
        harness->settle();

        harness->navigation()->openOverlay(new MessageDialog(QStringLiteral("Invalid link"), QStringLiteral("Try again"), QStringLiteral("OK")));
        harness->settle();
        QVERIFY(findItem(harness->openOverlayHost(), QStringLiteral("overlayVeil"), true));
        QVERIFY(!findItem(harness->openOverlayHost(), QStringLiteral("overlayBlur"), true));
        const double veiled = sharpness(harness->grab(QStringLiteral("message-dialog")), backdrop, middle);
        harness->navigation()->topOverlay()->close();
        harness->settle();
        QTRY_VERIFY(!harness->windowItem(QStringLiteral("overlayHost"))); // gone, faded out

        QVERIFY2(blurred < 0.25 * sharp, qPrintable(QStringLiteral("blurred %1 of sharp %2").arg(blurred).arg(sharp)));
        QVERIFY2(veiled > 0.3 * sharp, qPrintable(QStringLiteral("veiled %1 of sharp %2").arg(veiled).arg(sharp)));
    }

    // The file field opens the file dialog on Return, the keypad's Enter and Space pressed on the window
    // while it holds the focus, and on no other key.
    void fileFieldKeysOpenTheDialog_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QSize>("size");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << QSize(1920, 1080);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << QSize(1280, 720);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true << QSize(1280, 720);
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false << QSize(1280, 720);
        QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << false << QSize(1280, 720);
    }

    void fileFieldKeysOpenTheDialog()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        QFETCH(QSize, size);
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(size));
        auto *local = new LocalPlaylistPage({{QStringLiteral("name"), QStringLiteral("Local list")},
                                             {QStringLiteral("url"), QStringLiteral("/home/user/lists/my.list.m3u8")}},
                                            0);
        QVERIFY(harness->show(local));
        // The name field has the focus once the page is shown; Tab moves it on to the file field.
        QQuickItem *name = item(QStringLiteral("nameField"));
        QTRY_VERIFY(name->hasActiveFocus());
        QTest::keyClick(harness->window(), Qt::Key_Tab);
        QQuickItem *field = item(QStringLiteral("fileField"));
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(local->controller()->form()->focusedField(), int(LocalPlaylistFocus::FileField));
        QObject *dialog = harness->view()->findChild<QObject *>(QStringLiteral("fileDialog"));
        QVERIFY(dialog);
        harness->settle();
        harness->grab(QStringLiteral("local-playlist-file-focused-%1x%2").arg(size.width()).arg(size.height()));
        QSignalSpy asked(local->controller()->form(), &LocalPlaylistFocus::fileDialogRequested);
        QTest::keyClick(harness->window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(asked.size(), opens ? 1 : 0);
        if (opens) {
            QTRY_VERIFY(dialog->property("visible").toBool());
            harness->grab(QStringLiteral("local-playlist-file-dialog-%1x%2").arg(size.width()).arg(size.height()));
            QMetaObject::invokeMethod(dialog, "reject");
            QTRY_VERIFY(!dialog->property("visible").toBool());
        } else {
            QTest::qWait(50);
            QVERIFY(!dialog->property("visible").toBool());
        }
        harness->settle();
    }

    // A tile is one target, its name included: pointing at a stored profile's name, below its circle,
    // lights the tile (its edit badge shows), as pointing at the circle does.
    void theNameIsPartOfTheTile()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1920, 1080)));
        QVERIFY(harness->show(new Profiles()));
        QQuickItem *stored = item(QStringLiteral("tile_profile_1"));
        QVERIFY(stored);
        QTRY_COMPARE(stored->opacity(), 1.0);
        QTest::mouseMove(harness->window(), QPoint(2, 2));
        QTRY_COMPARE(item(QStringLiteral("editBadge_1"))->opacity(), 0.0);
        const QPoint name = nameOf(stored);
        QVERIFY(name.y() > sceneRect(findItem(stored, QStringLiteral("tileCircle"))).bottom());
        QTest::mouseMove(harness->window(), name);
        QTRY_COMPARE(item(QStringLiteral("editBadge_1"))->opacity(), 1.0);
        QTest::mouseMove(harness->window(), QPoint(2, 2));
    }

private:
    // Where the keyboard is, for a failed focus check.
    QString focusReport() const
    {
        QQuickWindow *w = harness->window();
        QQuickItem *focused = w->activeFocusItem();
        return QStringLiteral("window active: %1, focus on: %2 (%3)")
            .arg(w->isActive())
            .arg(focused ? focused->objectName() : QStringLiteral("nothing"),
                 focused ? QString::fromLatin1(focused->metaObject()->className()) : QString());
    }

    void click(QQuickItem *target) const
    {
        QVERIFY(target);
        QTest::mouseClick(harness->window(), Qt::LeftButton, {}, sceneRect(target).center().toPoint());
    }

    int requestsFor(const QString &path) const
    {
        int n = 0;
        for (const FixtureRequest &r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }

    // The requests for playlists (the hub's own requests left out).
    int playlistRequests() const
    {
        int n = 0;
        for (const FixtureRequest &r : server.requests())
            n += r.path.endsWith(QLatin1String(".m3u")) ? 1 : 0;
        return n;
    }

    // The hub on top once its figures are counted (nothing before).
    HomePage *countedHub() const
    {
        auto *hub = qobject_cast<HomePage *>(harness->navigation()->currentPage());
        return hub && !hub->countsLoading() && pageView(harness->window()->contentItem(), hub) ? hub : nullptr;
    }

    // The figure the hub's tile at index shows.
    QString figureShown(int index) const
    {
        QQuickItem *tile = item(QStringLiteral("tile") + QString::number(index));
        QQuickItem *figure = tile ? findItem(tile, QStringLiteral("countText")) : nullptr;
        return figure ? figure->property("text").toString() : QString();
    }

    // The tile of the stored profile of that name, once the tiles have come in (nothing before).
    QQuickItem *tileOf(Profiles *screen, const QString &name) const
    {
        int position = -1;
        if (!QTest::qWaitFor([&] {
                const QVariantList rows = screen->displayRows();
                for (int i = 1; i < rows.size(); ++i) {
                    if (rows.at(i).toMap().value(QStringLiteral("name")).toString() == name)
                        position = i;
                }
                return position > 0;
            }))
            return nullptr;
        QQuickItem *tile = nullptr;
        if (!QTest::qWaitFor([&] {
                tile = item(QStringLiteral("tile_profile_") + QString::number(position));
                return tile && tile->opacity() == 1.0;
            }))
            return nullptr;
        return tile;
    }

    // Clicks the tile of the stored profile of that name, once the tiles have come in.
    bool openTile(Profiles *screen, const QString &name) const
    {
        if (!harness->waitForView(screen))
            return false;
        QQuickItem *tile = tileOf(screen, name);
        if (!tile)
            return false;
        QTest::mouseClick(harness->window(), Qt::LeftButton, {}, sceneRect(findItem(tile, QStringLiteral("tileCircle"))).center().toPoint());
        return true;
    }

    // A point on a tile's name, below its circle.
    QPoint nameOf(QQuickItem *tile) const
    {
        const QRectF area = sceneRect(tile);
        const QRectF circle = sceneRect(findItem(tile, QStringLiteral("tileCircle")));
        return QPoint(qRound(area.center().x()), qRound(std::max(circle.bottom() + 4, area.bottom() - 8)));
    }
};

QTEST_MAIN(TstProfileViews)
#include "tst_profile_views.moc"
