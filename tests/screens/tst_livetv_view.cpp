// The Live TV screen in the application's root window under Xvfb (Mesa), against a loopback panel:
// opened from the hub, driven with the keys, a channel played with the real libmpv and the screen found
// as it was on the way back; the screen's layouts grabbed at two sizes in English and Arabic.
#include "app/ApplicationRoot.h"
#include "l10n/Localization.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "screens/home/HomePage.h"
#include "screens/livetv/LiveTvScreen.h"
#include "screens/player/WatchMoviePage.h"
#include "services/ApiService.h"
#include "services/catalogue/LiveTvCatalogue.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/MediaRoutes.h"
#include "support/ScrollSamples.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "support/XtreamPanel.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <clocale>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// A 30 s clip, so that the picture still moves while the test looks at it.
QString makeLongClip(const QString &folder)
{
    const QString path = folder + QStringLiteral("/live.ts");
    if (QFile::exists(path))
        return path;
    QDir().mkpath(folder);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=320x180:rate=25"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440"),
                  QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("-c:v"), QStringLiteral("mpeg2video"),
                  QStringLiteral("-c:a"), QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("mpegts"), path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

// A logo: a coloured plate with a light band, as PNG bytes.
QByteArray logoPng(int n)
{
    QImage image(150, 120, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv((n * 47) % 360, 170, 220));
    QPainter painter(&image);
    painter.fillRect(QRect(20, 50, 110, 20), QColor(255, 255, 255, 200));
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// The category names: flags, emblems and the globe, as a real panel mixes them.
const char *const kCategoryNames[] = {
    "News", "Sports France", "Kids", "Maroc TV", "Movies", "Music", "USA Entertainment", "Documentary",
    "Cooking", "Religious", "General", "Variety", "Canada", "Qatar Sports", "Iraq", "Germany",
    "Turkey", "India", "Spain", "Italy", "Lebanon", "Egypt", "UK Documentary", "Kuwait",
};
constexpr int kCategories = int(std::size(kCategoryNames));
constexpr int kBigCategory = 2;      // the id of "Sports France", second in the list
constexpr int kBigCategorySize = 63; // thirteen rows, the last one short

// How many channels the category with that id holds.
int channelsIn(int category)
{
    return category == kBigCategory ? kBigCategorySize : 3 + category % 4;
}

QJsonArray liveCategories()
{
    QJsonArray rows;
    for (int i = 0; i < kCategories; ++i)
        rows.append(QJsonObject{{QStringLiteral("category_id"), QString::number(i + 1)},
                                {QStringLiteral("category_name"), QString::fromUtf8(kCategoryNames[i])},
                                {QStringLiteral("parent_id"), 0}});
    return rows;
}

QJsonArray liveStreams(int category, int count, const QString &logoBase)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        const int id = category * 1000 + i;
        rows.append(QJsonObject{{QStringLiteral("num"), i + 1},
                                {QStringLiteral("name"), QStringLiteral("%1 Channel %2").arg(QString::fromUtf8(kCategoryNames[category - 1])).arg(i + 1)},
                                {QStringLiteral("stream_type"), QStringLiteral("live")},
                                {QStringLiteral("stream_id"), id},
                                {QStringLiteral("stream_icon"), i % 7 == 6 ? QString() : logoBase + QStringLiteral("/logo/%1.png").arg(id)},
                                {QStringLiteral("category_id"), QString::number(category)}});
    }
    return rows;
}

// Pixels (of a coarse sample) that differ between two images inside a rectangle.
int changedPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int changed = 0;
    for (int y = area.top() + 2; y < area.bottom() - 2; y += 4)
        for (int x = area.left() + 2; x < area.right() - 2; x += 4)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

