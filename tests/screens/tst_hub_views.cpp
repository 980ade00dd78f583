#include "platform/AppSettings.h"
#include "app/ApplicationRoot.h"
#include "l10n/Localization.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "screens/home/HomeLayout.h"
#include "screens/home/HomePage.h"
#include "screens/matches/MatchesPage.h"
#include "screens/plans/UpgradeScreen.h"
#include "screens/settings/SettingsPage.h"
#include "services/ApiService.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/PosterPictures.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// The hub's views keep hidden twins of some items; only visible ones count here.
QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    return findItem(item, name, true);
}

QRect pixelRect(QQuickItem *item)
{
    return sceneRect(item).toAlignedRect();
}

// Pixels of the image inside rect that satisfy the test.
template <typename Test>
int countPixels(const QImage &image, QRect rect, Test test)
{
    rect = rect.intersected(image.rect());
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (test(QColor(image.pixel(x, y))))
                ++n;
    return n;
}

bool nearWhite(QColor c)
{
    return c.red() > 220 && c.green() > 220 && c.blue() > 220;
}

bool near(QColor c, QColor target, int tolerance)
{
    return qAbs(c.red() - target.red()) <= tolerance && qAbs(c.green() - target.green()) <= tolerance
        && qAbs(c.blue() - target.blue()) <= tolerance;
}

} // namespace

// The hub, settings, matches and plans pages in the application's own root window under Xvfb: a few
// pixels and geometries are checked; with QORVEX_SCREENSHOT_DIR set, every image is kept there.
class TstHubViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    FixtureServer server;
    std::unique_ptr<MakerServer> maker;
    std::unique_ptr<RootWindow> harness;
    QQuickWindow *window = nullptr;

    void showAt(QSize size) { QVERIFY(harness->resize(size)); }

    QQuickItem *viewItem(const QString &name) const { return harness->item(name, true); }

    void open(Page *page) { QVERIFY(harness->show(page)); }

    QImage grabHub(const QString &name) const { return harness->grab(name); }

