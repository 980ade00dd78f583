#include "l10n/Localization.h"
#include "platform/DemoMedia.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "screens/player/WatchMoviePage.h"
#include "screens/series/InfosSeries.h"
#include "screens/series/SeriesOpening.h"
#include "services/catalogue/SeriesCatalogue.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "ui/Fonts.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

QRect pixelRect(QQuickItem *item)
{
    return sceneRect(item).toAlignedRect();
}

// A series of two seasons on the demo pictures: one episode in the first, two in the second (and as
// many more as asked, so the rows run past the window).
QJsonObject twoSeasons(int extraEpisodes = 0)
{
    const auto episode = [](const QString &id, const QString &title, int picture) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("duration"), QStringLiteral("00:05")},
                           {QStringLiteral("info"), QJsonObject{{QStringLiteral("movie_image"), DemoMedia::poster(picture)}}},
                           {QStringLiteral("stream_url"), DemoMedia::episodeClip(picture)}};
    };
    QJsonArray second{episode(QStringLiteral("201"), QStringLiteral("Low Tide"), 1), episode(QStringLiteral("202"), QStringLiteral("Fog"), 2)};
    for (int n = 0; n < extraEpisodes; ++n)
        second.append(episode(QString::number(203 + n), QStringLiteral("Night %1").arg(n + 1), n % 3));
    return QJsonObject{
        {QStringLiteral("info"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Harbour Lights")},
                                             {QStringLiteral("cover"), DemoMedia::poster(3)},
                                             {QStringLiteral("releaseDate"), QStringLiteral("2024-05-01")},
                                             {QStringLiteral("genre"), QStringLiteral("Mystery")},
                                             {QStringLiteral("rating"), QStringLiteral("8.1")},
                                             {QStringLiteral("plot"), QStringLiteral("A lighthouse keeper finds the harbour's lights answering back.")}}},
        {QStringLiteral("seasons"), QJsonArray{QJsonObject{{QStringLiteral("season_number"), 1}},
                                               QJsonObject{{QStringLiteral("season_number"), 2}}}},
        {QStringLiteral("episodes"), QJsonObject{{QStringLiteral("1"), QJsonArray{episode(QStringLiteral("101"), QStringLiteral("The Keeper"), 0)}},
                                                 {QStringLiteral("2"), second}}},
    };
}

} // namespace

// The series details page in the application's own root window under Xvfb: its layout, a season picked
// with the mouse, an episode opened, the way back; a demo episode played with the real player.
class TstSeriesViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<RootWindow> harness;

