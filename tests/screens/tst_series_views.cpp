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

// A series of two seasons on the demo pictures: one episode in the first, two in the second.
QJsonObject twoSeasons()
{
    const auto episode = [](const QString &id, const QString &title, int picture) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("title"), title},
                           {QStringLiteral("duration"), QStringLiteral("00:05")},
                           {QStringLiteral("info"), QJsonObject{{QStringLiteral("movie_image"), DemoMedia::poster(picture)}}},
                           {QStringLiteral("stream_url"), DemoMedia::episodeClip(picture)}};
    };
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
                                                 {QStringLiteral("2"), QJsonArray{episode(QStringLiteral("201"), QStringLiteral("Low Tide"), 1),
                                                                                  episode(QStringLiteral("202"), QStringLiteral("Fog"), 2)}}}},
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
        harness->grab(QStringLiteral("series-details-season1-") + language + QStringLiteral("-%1x%2").arg(size.width()).arg(size.height()));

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
        QTest::qWait(700);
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
