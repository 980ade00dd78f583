#include "app/ApplicationRoot.h"
#include "l10n/Localization.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "player/ShortSoundPlayer.h"
#include "screens/profiles/LocalPlaylistPage.h"
#include "screens/profiles/NewCheckM3UPage.h"
#include "screens/profiles/Profiles.h"
#include "screens/profiles/Xtreamcodes.h"
#include "services/ProfileStore.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

} // namespace

// The profiles screen and the three source pages in the application's root window, at two sizes and in
// English and Arabic; a few items and pixels are checked, and the images are kept when
// QORVEX_SCREENSHOT_DIR names a folder.
class TstProfileViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> data;
    std::unique_ptr<ApplicationRoot> root;
    QQuickWindow *window = nullptr;

    void showAt(QSize size)
    {
        window->resize(size);
        QTRY_COMPARE(window->size(), size);
        QTRY_COMPARE(root->scaling()->windowWidth(), qreal(size.width()));
    }

    QQuickItem *item(const QString &name) const { return findItem(window->contentItem(), name); }

    void show(Page *page)
    {
        root->navigation()->clearAndPush(page, {Transition::None});
        QTest::qWait(1500); // entrance animations
    }

private Q_SLOTS:
    void initTestCase()
    {
        loadBundledFonts();
        data = std::make_unique<test::TempDataDir>();
        Preferences::resetInstance();
        qputenv("QORVEX_API_ENDPOINT", "http://127.0.0.1:1/qorvex/api.php");
        HostWindow::setQuitHandler([] {});
        ShortSoundPlayer::setAudioOutput(QStringLiteral("null"));
        root = std::make_unique<ApplicationRoot>();
        QVERIFY(root->start());
        window = root->window();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ProfileStore store;
        store.saveProfileLocally("Family", "http://a/list.m3u", "", "", "m3u_a", "m3u_without_credentials");
        store.saveProfileLocally("Sports", "http://panel:8080", "user", "pw", "m3u_b", "xtream");
        store.saveProfileLocally("قنواتي", "http://c/list.m3u", "", "", "m3u_c", "m3u_without_credentials");
    }

    void cleanupTestCase()
    {
        root.reset();
    }

    void pages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (const QSize &size : {QSize(1920, 1080), QSize(800, 600)})
                QTest::addRow("%s_%dx%d", qPrintable(language), size.width(), size.height()) << language << size;
        }
    }

    void pages()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
        Localization::instance()->setLanguage(language);
        showAt(size);

        show(new Profiles());
        QVERIFY(item(QStringLiteral("tile_add_-1")));
        QVERIFY(item(QStringLiteral("tile_demo_0")));
        QQuickItem *third = item(QStringLiteral("tile_profile_3"));
        QVERIFY(third);
        QTRY_VERIFY(third->opacity() > 0.99);
        QVERIFY(item(QStringLiteral("deleteBadge_1"))->isVisible());
        // The pointer of the virtual screen may rest over a tile: move it to a corner first.
        QTest::mouseMove(window, QPoint(2, 2));
        QTRY_COMPARE(item(QStringLiteral("editBadge_1"))->opacity(), 0.0);
        QVERIFY(!item(QStringLiteral("deleteBadge_0"))->isVisible());
        grabAndKeep(window, QStringLiteral("profiles_") + tag);

        auto *add = new NewCheckM3UPage();
        show(add);
        add->controller()->setM3uUrl(QStringLiteral("http://example.invalid/list.m3u"));
        add->controller()->submit(); // keeps the busy state briefly; the error line below is set directly
        QTest::qWait(100);
        grabAndKeep(window, QStringLiteral("entry_add_busy_") + tag);

        auto *edit = new NewCheckM3UPage({{QStringLiteral("url"), QStringLiteral("KEY-1")}}, true, 0);
        show(edit);
        edit->controller()->setXtreamMode(true);
        edit->controller()->setServerUrl(QStringLiteral("http://panel.example:8080"));
        edit->controller()->submit(); // user name and password empty: the error line
        QTest::qWait(300);
        QVERIFY(item(QStringLiteral("errorLine"))->isVisible());
        grabAndKeep(window, QStringLiteral("entry_edit_xtream_error_") + tag);

        auto *xtream = new Xtreamcodes({{QStringLiteral("name"), QStringLiteral("Sports")},
                                        {QStringLiteral("username"), QStringLiteral("user")},
                                        {QStringLiteral("password"), QStringLiteral("pw")},
                                        {QStringLiteral("serverUrl"), QStringLiteral("http://panel:8080")}},
                                       1);
        show(xtream);
        grabAndKeep(window, QStringLiteral("xtream_") + tag);

        auto *local = new LocalPlaylistPage({{QStringLiteral("name"), QStringLiteral("Local list")},
                                             {QStringLiteral("url"), QStringLiteral("/home/user/lists/my.list.m3u8")},
                                             {QStringLiteral("profileId"), QStringLiteral("local_1")}},
                                            0);
        show(local);
        grabAndKeep(window, QStringLiteral("local_") + tag);
    }
};

QTEST_MAIN(TstProfileViews)
#include "tst_profile_views.moc"