private Q_SLOTS:
    void initTestCase()
    {
        loadBundledFonts();
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
        QVERIFY(server.start());
        maker = std::make_unique<MakerServer>(server);
        maker->setPanelReply(QStringLiteral("get_live_categories"), MakerServer::categoryList(40));
        maker->setPanelReply(QStringLiteral("get_vod_categories"), MakerServer::categoryList(100));
        maker->setPanelReply(QStringLiteral("get_series_categories"), MakerServer::categoryList(12));
        ApiService::resetForTests();
        ApiService::setBaseUrl(maker->apiUrl());
        HostWindow::setQuitHandler([] {});
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        window = harness->window();
    }

    void cleanupTestCase()
    {
        harness.reset();
        Localization::instance()->setLanguage(QStringLiteral("en"));
        Preferences::resetInstance();
    }

    void hub_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *profile : {"demo", "xtream"})
            for (const char *language : {"en", "ar"})
                for (QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(800, 600)})
                    QTest::addRow("%s-%s-%dx%d", profile, language, size.width(), size.height())
                        << QString::fromLatin1(profile) << QString::fromLatin1(language) << size;
    }

    void hub()
    {
        QFETCH(QString, profile);
        QFETCH(QString, language);
        QFETCH(QSize, size);

        Localization::instance()->setLanguage(language);
        ProfileArguments args;
        if (profile == QLatin1String("demo")) {
            args.profileId = QStringLiteral("demo_profile");
            args.isDemo = true;
        } else {
            args.serverUrl = server.baseUrl();
            args.username = QStringLiteral("user");
            args.password = QStringLiteral("pass");
            args.profileId = QStringLiteral("xtream_1_0badf00d");
        }
        showAt(size);
        QTest::mouseMove(window, QPoint(size.width() - 2, size.height() - 2)); // over no tile
        auto *hub = new HomePage(args);
        hub->setClock([] { return QDateTime(QDate(2025, 6, 14), QTime(20, 45)); });
        open(hub);
        QTRY_VERIFY_WITH_TIMEOUT(!hub->countsLoading(), 5000);
        QTRY_COMPARE(hub->matchesCount(), 3);
        harness->settle(); // the entrance animation has ended

        const QImage shot = grabHub(QStringLiteral("hub-%1-%2-%3x%4").arg(profile, language).arg(size.width()).arg(size.height()));
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.size(), size);

        const int expectedTiles = 4; // the demo counts one series; an account always offers Series
        for (int i = 0; i < expectedTiles; ++i)
            QVERIFY2(viewItem(QStringLiteral("tile%1").arg(i)), qPrintable(QStringLiteral("tile %1").arg(i)));
        // The layout the page decided is the one drawn.
        HomeLayout *layout = hub->layout();
        QQuickItem *tile0 = viewItem(QStringLiteral("tile0"));
        QQuickItem *tile1 = viewItem(QStringLiteral("tile1"));
        QCOMPARE(tile0->width(), layout->tileWidth());
        const QRect r0 = pixelRect(tile0), r1 = pixelRect(tile1);
        if (layout->tilesInOneRow() || r0.width() * 4 < size.width())
            QCOMPARE(r0.top(), r1.top());
        // Arabic mirrors the row: the first tile stands to the right of the second.
        if (language == QLatin1String("ar") && r0.top() == r1.top())
            QVERIFY(r0.left() > r1.left());
        else if (r0.top() == r1.top())
            QVERIFY(r0.left() < r1.left());

        // The fallback icon of the matches tile is drawn in white inside its ring.
        QQuickItem *ring = findVisible(tile0, QStringLiteral("iconRing"));
        QVERIFY(ring);
        QVERIFY(countPixels(shot, pixelRect(ring), nearWhite) > 10);
        // The figures as formatted.
        QQuickItem *count1 = findVisible(tile1, QStringLiteral("countText"));
        QCOMPARE(count1->property("text").toString(), profile == QLatin1String("demo") ? QStringLiteral("0") : QStringLiteral("1.2K"));
        QCOMPARE(findVisible(viewItem(QStringLiteral("tile2")), QStringLiteral("countText"))->property("text").toString(),
                 profile == QLatin1String("demo") ? QStringLiteral("5") : QStringLiteral("7.5K"));
        // The clock, always in English.
        QQuickItem *clock = viewItem(QStringLiteral("clock"));
        QVERIFY(clock);
        QCOMPARE(hub->dateText(), QStringLiteral("Saturday, Jun 14"));
        // The banner takes no space.
        QVERIFY(!viewItem(QStringLiteral("banner")));
        // The live tile's chip carries the accent dot.
        QVERIFY(findVisible(tile1, QStringLiteral("liveDot")));
        QVERIFY(!findVisible(tile0, QStringLiteral("liveDot")));
    }

    void hubHighlight()
    {
        Localization::instance()->setLanguage(QStringLiteral("en"));
        showAt(QSize(1280, 720));
        ProfileArguments args;
        args.isDemo = true;
        auto *hub = new HomePage(args);
        open(hub);
        QQuickItem *tile2 = viewItem(QStringLiteral("tile2"));
        QVERIFY(tile2);
        const QPoint centre = pixelRect(tile2).center();
        QTest::mouseMove(window, centre);
        QTRY_COMPARE(hub->focusedIndex(), 2);
        harness->settle();
        const QImage shot = grabHub(QStringLiteral("hub-demo-en-1280x720-hover"));
        // The highlighted tile's underline shows in its accent colour.
        QQuickItem *underline = findVisible(tile2, QStringLiteral("underline"));
        QVERIFY(underline);
        QVERIFY(countPixels(shot, pixelRect(underline), [](QColor c) { return near(c, QColor(0x9B, 0x6B, 0xFF), 40); }) > 5);
        // Enter on a focused tile opens nothing; a click opens the Movies screen.
        tile2->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(harness->navigation()->depth(), 1);
        QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        QTRY_COMPARE(harness->navigation()->currentPage()->pageKind(), QStringLiteral("MoviesScreen"));
    }

    // A tile's shimmer and pulse stand still while a page covers the hub and go on from where they
    // stood when it shows again, not from their start.
    void hubTileMotionsResume()
    {
        Localization::instance()->setLanguage(QStringLiteral("en"));
        showAt(QSize(1280, 720));
        ProfileArguments args;
        args.profileId = QStringLiteral("demo_profile");
        args.isDemo = true;
        auto *hub = new HomePage(args);
        open(hub);
        QQuickItem *hubView = harness->view();
        QQuickItem *tile = viewItem(QStringLiteral("tile1"));
        QVERIFY(hubView && tile);
        const auto shimmer = [&] { return tile->property("shimmer").toReal(); };
        const auto pulse = [&] { return tile->property("pulse").toReal(); };
        harness->holdAnimations();
        const auto instantAgain = qScopeGuard([&] { harness->setInstantAnimations(true); });
        // Both well away from their start, so that a start again shows.
        QVERIFY(harness->stepAnimationsUntil([&] { return shimmer() > 0.3 && shimmer() < 0.7 && pulse() > 0.3; }, 15000));

        harness->navigation()->push(new UpgradeScreen, {Transition::None});
        QVERIFY(harness->stepAnimationsUntil([&] { return !hubView->isVisible(); }, 3000));
        const qreal shimmerHidden = shimmer(), pulseHidden = pulse();
        harness->stepAnimations(1000);
        QCOMPARE(shimmer(), shimmerHidden);
        QCOMPARE(pulse(), pulseHidden);

        harness->navigation()->pop();
        QVERIFY(harness->stepAnimationsUntil([&] { return hubView->isVisible(); }, 3000));
        harness->stepAnimations(32);
        // A frame or two on from where they stood (the shimmer runs 3 s, the pulse 1.2 s each way).
        QVERIFY2(shimmer() >= shimmerHidden && shimmer() - shimmerHidden < 0.05,
                 qPrintable(QStringLiteral("shimmer %1 after %2").arg(shimmer()).arg(shimmerHidden)));
        QVERIFY2(qAbs(pulse() - pulseHidden) < 0.1, qPrintable(QStringLiteral("pulse %1 after %2").arg(pulse()).arg(pulseHidden)));
        // And they go on.
        harness->stepAnimations(500);
        QVERIFY(shimmer() > shimmerHidden + 0.1);
    }

    // Frosted glass: a sharp edge of the page's background comes out soft behind a card, where it lies
    // in the page, and stays sharp on the free page beside it. Blurred with a standard deviation of 10, a
    // step spreads from 20 % to 80 % of its height over 2 x 0.84 x 10 = 17 pixels.
    void frostedGlass_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("card");
        for (const char *language : {"en", "ar"}) {
            QTest::addRow("hub-%s", language) << "hub" << language << "tile0";
            QTest::addRow("settings-%s", language) << "settings" << language << "settingsTile0";
            QTest::addRow("plans-%s", language) << "plans" << language << "planCard_Basic";
        }
        // Drawn larger about its centre.
        QTest::addRow("plans-en-popular") << "plans" << "en" << "planCard_Premium";
    }

    void frostedGlass()
    {
        QFETCH(QString, screen);
        QFETCH(QString, language);
        QFETCH(QString, card);
        Localization::instance()->setLanguage(language);
        showAt(QSize(1280, 720));
        QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2)); // over no card
        if (screen == QLatin1String("hub")) {
            ProfileArguments args;
            args.profileId = QStringLiteral("demo_profile");
            args.isDemo = true;
            open(new HomePage(args));
        } else if (screen == QLatin1String("settings")) {
            SettingsArguments args;
            args.profileId = QStringLiteral("demo_profile");
            args.isDemo = true;
            open(new SettingsPage(args));
        } else {
            open(new UpgradeScreen);
        }
        harness->settle(); // the entrance has ended
        grabHub(QStringLiteral("glass-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QQuickItem *background = viewItem(QStringLiteral("pageBackground"));
        QQuickItem *cardItem = viewItem(card);
        QVERIFY(background && cardItem);
        QQuickItem *glassItem = findVisible(cardItem, QStringLiteral("frostedGlass"));
        QVERIFY(glassItem);
        const QRect glass = pixelRect(glassItem);

        // A white band over the top of the background, down to a sharp edge across the card's lower part
        // (below its content).
        const int edgeY = glass.top() + qRound(glass.height() * (screen == QLatin1String("plans") ? 0.8 : 0.88));
        QQmlComponent component(harness->root()->engine());
        component.setData("import QtQuick\nRectangle { color: \"white\" }", QUrl());
        std::unique_ptr<QQuickItem> band(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(band, qPrintable(component.errorString()));
        band->setParentItem(background);
        const QPointF bandEnd = background->mapFromScene(QPointF(window->width(), edgeY));
        band->setSize(QSizeF(bandEnd.x(), bandEnd.y()));
        harness->settle();
        const QImage shot = grabHub(QStringLiteral("glass-%1-band").arg(QString::fromLatin1(QTest::currentDataTag())));

        // The column at x about the edge: how many of its pixels lie between 20 % and 80 % of the step
        // (-1 when there is no step), and the row where it crosses the middle.
        struct Step { int spread; int middle; };
        const auto stepAt = [&](int x) {
            QList<int> values;
            for (int y = edgeY - 25; y <= edgeY + 25; ++y)
                values << qGreen(shot.pixel(x, y));
            const int lo = *std::min_element(values.cbegin(), values.cend());
            const int hi = *std::max_element(values.cbegin(), values.cend());
            if (hi - lo < 20)
                return Step{-1, -1};
            const qreal mid = (lo + hi) / 2.0;
            const int middle = edgeY - 25 + int(std::find_if(values.cbegin(), values.cend(), [&](int v) { return v < mid; }) - values.cbegin());
            return Step{int(std::count_if(values.cbegin(), values.cend(), [&](int v) {
                            return v > lo + 0.2 * (hi - lo) && v < lo + 0.8 * (hi - lo);
                        })),
                        middle};
        };
        // Beside: the free page at the start edge of the window; behind: an eighth into the card from its
        // start side, clear of its content.
        const bool rtl = language == QLatin1String("ar");
        const Step beside = stepAt(rtl ? window->width() - 10 : 10);
        const Step behind = stepAt(rtl ? glass.right() - glass.width() / 8 : glass.left() + glass.width() / 8);
        QVERIFY2(beside.spread >= 0 && beside.spread <= 2, qPrintable(QStringLiteral("beside the card: %1").arg(beside.spread)));
        QVERIFY2(behind.spread >= 12 && behind.spread <= 24, qPrintable(QStringLiteral("behind the card: %1").arg(behind.spread)));
        // The blurred page lies where the page does: the soft edge is centred on the sharp one.
        QVERIFY2(qAbs(behind.middle - edgeY) <= 3 && qAbs(beside.middle - edgeY) <= 1,
                 qPrintable(QStringLiteral("edge at %1, beside at %2, behind at %3").arg(edgeY).arg(beside.middle).arg(behind.middle)));
        band.reset();
    }

    // The settings grid stands 16 in from its sides (scaled by width) and 20 below its top and above its
    // end (scaled by height), inside its scrolled area; a tile's content column 20 in from its frame.
    void settingsGridMargins_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en-1920x1080") << "en" << QSize(1920, 1080);
        QTest::newRow("en-800x600") << "en" << QSize(800, 600);
        QTest::newRow("ar-1280x720") << "ar" << QSize(1280, 720);
    }

    void settingsGridMargins()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        Localization::instance()->setLanguage(language);
        showAt(size);
        QTest::mouseMove(window, QPoint(size.width() - 2, size.height() - 2)); // over no tile
        SettingsArguments args;
        args.profileId = QStringLiteral("demo_profile");
        args.isDemo = true;
        auto *page = new SettingsPage(args);
        open(page);
        harness->settle(); // the entrance has ended
        const Scaling *scaling = harness->scaling();
        const qreal side = scaling->w(16), end = scaling->h(20);
        QQuickItem *grid = viewItem(QStringLiteral("settingsGrid"));
        QVERIFY(grid);
        const QRectF area = sceneRect(grid);
        const bool rtl = language == QLatin1String("ar");
        const int last = page->menuItems().size() - 1;
        const auto tileRect = [&](int i) { return sceneRect(viewItem(QStringLiteral("settingsTile%1").arg(i))); };

        // The first row: 16 in from the start side, 20 below the top; the last tile of the first row 16
        // in from the end side.
        const QRectF first = tileRect(0), rowEnd = tileRect(page->columns() - 1);
        QCOMPARE_LE(qAbs((rtl ? area.right() - first.right() : first.left() - area.left()) - side), 0.5);
        QCOMPARE_LE(qAbs((rtl ? rowEnd.left() - area.left() : area.right() - rowEnd.right()) - side), 0.5);
        QCOMPARE_LE(qAbs(first.top() - area.top() - end), 0.5);
        // Scrolled to its end, the last row stands 20 above the end of what scrolls (the grid's bottom
        // when the tiles do not fit).
        const qreal scrolled = grid->property("contentHeight").toReal();
        grid->setProperty("contentY", qMax<qreal>(0, scrolled - grid->height()));
        harness->settle();
        QCOMPARE_LE(qAbs(area.top() + qMin(scrolled, grid->height()) - tileRect(last).bottom() - end), 0.5);
        grid->setProperty("contentY", 0);

        // The content column of a tile: 20 in from each side (scaled by width) and from the top and the
        // bottom (scaled by height).
        QQuickItem *tile = viewItem(QStringLiteral("settingsTile0"));
        QQuickItem *content = findVisible(tile, QStringLiteral("settingsTileContent"));
        QVERIFY(content);
        const QRectF frame = sceneRect(tile), column = sceneRect(content);
        QCOMPARE_LE(qAbs(column.left() - frame.left() - scaling->w(20)), 0.5);
        QCOMPARE_LE(qAbs(frame.right() - column.right() - scaling->w(20)), 0.5);
        QCOMPARE_LE(qAbs(column.top() - frame.top() - scaling->h(20)), 0.5);
        QCOMPARE_LE(qAbs(frame.bottom() - column.bottom() - scaling->h(20)), 0.5);
    }

    void settings_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("columns");
        QTest::newRow("en-1920x1080") << "en" << QSize(1920, 1080) << 4;
        QTest::newRow("en-1280x720") << "en" << QSize(1280, 720) << 3;
        QTest::newRow("en-800x600") << "en" << QSize(800, 600) << 2;
        QTest::newRow("ar-1280x720") << "ar" << QSize(1280, 720) << 3;
    }

    void settings()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        QFETCH(int, columns);
        Localization::instance()->setLanguage(language);
        showAt(size);
        QTest::mouseMove(window, QPoint(size.width() - 2, size.height() - 2));
        SettingsArguments args;
        args.profileId = QStringLiteral("demo_profile");
        args.isDemo = true;
        auto *page = new SettingsPage(args);
        open(page);
        QCOMPARE(page->columns(), columns);
        const QImage shot = grabHub(QStringLiteral("settings-%1-%2x%3").arg(language).arg(size.width()).arg(size.height()));
        QQuickItem *locked = viewItem(QStringLiteral("settingsTile1"));
        QVERIFY(locked);
        QQuickItem *ribbon = findVisible(locked, QStringLiteral("soonRibbon"));
        QVERIFY(ribbon);
        QVERIFY(countPixels(shot, pixelRect(ribbon), [](QColor c) { return c.red() > 200 && c.green() < 120 && c.blue() < 120; }) > 20);
        QVERIFY(!findVisible(viewItem(QStringLiteral("settingsTile0")), QStringLiteral("soonRibbon")));
        QQuickItem *t0 = viewItem(QStringLiteral("settingsTile0"));
        QQuickItem *t1 = viewItem(QStringLiteral("settingsTile1"));
        if (columns > 1)
            QCOMPARE(pixelRect(t0).top(), pixelRect(t1).top());
        QVERIFY(qAbs(t0->width() / t0->height() - page->aspectRatio()) < 0.01);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "ar"})
            for (QSize size : {QSize(1280, 720), QSize(800, 600)})
                QTest::addRow("%s-%dx%d", language, size.width(), size.height()) << QString::fromLatin1(language) << size;
    }

    void matches()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const bool rtl = language == QLatin1String("ar");
        Localization::instance()->setLanguage(language);
        showAt(size);
        // The teams' logos come from this machine, each its own colour.
        QByteArray reply = MakerServer::defaultMatches();
        const QColor homeColour = QColor::fromHsv((1 * 47) % 360, 160, 200);
        const QColor awayColour = QColor::fromHsv((4 * 47) % 360, 160, 200);
        for (auto [name, n] : {std::pair{"a", 1}, std::pair{"z", 4}}) {
            const QString path = QStringLiteral("/logo/%1.png").arg(QLatin1String(name));
            server.route("GET", path, FixtureResponse::text(posterPng(n, QSize(64, 64)), "image/png"));
            reply.replace(QByteArray("http://img.example/") + name + ".png", server.url(path).toString().toUtf8());
        }
        QVERIFY(!reply.contains("img.example"));
        maker->setMatchesReply(FixtureResponse::json(reply));
        auto *page = new MatchesPage();
        open(page);
        QTRY_COMPARE(page->bodyState(), QStringLiteral("list"));
        // The first card: Al Ahly (home, its logo a.png) 2 - 1 Zamalek (away, z.png), live.
        QQuickItem *tile = viewItem(QStringLiteral("matchTile"));
        QVERIFY(tile);
        QQuickItem *homeLogo = findVisible(tile, QStringLiteral("homeLogo"));
        QQuickItem *awayLogo = findVisible(tile, QStringLiteral("awayLogo"));
        QVERIFY(homeLogo && awayLogo);
        const auto logoShown = [](QQuickItem *square) {
            const auto images = square->findChildren<QQuickItem *>();
            return std::any_of(images.begin(), images.end(), [](QQuickItem *i) {
                return i->inherits("QQuickImage") && i->property("status").toInt() == 1 /* Image.Ready */;
            });
        };
        QTRY_VERIFY(logoShown(homeLogo) && logoShown(awayLogo));
        harness->settle();
        const QImage shot = grabHub(QStringLiteral("matches-%1-%2x%3").arg(language).arg(size.width()).arg(size.height()));

        // The summary: the counts as the page words them, on the blue gradient.
        QQuickItem *summary = viewItem(QStringLiteral("summaryCard"));
        QVERIFY(summary);
        QCOMPARE(viewItem(QStringLiteral("liveCountText"))->property("text").toString(), QStringLiteral("1 LIVE"));
        QCOMPARE(viewItem(QStringLiteral("upcomingCountText"))->property("text").toString(), QStringLiteral("1"));
        // A diagonal gradient from the top-left corner (0xFF1E5CFF) through 0xFF3B82F6 to the bottom-right
        // (0xFF7C4DFF): each point shows the colour of its place along that diagonal. Read in the card's
        // inner margin, where nothing is written, at both ends of its top and bottom edges (past the
        // rounded corners) and in the middle of the bottom edge.
        const QRect card = pixelRect(summary);
        const auto diagonal = [&](QPoint p) {
            const QPointF d = QPointF(p) + QPointF(0.5, 0.5) - card.topLeft();
            const qreal t = (d.x() * card.width() + d.y() * card.height()) / qreal(card.width() * card.width() + card.height() * card.height());
            const auto mix = [](QColor a, QColor b, qreal f) {
                return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f, a.greenF() + (b.greenF() - a.greenF()) * f,
                                        a.blueF() + (b.blueF() - a.blueF()) * f);
            };
            return t < 0.5 ? mix(QColor(0x1E, 0x5C, 0xFF), QColor(0x3B, 0x82, 0xF6), t / 0.5)
                           : mix(QColor(0x3B, 0x82, 0xF6), QColor(0x7C, 0x4D, 0xFF), (t - 0.5) / 0.5);
        };
        const int corner = qCeil(summary->property("radius").toReal());
        QVERIFY(corner > 0);
        for (QPoint p : {QPoint(card.left() + corner, card.top() + 3), QPoint(card.right() - corner, card.top() + 3),
                         QPoint(card.left() + corner, card.bottom() - 3), QPoint(card.right() - corner, card.bottom() - 3),
                         QPoint(card.center().x(), card.bottom() - 3)}) {
            const QColor seen = shot.pixelColor(p);
            QVERIFY2(near(seen, diagonal(p), 4), qPrintable(QStringLiteral("at %1,%2 of the card %3, expected %4")
                                                                .arg(p.x() - card.left()).arg(p.y() - card.top())
                                                                .arg(seen.name(), diagonal(p).name())));
        }

        QQuickItem *chip = viewItem(QStringLiteral("statusChip"));
        QVERIFY(chip);
        QVERIFY(countPixels(shot, pixelRect(chip), [](QColor c) { return near(c, QColor(0xEB, 0x3D, 0x4D), 30); }) > 20);

        // Home, centre box and away from the start edge of the card: home on the left in English, on
        // the right in Arabic; each logo at its own edge of the card's content, the centre box in the middle.
        const QRectF tileRect = sceneRect(tile);
        const QRectF home = sceneRect(homeLogo);
        const QRectF away = sceneRect(awayLogo);
        const qreal margin = harness->scaling()->r(16);
        QCOMPARE(home.center().x() > away.center().x(), rtl);
        QVERIFY(qAbs((rtl ? tileRect.right() - home.right() : home.left() - tileRect.left()) - margin) < 1);
        QVERIFY(qAbs((rtl ? away.left() - tileRect.left() : tileRect.right() - away.right()) - margin) < 1);
        QQuickItem *centre = findVisible(tile, QStringLiteral("centreBox"));
        QVERIFY(centre);
        QVERIFY(qAbs(sceneRect(centre).center().x() - tileRect.center().x()) < 1);
        // The logos drawn are the teams' own: the home colour where the home logo stands.
        const auto showsColour = [&](const QRectF &r, QColor c) {
            const QRect inner = r.toAlignedRect().adjusted(3, 3, -3, -3);
            return countPixels(shot, inner, [&](QColor p) { return near(p, c, 12); }) > inner.width() * inner.height() / 3;
        };
        QVERIFY(showsColour(home, homeColour));
        QVERIFY(showsColour(away, awayColour));
        // The score "2 - 1": the home score on the home team's side of the centre box.
        QQuickItem *homeScore = findVisible(tile, QStringLiteral("homeScoreText"));
        QQuickItem *awayScore = findVisible(tile, QStringLiteral("awayScoreText"));
        QVERIFY(homeScore && awayScore);
        QCOMPARE(homeScore->property("text").toString(), QStringLiteral("2"));
        QCOMPARE(awayScore->property("text").toString(), QStringLiteral("1"));
        QCOMPARE(sceneRect(homeScore).center().x() > sceneRect(awayScore).center().x(), rtl);
        QCOMPARE(sceneRect(homeScore).center().x() > sceneRect(centre).center().x(), rtl);
        Localization::instance()->setLanguage(QStringLiteral("en"));
    }

    void plans_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("800x600") << QSize(800, 600);
    }

    void plans()
    {
        QFETCH(QSize, size);
        Localization::instance()->setLanguage(QStringLiteral("en"));
        showAt(size);
        auto *page = new UpgradeScreen();
        open(page);
        QCOMPARE(page->plansInRow(), size.width() >= 900);
        const QImage shot = grabHub(QStringLiteral("plans-%1x%2").arg(size.width()).arg(size.height()));
        QQuickItem *premium = viewItem(QStringLiteral("planCard_Premium"));
        QQuickItem *basic = viewItem(QStringLiteral("planCard_Basic"));
        QVERIFY(premium && basic);
        QVERIFY(premium->scale() > basic->scale());
        QVERIFY(findVisible(premium, QStringLiteral("popularBadge")));
        QVERIFY(!findVisible(basic, QStringLiteral("popularBadge")));
        if (page->plansInRow()) {
            QCOMPARE(pixelRect(basic).center().y(), pixelRect(premium).center().y());
            QQuickItem *button = findVisible(premium, QStringLiteral("choosePlanButton"));
            QVERIFY(countPixels(shot, pixelRect(button), [](QColor c) { return near(c, QColor(0xFF, 0xC1, 0x07), 30); }) > 50);
            QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(button).center());
            QTRY_COMPARE(harness->navigation()->overlayCount(), 1);
            harness->settle();
            grabHub(QStringLiteral("plans-contact-dialog-%1x%2").arg(size.width()).arg(size.height()));
            QQuickItem *number = harness->windowItem(QStringLiteral("supportNumber"), true);
            QVERIFY(number);
            QCOMPARE(number->property("text").toString(), AppSettings::supportNumber());
            harness->navigation()->goBack();
            QCOMPARE(harness->navigation()->overlayCount(), 0);
        } else {
            QVERIFY(pixelRect(basic).center().y() < pixelRect(premium).center().y());
        }
    }
};

QTEST_MAIN(TstHubViews)
#include "tst_hub_views.moc"