// The item's drawn rectangle in the window, its scale included.
QRectF drawnRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool inside(const QRectF &inner, const QRectF &outer, qreal slack = 0.5)
{
    return inner.left() >= outer.left() - slack && inner.right() <= outer.right() + slack
        && inner.top() >= outer.top() - slack && inner.bottom() <= outer.bottom() + slack;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TstLiveTvView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    FixtureServer panelServer; // the panel, its /live/ streams and the logos
    FixtureServer makerServer; // the maker's server (the hub's matches)
    std::unique_ptr<XtreamPanel> panel;
    std::unique_ptr<MakerServer> maker;
    std::unique_ptr<RootWindow> harness;
    QQuickWindow *window = nullptr;

    ProfileArguments accountArguments() const
    {
        ProfileArguments args;
        args.serverUrl = panel->serverUrl();
        args.username = panel->username();
        args.password = panel->password();
        args.profileId = QStringLiteral("xtream_1_0badf00d");
        return args;
    }

    OpenedProfile account() const
    {
        return OpenedProfile::xtream(panel->serverUrl(), panel->username(), panel->password(),
                                     QStringLiteral("xtream_1_0badf00d"));
    }

    // Channel taps open a real player page whose player draws through the render API, without sound.
    static void useQuietPlayer(LiveTvScreen *screen)
    {
        screen->setPlayerPageFactory([](const QString &address, const QString &title) -> Page * {
            return new WatchMoviePage(address, title, std::nullopt, true, false, [](QObject *parent) {
                return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
            });
        });
    }

    QList<QString> livePaths() const
    {
        QList<QString> out;
        for (const FixtureRequest &r : panelServer.requests())
            if (r.path.startsWith(QLatin1String("/live/")))
                out.append(r.path);
        return out;
    }

    QQuickItem *item(const QString &name) const { return harness->item(name, true); }

    // The view's item that holds the keyboard focus lies inside the named item.
    bool focusInside(const QString &name) const
    {
        QQuickItem *target = item(name);
        for (QQuickItem *i = window->activeFocusItem(); i; i = i->parentItem())
            if (i == target)
                return true;
        return false;
    }

    QString focusDescription() const
    {
        QString out = QStringLiteral("active %1, focus window %2: ").arg(window->isActive()).arg(QGuiApplication::focusWindow() == window);
        for (QWindow *w : QGuiApplication::topLevelWindows())
            out += QStringLiteral("[%1 %2 %3] ").arg(QString::fromLatin1(w->metaObject()->className())).arg(w->isVisible()).arg(w->objectName());
        for (QQuickItem *i = window->activeFocusItem(); i; i = i->parentItem())
            out += QStringLiteral("%1(%2) < ").arg(QString::fromLatin1(i->metaObject()->className()), i->objectName());
        return out;
    }

    // Waits until the screen shows its categories and the selected one's channels.
    static bool waitForChannels(LiveTvScreen *screen, int categoryIndex, int channels)
    {
        auto *model = qobject_cast<QAbstractItemModel *>(screen->channelsModel());
        return QTest::qWaitFor([&] {
            return screen->selectedCategoryIndex() == categoryIndex && !screen->isLoadingChannels()
                && model->rowCount() == channels;
        }, 10000);
    }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window, k, modifiers);
        harness->settle();
    }

    // Plays whatever the key or click started, checks that the picture moves, and goes back with Escape.
    void playAndComeBack(LiveTvScreen *screen, const QString &expectedPath, const QString &shotName)
    {
        auto *player = qobject_cast<WatchMoviePage *>(harness->navigation()->currentPage());
        QVERIFY(player);
        QPointer<WatchMoviePage> guard(player);
        QQuickItem *view = nullptr;
        QTRY_VERIFY((view = pageView(window->contentItem(), player)));
        auto *video = qobject_cast<MpvVideoItem *>(findItem(view, QStringLiteral("video")));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 5, 20000);
        QVERIFY(livePaths().contains(expectedPath));

        // Two grabs some 25 frames of the stream apart differ in the video area (the middle band, under
        // the overlay).
        const QImage a = harness->grab(shotName + QStringLiteral("_a"));
        const int drawn = video->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > drawn + 25, 20000);
        const QImage b = harness->grab(shotName + QStringLiteral("_b"));
        const QRect area(window->width() / 4, window->height() / 3, window->width() / 2, window->height() / 3);
        QVERIFY2(changedPixels(a, b, area) > 100, qPrintable(QString::number(changedPixels(a, b, area))));

        // The window's back action leaves the player, which goes with its page.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
        QCOMPARE(harness->navigation()->currentPage(), screen);
        QTRY_VERIFY(!screen->isTapRunning());
        QTRY_VERIFY(harness->view() && harness->view()->isVisible());
        harness->settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        const QString folder = qEnvironmentVariable("QORVEX_DATA_DIR") + QStringLiteral("/media");
        const QString clip = makeLongClip(folder);
        if (clip.isEmpty())
            QSKIP("ffmpeg could not make the clip");
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();

        QVERIFY(panelServer.start());
        panel = std::make_unique<XtreamPanel>(panelServer);
        panel->setList(QStringLiteral("get_live_categories"), QString(), liveCategories());
        for (int c = 1; c <= kCategories; ++c)
            panel->setList(QStringLiteral("get_live_streams"), QString::number(c),
                           liveStreams(c, channelsIn(c), panelServer.baseUrl()));
        // The account's live streams: the clip, whatever the stream id.
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        FixtureResponse stream;
        stream.body = file.readAll();
        stream.withHeader("Content-Type", "video/mp2t");
        panelServer.route("GET", QStringLiteral("/live/user/pass/*"), stream);
        QList<QByteArray> logos;
        for (int i = 0; i < 8; ++i)
            logos.append(logoPng(i));
        panelServer.route("GET", QStringLiteral("/logo/*"), [logos](const FixtureRequest &request) {
            const int id = request.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toInt();
            return FixtureResponse::text(logos.at(id % logos.size()), "image/png");
        });

        QVERIFY(makerServer.start());
        maker = std::make_unique<MakerServer>(makerServer);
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

    // From the hub into Live TV, through the grid with the keys, a channel played and the screen found as
    // it was; then a search, a result played, and the search found as it was.
    void flowFromTheHub()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QTest::mouseMove(window, QPoint(2, 2));
        auto *hub = new HomePage(accountArguments());
        QVERIFY(harness->show(hub));
        QTRY_VERIFY_WITH_TIMEOUT(!hub->countsLoading(), 5000);
        QQuickItem *liveTile = item(QStringLiteral("tile1"));
        QVERIFY(liveTile);
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(liveTile).center().toPoint());
        LiveTvScreen *screen = nullptr;
        QTRY_VERIFY((screen = qobject_cast<LiveTvScreen *>(harness->navigation()->currentPage())));
        useQuietPlayer(screen);
        QTRY_VERIFY(harness->view());
        QVERIFY(waitForChannels(screen, 0, channelsIn(1)));
        harness->settle();
        QVERIFY(item(QStringLiteral("categoryRow0")));
        // The category list holds the keys from the start; no card is highlighted meanwhile.
        QVERIFY2(focusInside(QStringLiteral("categoryList")), qPrintable(focusDescription()));
        QVERIFY(!item(QStringLiteral("channelCard0"))->property("focused").toBool());

        // Down selects the next category and loads it; a held key does nothing.
        key(Qt::Key_Down);
        QVERIFY(waitForChannels(screen, 1, kBigCategorySize));
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(window, &repeat);
        QCOMPARE(screen->selectedCategoryIndex(), 1);

        // Right moves into the grid; Down three rows, Right two cards.
        key(Qt::Key_Right);
        QCOMPARE(screen->focusPane(), int(LiveTvScreen::GridPane));
        QVERIFY(focusInside(QStringLiteral("channelGrid")));
        QTRY_VERIFY(item(QStringLiteral("channelCard0"))->property("focused").toBool());
        for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right})
            key(k);
        QCOMPARE(screen->selectedChannelIndex(), 17);
        auto *grid = item(QStringLiteral("channelGrid"));
        QVERIFY(grid);
        const qreal gridScroll = grid->property("contentY").toReal();
        QVERIFY2(gridScroll > 0, qPrintable(QString::number(gridScroll)));
        QQuickItem *selected = item(QStringLiteral("channelCard17"));
        QVERIFY(selected && selected->property("focused").toBool());
        QVERIFY2(inside(drawnRect(selected), drawnRect(grid)), qPrintable(describe(drawnRect(selected))));
        harness->grab(QStringLiteral("livetv_flow_grid"));

        // Enter plays the selected channel at the account's live address.
        key(Qt::Key_Return);
        playAndComeBack(screen, QStringLiteral("/live/user/pass/%1.ts").arg(kBigCategory * 1000 + 17),
                        QStringLiteral("livetv_flow_player"));

        // As it was: the category, the card, the grid's scroll, the keys in the grid.
        QCOMPARE(screen->selectedCategoryIndex(), 1);
        QCOMPARE(screen->selectedChannelIndex(), 17);
        QCOMPARE(screen->focusPane(), int(LiveTvScreen::GridPane));
        grid = item(QStringLiteral("channelGrid"));
        QCOMPARE(grid->property("contentY").toReal(), gridScroll);
        QVERIFY(item(QStringLiteral("channelCard17"))->property("focused").toBool());
        QVERIFY(focusInside(QStringLiteral("channelGrid")));
        harness->grab(QStringLiteral("livetv_flow_back"));
        key(Qt::Key_Right);
        QCOMPARE(screen->selectedChannelIndex(), 18);

        // A search typed into the field; Down moves into the results, Right to the second one, Enter plays it.
        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(field);
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(field).center().toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
        for (char c : QByteArray("Kids"))
            QTest::keyClick(window, c);
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(LiveTvScreen::SearchResults), 10000);
        auto *results = qobject_cast<QAbstractItemModel *>(screen->searchModel());
        QTRY_COMPARE(results->rowCount(), channelsIn(3));
        harness->settle();
        key(Qt::Key_Down);
        QVERIFY(focusInside(QStringLiteral("searchResultsGrid")));
        key(Qt::Key_Right);
        QCOMPARE(screen->selectedChannelIndex(), 1);
        const QString searchedPath = QStringLiteral("/live/user/pass/%1.ts").arg(3 * 1000 + 1);
        harness->grab(QStringLiteral("livetv_flow_search"));
        key(Qt::Key_Return);
        playAndComeBack(screen, searchedPath, QStringLiteral("livetv_flow_search_player"));

        // The search as it was: its text, its results, the selected result with the keys.
        QVERIFY(screen->isSearchMode());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Kids"));
        QCOMPARE(screen->searchViewState(), int(LiveTvScreen::SearchResults));
        QCOMPARE(results->rowCount(), channelsIn(3));
        QCOMPARE(screen->selectedChannelIndex(), 1);
        QVERIFY(item(QStringLiteral("searchResultsGrid")));
        QVERIFY(focusInside(QStringLiteral("searchResultsGrid")));

        // Escape in the results leaves the search: the category's channels and the category list again.
        key(Qt::Key_Escape);
        QCOMPARE(harness->navigation()->currentPage(), screen);
        QVERIFY(!screen->isSearchMode());
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(waitForChannels(screen, 1, kBigCategorySize));
        QTRY_VERIFY(focusInside(QStringLiteral("categoryList")));

        // The back action on the category list leaves the screen for the hub.
        QPointer<LiveTvScreen> guard(screen);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!guard);
        QCOMPARE(harness->navigation()->currentPage(), hub);
    }

    // Leaving the screen with a category of 300 channels shown, its grid scrolled down, by Escape or by a
    // pop from outside any event (as a program's own loop does). The view the page stack lets go of is
    // deleted only when the event loop next runs deferred deletions; the loop here runs none for a while,
    // as a loop of bare processEvents calls does not: the view, still there out of the window, reads its
    // page (no view prints a warning meanwhile), which goes only after it.
    void leavingWithManyChannels_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("pop") << false;
    }

    void leavingWithManyChannels()
    {
        QFETCH(bool, byEscape);
        constexpr int kChannels = 300;
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QTest::mouseMove(window, QPoint(window->width() / 2, 2));
        QByteArray m3u = "#EXTM3U\n#EXTINF:-1 group-title=\"Alone\",The Only Channel\nhttp://127.0.0.1:9/live/u/p/1.ts\n";
        for (int i = 0; i < kChannels; ++i)
            m3u += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(i) + "\" group-title=\"Big Sports\",Channel "
                + QByteArray::number(i) + "\nhttp://127.0.0.1:9/live/u/p/" + QByteArray::number(1000 + i) + ".ts\n";
        const QString file = writeFile(QDir(data->path()).filePath(QStringLiteral("many.m3u")), m3u);
        QVERIFY(!file.isEmpty());
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Below"))));
        auto *screen = new LiveTvScreen(OpenedProfile::playlistFile(file, QStringLiteral("local_many")));
        QVERIFY(harness->push(screen));
        QVERIFY(waitForChannels(screen, 0, 1));
        key(Qt::Key_Down);
        QVERIFY(waitForChannels(screen, 1, kChannels));
        key(Qt::Key_Right);
        for (int i = 0; i < 8; ++i)
            key(Qt::Key_Down);
        QCOMPARE(screen->selectedChannelIndex(), 40);
        harness->settle();
        QVERIFY(item(QStringLiteral("channelCard40")));

        QPointer<LiveTvScreen> page(screen);
        QPointer<QQuickItem> view(harness->view());
        QVERIFY(view);
        if (byEscape) {
            key(Qt::Key_Left); // back to the category list, whose back action leaves the screen
            QTest::keyClick(window, Qt::Key_Escape);
        } else {
            QVERIFY(harness->navigation()->pop());
        }
        QCOMPARE(harness->navigation()->currentPage()->pageKind(), QStringLiteral("Below"));
        QElapsedTimer loop;
        loop.start();
        while (loop.elapsed() < 600)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QVERIFY2(!view || page, "the page went before its view");
        QTRY_VERIFY(!view);
        QTRY_VERIFY(!page);
    }

    // The layout at two sizes in English and Arabic: the panels where they belong, five cards a row, and
    // the focused card and the highlighted category drawn whole (not cut by their lists) in the grid and
    // in the search results.
    void layout_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "ar"})
            for (QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(800, 600)})
                QTest::addRow("%s-%dx%d", language, size.width(), size.height())
                    << QString::fromLatin1(language) << size;
    }

    void layout()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString suffix = QStringLiteral("%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
        harness->setLanguage(language);
        QVERIFY(harness->resize(size));
        QTest::mouseMove(window, QPoint(size.width() / 2, 2)); // over the header, no card or row
        // The second channel of the big category is locked.
        Preferences::instance().setStringList(QStringLiteral("locked_channels_xtream_1_0badf00d"),
                                              {QString::number(kBigCategory * 1000 + 1)});
        auto *screen = new LiveTvScreen(account());
        QVERIFY(harness->show(screen));
        QVERIFY(waitForChannels(screen, 0, channelsIn(1)));
        const bool rtl = language == QLatin1String("ar");
        // The arrow that points from the category panel toward the grid, and along a row of cards.
        const Qt::Key forward = rtl ? Qt::Key_Left : Qt::Key_Right;
        Scaling *scaling = harness->scaling();

        // The category panel: 280 design pixels at the leading side, the right panel beside it.
        QQuickItem *panel = item(QStringLiteral("categoryPanel"));
        QVERIFY(panel);
        const QRectF panelRect = drawnRect(panel);
        QVERIFY(qAbs(panelRect.width() - scaling->w(280)) < 1);
        if (rtl)
            QVERIFY2(qAbs(panelRect.right() - size.width()) < 1, qPrintable(describe(panelRect)));
        else
            QVERIFY2(qAbs(panelRect.left()) < 1, qPrintable(describe(panelRect)));
        // The header's back button 20 design pixels in from the panel's leading edge.
        QQuickItem *headerBack = item(QStringLiteral("backButton"));
        QVERIFY(headerBack);
        const QRectF backRect = drawnRect(headerBack);
        const double inset = rtl ? panelRect.right() - backRect.right() : backRect.left() - panelRect.left();
        QVERIFY2(qAbs(inset - scaling->w(20)) < 1, qPrintable(describe(backRect) + describe(panelRect)));
        QQuickItem *field = item(QStringLiteral("searchField"));
        QQuickItem *person = item(QStringLiteral("personButton"));
        QVERIFY(field && person);
        QVERIFY(rtl ? drawnRect(person).right() < drawnRect(field).left() : drawnRect(person).left() > drawnRect(field).right());
        QVERIFY(rtl ? drawnRect(field).right() < panelRect.left() : drawnRect(field).left() > panelRect.right());

        // Into the big category and its grid; the selected row is highlighted and drawn whole.
        key(Qt::Key_Down);
        QVERIFY(waitForChannels(screen, 1, kBigCategorySize));
        QQuickItem *list = item(QStringLiteral("categoryList"));
        QQuickItem *row = item(QStringLiteral("categoryRow1"));
        QVERIFY(list && row);
        QQuickItem *rowBox = findItem(row, QStringLiteral("categoryBox"));
        QVERIFY(rowBox);
        QVERIFY2(rowBox->scale() > 1.04, qPrintable(QString::number(rowBox->scale())));
        QVERIFY2(inside(drawnRect(rowBox), drawnRect(list)), qPrintable(describe(drawnRect(rowBox)) + describe(drawnRect(list))));
        // Its flag at the start edge of the row and the name's letters right beside it, on the side of
        // the grid ("Sports France" reads from the flag in Arabic too).
        {
            QQuickItem *symbol = findItem(row, QStringLiteral("categorySymbol"));
            QQuickItem *title = findItem(row, QStringLiteral("categoryTitle"));
            QVERIFY(symbol && title);
            const QRectF flag = drawnRect(symbol), box = drawnRect(rowBox);
            QVERIFY2(rtl ? box.right() - flag.right() < flag.width() / 2 : flag.left() - box.left() < flag.width() / 2,
                     qPrintable(describe(flag) + describe(box)));
            const QRect letters = lightInk(harness->grab(QStringLiteral("livetv_category_row_") + suffix), drawnRect(title).toAlignedRect());
            QVERIFY(!letters.isEmpty());
            const double gap = rtl ? flag.left() - letters.right() : letters.left() - flag.right();
            const QString where = QStringLiteral("flag %1, letters %2..%3, gap %4").arg(describe(flag)).arg(letters.left()).arg(letters.right()).arg(gap);
            QVERIFY2(gap > 0 && gap < scaling->w(12) * 1.05 + 6, qPrintable(where));
        }
        key(forward);
        QCOMPARE(screen->focusPane(), int(LiveTvScreen::GridPane));

        // Five cards a row, in reading order of the language; the focused first card drawn whole.
        QQuickItem *grid = item(QStringLiteral("channelGrid"));
        QVERIFY(grid);
        QList<QRectF> cards;
        for (int i = 0; i <= 5; ++i) {
            QQuickItem *card = item(QStringLiteral("channelCard%1").arg(i));
            QVERIFY(card);
            cards.append(drawnRect(card));
        }
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(cards.at(i).top(), cards.at(0).top());
            QVERIFY(rtl ? cards.at(i).right() <= cards.at(i - 1).left() + 0.5 : cards.at(i).left() >= cards.at(i - 1).right() - 0.5);
        }
        QVERIFY(cards.at(5).top() > cards.at(0).bottom() - 0.5);
        QVERIFY(qAbs(cards.at(0).width() * 5 - drawnRect(grid).width()) < 2);
        // The lock shows under the locked channel's name only, inside its cell.
        QQuickItem *lock = findItem(item(QStringLiteral("channelCard1")), QStringLiteral("lockIcon"), true);
        QVERIFY(lock);
        QVERIFY(inside(drawnRect(lock), cards.at(1)));
        QVERIFY(!findItem(item(QStringLiteral("channelCard0")), QStringLiteral("lockIcon"), true));
        // The grid draws inside its frame, which cuts off what lies beyond it.
        QQuickItem *frame = item(QStringLiteral("channelGridArea"));
        QVERIFY(frame && frame->clip());
        QQuickItem *focusedCard = findItem(item(QStringLiteral("channelCard0")), QStringLiteral("cardBody"));
        QVERIFY(focusedCard);
        QVERIFY(focusedCard->scale() > 1.07);
        QVERIFY2(inside(drawnRect(focusedCard), drawnRect(frame)), qPrintable(describe(drawnRect(focusedCard)) + describe(drawnRect(frame))));
        harness->grab(QStringLiteral("livetv_grid_") + suffix);

        // Down to the last row and back up to the first: the first row is drawn whole again.
        for (int i = 0; i < 13; ++i) {
            key(Qt::Key_Down);
            if (i != 5)
                continue;
            // Row 6 is brought to the middle of the window: its middle at half the window's height
            // below the grid's top edge as it scrolls (row x pitch - H / 2 + pitch / 2).
            const double pitch = grid->property("cellHeight").toDouble();
            const double offset = grid->property("contentY").toDouble() - grid->property("originY").toDouble();
            const double expected = 6 * pitch - size.height() / 2.0 + pitch / 2;
            QVERIFY2(qAbs(offset - expected) < 1, qPrintable(QStringLiteral("offset %1, expected %2").arg(offset).arg(expected)));
        }
        QCOMPARE(screen->selectedChannelIndex(), 60);
        QVERIFY(inside(drawnRect(findItem(item(QStringLiteral("channelCard60")), QStringLiteral("cardBody"))), drawnRect(frame)));
        harness->grab(QStringLiteral("livetv_grid_end_") + suffix);
        for (int i = 0; i < 13; ++i)
            key(Qt::Key_Up);
        key(forward);
        QCOMPARE(screen->selectedChannelIndex(), 1);
        focusedCard = findItem(item(QStringLiteral("channelCard1")), QStringLiteral("cardBody"));
        QVERIFY2(inside(drawnRect(focusedCard), drawnRect(frame)), qPrintable(describe(drawnRect(focusedCard)) + describe(drawnRect(frame))));

        // The search results: the first row's focused card after a move, drawn whole.
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(field).center().toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
        for (char c : QByteArray("Channel 1"))
            QTest::keyClick(window, c);
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(LiveTvScreen::SearchResults), 10000);
        harness->settle();
        key(Qt::Key_Down);
        key(forward);
        QCOMPARE(screen->selectedChannelIndex(), 1);
        QQuickItem *results = item(QStringLiteral("searchResultsArea"));
        QVERIFY(results && results->clip());
        focusedCard = findItem(item(QStringLiteral("channelCard1")), QStringLiteral("cardBody"));
        QVERIFY(focusedCard);
        QVERIFY2(inside(drawnRect(focusedCard), drawnRect(results)), qPrintable(describe(drawnRect(focusedCard)) + describe(drawnRect(results))));
        harness->grab(QStringLiteral("livetv_search_") + suffix);

        // No results: the message, the query and the way back.
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(field).center().toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_End);
        for (char c : QByteArray("zz"))
            QTest::keyClick(window, c);
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(LiveTvScreen::SearchNoResults), 10000);
        harness->settle();
        QCOMPARE(screen->searchQuery(), QStringLiteral("Channel 1zz"));
        QQuickItem *back = item(QStringLiteral("backToChannels"));
        QVERIFY(back);
        harness->grab(QStringLiteral("livetv_search_none_") + suffix);
        // Its button leaves the search for the category's channels.
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(back).center().toPoint());
        QVERIFY(!screen->isSearchMode());
        QVERIFY(waitForChannels(screen, 1, kBigCategorySize));
    }

    // Answers that come late, with real keys on the window: the first category's answer arrives while
    // the user is deep in another category's grid and neither fills nor moves that grid; a category
    // still loading hides its grid behind the spinner, and Enter plays none of the cards it hides.
    void lateAnswers()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QTest::mouseMove(window, QPoint(window->width() / 2, 2)); // over the header, no card or row
        const QString streams = QStringLiteral("get_live_streams");
        const auto restore = qScopeGuard([&] {
            panel->setFault(streams, QStringLiteral("1"), XtreamPanel::Fault::None);
            panel->setFault(streams, QStringLiteral("3"), XtreamPanel::Fault::None);
        });
        panel->setFault(streams, QStringLiteral("1"), XtreamPanel::Fault::Delay, 2500);
        auto *screen = new LiveTvScreen(account());
        QStringList played;
        screen->setPlayerPageFactory([&played](const QString &address, const QString &) -> Page * {
            played.append(address);
            return new PlaceholderPage(QStringLiteral("WatchMoviePage"));
        });
        QVERIFY(harness->show(screen));
        QTRY_VERIFY(screen->selectedCategoryIndex() == 0 && screen->isLoadingChannels());

        // The big category while the first one's answer is on its way; six rows down its grid.
        key(Qt::Key_Down);
        QVERIFY(waitForChannels(screen, 1, kBigCategorySize));
        QVERIFY(!screen->catalogue().isCached(QStringLiteral("1")));
        key(Qt::Key_Right);
        for (int i = 0; i < 6; ++i)
            key(Qt::Key_Down);
        QCOMPARE(screen->selectedChannelIndex(), 30);
        QTest::qWait(400); // the grid's scroll
        QQuickItem *grid = item(QStringLiteral("channelGrid"));
        QVERIFY(grid);
        const qreal scrolled = grid->property("contentY").toReal();
        QVERIFY(scrolled > 0);
        QTRY_VERIFY_WITH_TIMEOUT(screen->catalogue().isCached(QStringLiteral("1")), 8000);
        QTest::qWait(400);
        harness->settle();
        QCOMPARE(grid->property("contentY").toReal(), scrolled);
        QCOMPARE(screen->selectedCategoryIndex(), 1);
        QCOMPARE(screen->selectedChannelIndex(), 30);
        QCOMPARE(qobject_cast<QAbstractItemModel *>(screen->channelsModel())->rowCount(), kBigCategorySize);
        QVERIFY(item(QStringLiteral("channelCard30"))->property("focused").toBool());

        // "Kids" on its way: the spinner stands in for the grid, which still holds the big category's
        // cards; Right, Enter play none of them. Once Kids shows, Enter plays its first channel.
        panel->setFault(streams, QStringLiteral("3"), XtreamPanel::Fault::Delay, 1500);
        key(Qt::Key_Left); // the first column: back to the categories
        QVERIFY(focusInside(QStringLiteral("categoryList")));
        key(Qt::Key_Down);
        QCOMPARE(screen->selectedCategoryIndex(), 2);
        QVERIFY(screen->isLoadingChannels());
        QVERIFY(!item(QStringLiteral("channelGrid")));
        key(Qt::Key_Right);
        key(Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY2(played.isEmpty(), qPrintable(played.join(QLatin1Char(' '))));
        QCOMPARE(harness->navigation()->currentPage(), screen);
        QVERIFY(waitForChannels(screen, 2, channelsIn(3)));
        harness->settle();
        key(Qt::Key_Return);
        QTRY_COMPARE(played.size(), 1);
        QVERIFY2(played.first().endsWith(QStringLiteral("/live/user/pass/%1.ts").arg(3 * 1000)), qPrintable(played.first()));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(harness->navigation()->currentPage(), screen);
    }

    // Sixty categories on a panel of their own. Thirty presses of Down, then a held Down (its press and a
    // burst of the key's repeats): the selection moved one step and its row stays inside the list. The
    // search field: the pointer on it lights no card; Down there with the placeholder, the loading line
    // or no results keeps the focus and the cursor in the field and typing goes on into it; with results
    // Down moves into them.
    void heldKeyAndTheSearchField()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QTest::mouseMove(window, QPoint(window->width() / 2, 2)); // over the header, no card or row
        XtreamPanel many(panelServer);
        QJsonArray rows;
        for (int i = 1; i <= 60; ++i) {
            rows.append(QJsonObject{{QStringLiteral("category_id"), QString::number(i)},
                                    {QStringLiteral("category_name"), QStringLiteral("Group %1").arg(i)},
                                    {QStringLiteral("parent_id"), 0}});
            many.setList(QStringLiteral("get_live_streams"), QString::number(i),
                         i == 1 ? liveStreams(1, 7, panelServer.baseUrl()) : QJsonArray());
        }
        many.setList(QStringLiteral("get_live_categories"), QString(), rows);
        auto *screen = new LiveTvScreen(OpenedProfile::xtream(many.serverUrl(), many.username(), many.password(),
                                                              QStringLiteral("xtream_sixty")));
        QVERIFY(harness->show(screen));
        QVERIFY(waitForChannels(screen, 0, 7));
        QCOMPARE(qobject_cast<QAbstractItemModel *>(screen->categoriesModel())->rowCount(), 60);
        QQuickItem *list = item(QStringLiteral("categoryList"));
        QVERIFY(list);
        const auto rowInView = [&](int row) {
            QQuickItem *shown = item(QStringLiteral("categoryRow%1").arg(row));
            return shown && inside(drawnRect(shown), drawnRect(list));
        };

        // The pointer on the search field: the field has the keys, no card is lit.
        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(field);
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(field).center().toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
        harness->settle();
        QVERIFY(screen->isCategoriesFocused());
        for (int i = 0; i < 7; ++i)
            QVERIFY2(!item(QStringLiteral("channelCard%1").arg(i))->property("focused").toBool(), qPrintable(QString::number(i)));
        // Outside the search the grid stands under the field: Down goes into it, Left back to the list.
        key(Qt::Key_Down);
        QVERIFY(focusInside(QStringLiteral("channelGrid")));
        QVERIFY(item(QStringLiteral("channelCard0"))->property("focused").toBool());
        key(Qt::Key_Left);
        QVERIFY(focusInside(QStringLiteral("categoryList")));

        const QString held = pressThenHoldDown(*harness, 0, 30, 20, [&] { return screen->selectedCategoryIndex(); });
        QVERIFY2(held.isEmpty(), qPrintable(held));
        // Held Up: one step back; the row above the top slides in with the list's scroll.
        holdKey(window, Qt::Key_Up, 20);
        QCOMPARE(screen->selectedCategoryIndex(), 30);
        harness->settle();
        QVERIFY(rowInView(30));
        harness->grab(QStringLiteral("livetv_held_key"));

        // Down from the field with nothing shown under it: the field keeps the keys.
        const auto fieldKeepsDown = [&](const QString &typed) {
            const QString kept = downKeepsTheField(*harness, field, typed);
            QVERIFY2(kept.isEmpty(), qPrintable(kept));
            QCOMPARE(screen->focusPane(), int(LiveTvScreen::SearchFieldPane));
        };
        QTest::mouseClick(window, Qt::LeftButton, {}, sceneRect(field).center().toPoint());
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Space); // blanks only: the placeholder
        QTRY_COMPARE(screen->searchViewState(), int(LiveTvScreen::SearchPlaceholder));
        QVERIFY(screen->isSearchMode());
        fieldKeepsDown(QString());
        // The last category's answer is slow: the loading line shows while the search runs.
        many.setFault(QStringLiteral("get_live_streams"), QStringLiteral("60"), XtreamPanel::Fault::Delay, 1500);
        QTest::keyClick(window, Qt::Key_Z);
        QTRY_COMPARE(screen->searchViewState(), int(LiveTvScreen::SearchLoading));
        fieldKeepsDown(QStringLiteral("z"));
        QCOMPARE(screen->searchViewState(), int(LiveTvScreen::SearchLoading));
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(LiveTvScreen::SearchNoResults), 8000);
        many.setFault(QStringLiteral("get_live_streams"), QStringLiteral("60"), XtreamPanel::Fault::None);
        harness->settle();
        fieldKeepsDown(QStringLiteral("q"));
        QCOMPARE(field->property("text").toString(), QStringLiteral(" zzq"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(LiveTvScreen::SearchNoResults), 8000);
        QTRY_COMPARE(screen->searchQuery(), QStringLiteral("zzq"));

        // With results shown, Down moves into them on the first result.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("News"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(LiveTvScreen::SearchResults), 8000);
        QCOMPARE(qobject_cast<QAbstractItemModel *>(screen->searchModel())->rowCount(), 7);
        harness->settle();
        key(Qt::Key_Down);
        QVERIFY(focusInside(QStringLiteral("searchResultsGrid")));
        QCOMPARE(screen->selectedChannelIndex(), 0);
        QVERIFY(item(QStringLiteral("channelCard0"))->property("focused").toBool());
        key(Qt::Key_Escape);
        QVERIFY(!screen->isSearchMode());
        QTRY_VERIFY(focusInside(QStringLiteral("categoryList")));
    }

    // A held arrow in the channel grid moves the selection one step, and the selected card stays inside
    // the grid's frame.
    void heldKeyInTheGrid()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QTest::mouseMove(window, QPoint(window->width() / 2, 2));
        auto *screen = new LiveTvScreen(account());
        QVERIFY(harness->show(screen));
        QVERIFY(waitForChannels(screen, 0, channelsIn(1)));
        key(Qt::Key_Down);
        QVERIFY(waitForChannels(screen, 1, kBigCategorySize));
        key(Qt::Key_Right);
        QVERIFY(focusInside(QStringLiteral("channelGrid")));
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Down);
        QCOMPARE(screen->selectedChannelIndex(), 20);
        QTest::qWait(400); // the grid's scroll runs after the next frame
        harness->settle();
        QQuickItem *frame = item(QStringLiteral("channelGridArea"));
        QVERIFY(frame);
        const qreal scrolled = item(QStringLiteral("channelGrid"))->property("contentY").toReal();
        holdKey(window, Qt::Key_Down, 20);
        QTest::qWait(400);
        harness->settle();
        QCOMPARE(screen->selectedChannelIndex(), 25);
        QVERIFY(item(QStringLiteral("channelGrid"))->property("contentY").toReal() >= scrolled);
        QQuickItem *card = item(QStringLiteral("channelCard25"));
        QVERIFY(card && card->property("focused").toBool());
        QVERIFY2(inside(drawnRect(card), drawnRect(frame)), qPrintable(describe(drawnRect(card)) + describe(drawnRect(frame))));
        holdKey(window, Qt::Key_Right, 20);
        harness->settle();
        QCOMPARE(screen->selectedChannelIndex(), 26);
        holdKey(window, Qt::Key_Up, 20);
        QTest::qWait(400);
        harness->settle();
        QCOMPARE(screen->selectedChannelIndex(), 21);
        QVERIFY(inside(drawnRect(item(QStringLiteral("channelCard21"))), drawnRect(frame)));
        QVERIFY(focusInside(QStringLiteral("channelGrid")));
    }

    // A category's channels take the place of a grid scrolled down, and the grid eases from where it
    // stood to its top over 300 ms: from the old offset when the new list reaches that far (here behind
    // the spinner, the ease running once the grid shows again), else from the furthest offset the shorter
    // list allows (here from the cache, the grid never hidden).
    void gridEasesToTheTop_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("shorter");
        QTest::newRow("a longer list loaded behind the spinner") << int(Qt::Key_Down) << false;
        QTest::newRow("a shorter list from the cache") << int(Qt::Key_Up) << true;
    }

    void gridEasesToTheTop()
    {
        QFETCH(int, change); // the key that changes the category
        QFETCH(bool, shorter);
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QTest::mouseMove(window, QPoint(window->width() / 2, 2)); // over the header, no card or row
        // Seven rows, twelve rows and twelve rows again; the first is cached by the initial load, the
        // last one's answer is slow.
        XtreamPanel grids(panelServer);
        const int sizes[] = {35, 60, 60};
        QJsonArray rows;
        for (int c = 0; c < 3; ++c) {
            const QString id = QString::number(c + 1);
            rows.append(QJsonObject{{QStringLiteral("category_id"), id},
                                    {QStringLiteral("category_name"), QStringLiteral("Shelf %1").arg(c + 1)}});
            QJsonArray channels;
            for (int i = 0; i < sizes[c]; ++i)
                channels.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Shelf %1 Channel %2").arg(c + 1).arg(i + 1)},
                                            {QStringLiteral("stream_id"), (c + 1) * 1000 + i},
                                            {QStringLiteral("category_id"), id}});
            grids.setList(QStringLiteral("get_live_streams"), id, channels);
        }
        grids.setList(QStringLiteral("get_live_categories"), QString(), rows);
        grids.setFault(QStringLiteral("get_live_streams"), QStringLiteral("3"), XtreamPanel::Fault::Delay, 600);
        auto *screen = new LiveTvScreen(OpenedProfile::xtream(grids.serverUrl(), grids.username(), grids.password(),
                                                              QStringLiteral("xtream_grids")));
        QVERIFY(harness->show(screen));
        QVERIFY(waitForChannels(screen, 0, sizes[0]));
        key(Qt::Key_Down);
        QVERIFY(waitForChannels(screen, 1, sizes[1]));
        QVERIFY(focusInside(QStringLiteral("categoryList")));

        // The grid scrolled well down its twelve rows, as the mouse wheel leaves it.
        QQuickItem *grid = item(QStringLiteral("channelGrid"));
        QVERIFY(grid);
        const double old = scrollTo(grid, 0.8);
        QCOMPARE(scrollOffset(grid), old);

        harness->holdAnimations();
        const auto instantAgain = qScopeGuard([this] { harness->setInstantAnimations(true); });
        QTest::keyClick(window, Qt::Key(change));
        const int target = shorter ? 0 : 2;
        if (!shorter) {
            QVERIFY(screen->isLoadingChannels());
            QVERIFY(!grid->isVisible());
        }
        QVERIFY(waitForChannels(screen, target, sizes[target]));
        QVERIFY(grid->isVisible());
        const double from = shorter ? furthestOffset(grid) : old;
        if (shorter)
            QVERIFY2(from > 100 && from < old - 100, qPrintable(QStringLiteral("%1 of %2").arg(from).arg(old)));
        const QList<double> offsets = offsetsToTheTop(*harness, grid, QStringLiteral("livetv_grid_easing_%1").arg(shorter ? "shorter" : "longer"));
        const QString eased = easesToTheTop(offsets, from);
        QVERIFY2(eased.isEmpty(), qPrintable(eased));
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TstLiveTvView t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_livetv_view.moc"