private Q_SLOTS:
    void initTestCase()
    {
        loadBundledFonts();
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
        HostWindow::setQuitHandler([] {});
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
    }

    void cleanupTestCase()
    {
        harness.reset();
        Localization::instance()->setLanguage(QStringLiteral("en"));
        Preferences::resetInstance();
    }

    void details_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "ar"})
            for (QSize size : {QSize(1920, 1080), QSize(1280, 720)})
                QTest::addRow("%s-%dx%d", language, size.width(), size.height()) << QString::fromLatin1(language) << size;
    }

    void details()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        Localization::instance()->setLanguage(language);
        QVERIFY(harness->resize(size));
        harness->setLanguage(language);
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Series"))));

        SeriesPageArguments args;
        args.seriesInfo = twoSeasons();
        args.seriesId = QStringLiteral("31");
        args.profileId = QStringLiteral("p");
        auto *page = new InfosSeries(args);
        QStringList opened;
        page->setPlayerPageFactory([&opened](const QString &address, const QString &title, const QString &, bool) -> Page * {
            opened.append(address + QLatin1Char('|') + title);
            return new PlaceholderPage(QStringLiteral("WatchMoviePage"));
        });
        QPointer<InfosSeries> alive(page);
        QVERIFY(harness->push(page));
        QQuickWindow *window = harness->window();

        const Scaling *s = harness->scaling();
        QQuickItem *title = harness->item(QStringLiteral("seriesTitle"), true);
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Harbour Lights"));
        QQuickItem *content = harness->item(QStringLiteral("seriesContent"), true);
        QVERIFY(content);
        QVERIFY(qAbs(sceneRect(content).top() - s->h(280)) < 1.5);
        QQuickItem *back = harness->item(QStringLiteral("seriesBackButton"), true);
        QVERIFY(back);
        QVERIFY(qAbs(sceneRect(back).top() - s->h(40)) < 1.5);
        // At the start edge: the left, or the right for Arabic.
        const double edge = language == QLatin1String("ar") ? size.width() - sceneRect(back).right() : sceneRect(back).left();
        QVERIFY2(qAbs(edge - s->w(20)) < 1.5, qPrintable(QString::number(edge)));
        const double titleEdge = language == QLatin1String("ar") ? size.width() - sceneRect(title).right() : sceneRect(title).left();
        QVERIFY(qAbs(titleEdge - s->w(30)) < 1.5);
        QQuickItem *facts = harness->item(QStringLiteral("seriesFacts"), true);
        QVERIFY(facts);
        QQuickItem *chip = harness->item(QStringLiteral("ratingChip"), true);
        QVERIFY(chip);
        // The facts stand in one row at both sizes (the content is wider than 900).
        QVERIFY(qAbs(sceneRect(chip).center().y() - sceneRect(facts).center().y()) < 2);
        QCOMPARE(harness->item(QStringLiteral("seasonCount"), true)->property("text").toString(), QStringLiteral("2 Seasons"));
        QVERIFY(harness->item(QStringLiteral("episodeRow0"), true));
        QVERIFY(!harness->item(QStringLiteral("episodeRow1"), true));
        const QImage first = harness->grab(QStringLiteral("series-details-season1-") + language
                                           + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height()));
        // The back arrow points toward the start edge, and the title's letters stand at that end of its line.
        const bool arabic = language == QLatin1String("ar");
        const QRect glyph = pixelRect(back).adjusted(back->width() / 5, back->height() / 5, -back->width() / 5, -back->height() / 5);
        QCOMPARE(arrowDirection(first, glyph), arabic ? 1 : -1);
        const QRect line = pixelRect(title);
        const QRect letters = lightInk(first, line);
        QVERIFY(!letters.isEmpty() && letters.width() < line.width() / 2);
        const int gap = arabic ? line.right() - letters.right() : letters.left() - line.left();
        QVERIFY2(gap >= 0 && gap < s->w(12), qPrintable(QString::number(gap)));

        // The second season, picked with the mouse.
        QQuickItem *second = harness->item(QStringLiteral("seasonChip1"), true);
        QVERIFY(second);
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(second).center());
        QVERIFY(QTest::qWaitFor([&] { return page->selectedSeasonIndex() == 1; }, 2000));
        harness->settle();
        QVERIFY(harness->item(QStringLiteral("episodeRow1"), true));
        const QImage image = harness->grab(QStringLiteral("series-details-season2-") + language
                                           + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height()));
        // The selected chip is drawn filled in the accent colour.
        const QColor fill = image.pixelColor(pixelRect(second).center() + QPoint(0, pixelRect(second).height() / 3));
        QVERIFY2(fill.blue() > 180 && fill.red() < 80, qPrintable(fill.name()));

        // An episode row opens the player page with the series and episode titles; back shows the page as it was.
        QQuickItem *row = harness->item(QStringLiteral("episodeRow1"), true);
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(row).center());
        QVERIFY(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 2000));
        QCOMPARE(opened.first(), DemoMedia::episodeClip(2) + QStringLiteral("|Harbour Lights - Fog"));
        harness->navigation()->goBack();
        harness->settle();
        QVERIFY(alive);
        QCOMPARE(harness->navigation()->currentPage(), page);
        QCOMPARE(page->selectedSeasonIndex(), 1);
        QVERIFY(harness->item(QStringLiteral("episodeRow1"), true));
    }

    // The keys alone, with real key events on the window: the selected season's chip has the focus on
    // opening; Down, Enter plays its first episode; the arrow toward the next chip (Left in Arabic)
    // selects the next season; Down moves through its rows, the focused one drawn and scrolled into view;
    // Up from the first row returns to the chips.
    void keys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }

    void keys()
    {
        QFETCH(QString, language);
        const bool rtl = language == QLatin1String("ar");
        harness->setLanguage(language);
        QVERIFY(harness->resize(QSize(1280, 720)));
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Series"))));
        SeriesPageArguments args;
        args.seriesInfo = twoSeasons(8);
        args.seriesId = QStringLiteral("31");
        args.profileId = QStringLiteral("p");
        auto *page = new InfosSeries(args);
        QStringList opened;
        page->setPlayerPageFactory([&opened](const QString &address, const QString &title, const QString &, bool) -> Page * {
            opened.append(address + QLatin1Char('|') + title);
            return new PlaceholderPage(QStringLiteral("WatchMoviePage"));
        });
        QVERIFY(harness->push(page));
        QQuickWindow *window = harness->window();
        const auto key = [&](Qt::Key k) {
            QTest::keyClick(window, k);
            harness->settle();
        };
        const auto focused = [&](const QString &name) {
            QQuickItem *i = harness->item(name, true);
            return i && i->property("focused").toBool();
        };

        // On opening: the first season's chip, drawn focused; no row is.
        QVERIFY(focused(QStringLiteral("seasonChip0")));
        QVERIFY(!focused(QStringLiteral("seasonChip1")));
        QVERIFY(!focused(QStringLiteral("episodeRow0")));
        // Down, Enter: the first episode of the selected season.
        key(Qt::Key_Down);
        QVERIFY(focused(QStringLiteral("episodeRow0")));
        QVERIFY(!focused(QStringLiteral("seasonChip0")));
        key(Qt::Key_Return);
        QTRY_COMPARE(opened, QStringList{DemoMedia::episodeClip(0) + QStringLiteral("|Harbour Lights - The Keeper")});
        QTest::keyClick(window, Qt::Key_Escape); // the stand-in player closes with the window's back action
        QTRY_COMPARE(harness->navigation()->currentPage(), page);
        harness->settle();
        QVERIFY(focused(QStringLiteral("episodeRow0")));

        // Back to the chips, then the next season by the arrow toward it.
        key(Qt::Key_Up);
        QVERIFY(focused(QStringLiteral("seasonChip0")));
        key(rtl ? Qt::Key_Right : Qt::Key_Left); // away from the second chip: nothing
        QCOMPARE(page->selectedSeasonIndex(), 0);
        const Qt::Key towardSecond = rtl ? Qt::Key_Left : Qt::Key_Right;
        QCOMPARE(sceneRect(harness->item(QStringLiteral("seasonChip1"), true)).center().x()
                     > sceneRect(harness->item(QStringLiteral("seasonChip0"), true)).center().x(),
                 !rtl); // the arrow used points at the drawn chip
        key(towardSecond);
        QCOMPARE(page->selectedSeasonIndex(), 1);
        QVERIFY(focused(QStringLiteral("seasonChip1")));

        // Down through all ten rows: the focused one is drawn focused and lies inside the content.
        QQuickItem *content = harness->item(QStringLiteral("seriesContent"), true);
        QVERIFY(content);
        for (int i = 0; i < 10; ++i) {
            key(Qt::Key_Down);
            const QString name = QStringLiteral("episodeRow%1").arg(i);
            QVERIFY2(focused(name), qPrintable(name));
            const QRectF row = sceneRect(harness->item(name, true)), view = sceneRect(content);
            QVERIFY2(row.top() >= view.top() - 0.5 && row.bottom() <= view.bottom() + 0.5,
                     qPrintable(QStringLiteral("%1: %2..%3 outside %4..%5").arg(name).arg(row.top()).arg(row.bottom())
                                    .arg(view.top()).arg(view.bottom())));
        }
        QVERIFY(content->property("contentY").toReal() > 0);
        harness->grab(QStringLiteral("series-details-keys-") + language);
        key(Qt::Key_Down); // the last row: nothing further
        QVERIFY(focused(QStringLiteral("episodeRow9")));
        key(Qt::Key_Return);
        QTRY_COMPARE(opened.size(), 2);
        QCOMPARE(opened.last(), DemoMedia::episodeClip(7 % 3) + QStringLiteral("|Harbour Lights - Night 8"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(harness->navigation()->currentPage(), page);
        harness->settle();

        // Up all the way: the first row, then the chips, scrolled back into view.
        for (int i = 0; i < 10; ++i)
            key(Qt::Key_Up);
        QVERIFY(focused(QStringLiteral("seasonChip1")));
        const QRectF chips = sceneRect(harness->item(QStringLiteral("seasonChips"), true));
        QVERIFY(chips.top() >= sceneRect(content).top() - 0.5);
        // The window's back action still leaves the page.
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_COMPARE(harness->navigation()->currentPage()->pageKind(), QStringLiteral("Series"));
    }

    // A demo episode plays with the real player, with no network: the picture moves.
    void demoEpisodePlays()
    {
        Localization::instance()->setLanguage(QStringLiteral("en"));
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        harness->setInstantAnimations(false);
        OpenedProfile demo = OpenedProfile::demo();
        demo.isM3U = true;
        demo.profileId = QStringLiteral("demo_profile");
        const StreamRecord entry = SeriesCatalogue::builtInDemoSeries().first();
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Series"))));
        auto *page = new InfosSeries(SeriesOpening::pageArguments(demo, entry.text(QLatin1StringView("series_id")),
                                                                  series_info::demo(entry.toJson())));
        QVERIFY(harness->push(page));
        QQuickItem *row = harness->item(QStringLiteral("episodeRow0"), true);
        QVERIFY(row);
        QTest::mouseClick(harness->window(), Qt::LeftButton, {}, pixelRect(row).center());
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<WatchMoviePage *>(harness->navigation()->currentPage()); }, 3000));
        auto *player = qobject_cast<WatchMoviePage *>(harness->navigation()->currentPage());
        QVERIFY(QTest::qWaitFor([&] { return player->isPlaying() && player->positionMs() > 300; }, 15000));
        const QImage first = harness->grab(QStringLiteral("series-demo-episode-a"));
        // Some 0.7 s of the episode later, by the player's own position.
        const qint64 at = player->positionMs();
        QVERIFY(QTest::qWaitFor([&] { return player->positionMs() > at + 700; }, 15000));
        const QImage later = harness->grab(QStringLiteral("series-demo-episode-b"));
        QVERIFY(first != later);
        player->_handleBack();
        QVERIFY2(QTest::qWaitFor([&] { return harness->navigation()->currentPage() == page; }, 3000),
                 qPrintable(harness->navigation()->currentPage()->pageKind() + QString::number(harness->navigation()->depth())));
        harness->setInstantAnimations(true);
    }
};

QTEST_MAIN(TstSeriesViews)
#include "tst_series_views.moc"
