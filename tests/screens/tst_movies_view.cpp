// The films browser in the application's root window under Xvfb (Mesa): opened from the hub's tile,
// moved by keys, a film's details page, the film playing (moving pictures), and the grid as it was on
// the way back; the demo profile with no network, and a loopback panel with posters and information.
#include "app/ApplicationRoot.h"
#include "l10n/Localization.h"
#include "models/ProfileArguments.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "platform/SnackbarQueue.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "screens/home/HomePage.h"
#include "screens/movies/Infosmovies.h"
#include "screens/movies/MoviesScreen.h"
#include "screens/player/WatchMoviePage.h"
#include "services/ApiService.h"
#include "support/FixtureServer.h"
#include "support/MakerServer.h"
#include "support/PosterPictures.h"
#include "support/ScrollSamples.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "support/XtreamPanel.h"
#include "ui/Fonts.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;


class TstMoviesView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<RootWindow> harness;
    QQuickWindow *window = nullptr;
    FixtureServer server;
    std::unique_ptr<XtreamPanel> panel;
    std::unique_ptr<MakerServer> maker;

    QQuickItem *item(const QString &name) const { return harness->item(name, true); }

    bool rtl() const { return Localization::instance()->isRightToLeft(); }
    // The arrow toward the grid (the layout is mirrored in Arabic).
    int towardGrid() const { return rtl() ? Qt::Key_Left : Qt::Key_Right; }
    int towardCategories() const { return rtl() ? Qt::Key_Right : Qt::Key_Left; }

    MoviesScreen *openFromHub(const ProfileArguments &args)
    {
        auto *hub = new HomePage(args);
        if (!harness->show(hub) || !QTest::qWaitFor([&] { return !hub->countsLoading(); }, 5000))
            return nullptr;
        harness->settle();
        QQuickItem *tile = item(QStringLiteral("tile2"));
        if (!tile) {
            qWarning("no Movies tile");
            return nullptr;
        }
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(tile).center());
        if (!QTest::qWaitFor([&] { return qobject_cast<MoviesScreen *>(harness->navigation()->currentPage()) != nullptr; }, 5000)) {
            qWarning("the Movies tile opened nothing");
            return nullptr;
        }
        auto *screen = qobject_cast<MoviesScreen *>(harness->navigation()->currentPage());
        if (!QTest::qWaitFor([&] { return harness->view() && !screen->items().isEmpty() && !screen->isLoading(); }, 8000))
            return nullptr;
        QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2)); // over no card
        harness->settle();
        return screen;
    }

    // Plays the film of the details page on the top and checks the pictures move, then goes back to the
    // browser; the grid keeps its selection and focus.
    void playAndComeBack(MoviesScreen *screen, const QString &expectedTitle, const QString &shotName)
    {
        auto *details = qobject_cast<Infosmovies *>(harness->navigation()->currentPage());
        QVERIFY(details);
        QTRY_VERIFY(harness->view() && item(QStringLiteral("playButton")));
        harness->settle();
        QCOMPARE(details->title(), expectedTitle);
        auto *shownTitle = item(QStringLiteral("movieTitle"));
        QVERIFY(shownTitle);
        QCOMPARE(shownTitle->property("text").toString(), expectedTitle);
        harness->grab(shotName + QStringLiteral("-details"));

        const int selected = screen->selectedIndex();
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(item(QStringLiteral("playButton"))).center());
        QTRY_COMPARE(harness->navigation()->currentPage()->pageKind(), QStringLiteral("WatchMoviePage"));
        QQuickItem *video = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((video = harness->item(QStringLiteral("video"))), 5000);
        auto *mpv = qobject_cast<MpvVideoItem *>(video);
        QVERIFY(mpv);
        QTRY_VERIFY_WITH_TIMEOUT(mpv->framesDrawn() > 5, 15000);
        const QImage a = harness->grab(shotName + QStringLiteral("-playing-a"));
        const QRect middle(window->width() / 4, window->height() / 4, window->width() / 2, window->height() / 2);
        QTRY_VERIFY2_WITH_TIMEOUT(changedPixels(a, harness->grab(shotName + QStringLiteral("-playing-b")), middle) > 50,
                                  "the film's pictures do not move", 10000);

        // The film played without a failure notice, on a machine without a sound device too.
        QVERIFY(!harness->navigation()->snackbars()->showing());
        QCOMPARE(harness->navigation()->snackbars()->pendingCount(), 0);
        QVERIFY(harness->navigation()->pop()); // the player
        QTRY_VERIFY(qobject_cast<Infosmovies *>(harness->navigation()->currentPage()));
        QTRY_VERIFY(harness->view() && item(QStringLiteral("backButton")));
        harness->settle();
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(item(QStringLiteral("backButton"))).center());
        QTRY_COMPARE(harness->navigation()->currentPage(), screen);
        QTRY_VERIFY(harness->view() && item(QStringLiteral("itemsGrid")));
        harness->settle();
        QCOMPARE(screen->selectedIndex(), selected);
        QCOMPARE(screen->focusPane(), int(PosterBrowser::GridPane));
        QQuickItem *card = item(QStringLiteral("posterCard%1").arg(selected));
        QVERIFY(card);
        QQuickItem *grid = item(QStringLiteral("itemsGrid"));
        QTRY_VERIFY(grid->hasActiveFocus());
        harness->grab(shotName + QStringLiteral("-back"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        loadBundledFonts();
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
        QVERIFY(server.start());
        maker = std::make_unique<MakerServer>(server); // the hub's counts and matches stay on loopback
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

    void demoFlow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        QTest::newRow("en-1920x1080") << "en" << QSize(1920, 1080);
        QTest::newRow("ar-1280x720") << "ar" << QSize(1280, 720);
        QTest::newRow("en-1280x720") << "en" << QSize(1280, 720);
        QTest::newRow("ar-1920x1080") << "ar" << QSize(1920, 1080);
    }

    // The demo profile: posters and clips of our own, no network.
    void demoFlow()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        const QString name = QStringLiteral("movies-demo-%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
        harness->setLanguage(language);
        QVERIFY(harness->resize(size));
        ProfileArguments args;
        args.profileId = QStringLiteral("demo_profile");
        args.isDemo = true;
        MoviesScreen *screen = openFromHub(args);
        QVERIFY(screen);
        QCOMPARE(screen->items().size(), 5);
        QVERIFY(item(QStringLiteral("demoBadge")));
        QCOMPARE(item(QStringLiteral("browserTitle"))->property("text").toString(), QStringLiteral("Movies"));
        // Three cards a row, posters loaded, the rating chip on every card.
        QQuickItem *c0 = item(QStringLiteral("posterCard0"));
        QQuickItem *c3 = item(QStringLiteral("posterCard3"));
        QVERIFY(c0 && c3);
        QTRY_COMPARE(findItem(c0, QStringLiteral("posterImage"))->property("status").toInt(), 1); // Image.Ready
        QVERIFY(qAbs(sceneRect(c0).left() - sceneRect(c3).left()) < 1); // the fourth card starts the second row
        QVERIFY(sceneRect(c3).top() > sceneRect(c0).bottom() - 1);
        QCOMPARE(findItem(c0, QStringLiteral("ratingText"))->property("text").toString().count(QLatin1Char('.')), 1);
        // The cells share the grid's whole width, 10 units of space on each side of a card: the first
        // card 10 units from the grid's start edge, 20 between two cards.
        {
            const double gap = harness->scaling()->w(10);
            const QRectF grid = sceneRect(item(QStringLiteral("itemsGrid")));
            const QRectF first = sceneRect(findItem(c0, QStringLiteral("posterBox")));
            const QRectF second = sceneRect(findItem(item(QStringLiteral("posterCard1")), QStringLiteral("posterBox")));
            const QString where = QStringLiteral("grid %1..%2, first card %3..%4, second %5..%6")
                                      .arg(grid.left()).arg(grid.right()).arg(first.left()).arg(first.right())
                                      .arg(second.left()).arg(second.right());
            QVERIFY2(qAbs(first.width() - (grid.width() / 3 - 2 * gap)) < 1, qPrintable(where));
            QVERIFY2(qAbs((rtl() ? grid.right() - first.right() : first.left() - grid.left()) - gap) < 1, qPrintable(where));
            QVERIFY2(qAbs((rtl() ? first.left() - second.right() : second.left() - first.right()) - 2 * gap) < 1, qPrintable(where));
        }
        const QImage shown = harness->grab(name + QStringLiteral("-categories"));
        // The poster is rounded like its frame: just inside the picture's corner the window shows what
        // lies beside the card (the page's background), while the picture's middle is the poster.
        const QRectF picture = sceneRect(findItem(c0, QStringLiteral("posterImage")));
        const qreal ratio = shown.devicePixelRatio();
        const auto at = [&](QPointF p) { return shown.pixelColor((p * ratio).toPoint()); };
        const auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <= 12;
        };
        const QPointF corners[][2] = {{picture.topLeft() + QPointF(1, 1), picture.topLeft() + QPointF(-6, 1)},
                                      {picture.topRight() + QPointF(-2, 1), picture.topRight() + QPointF(6, 1)}};
        for (const auto &pair : corners)
            QVERIFY2(near(at(pair[0]), at(pair[1])), qPrintable(at(pair[0]).name() + QLatin1String(" beside ") + at(pair[1]).name()));
        QVERIFY(!near(at(picture.center()), at(corners[0][1])));

        // Into the grid by keys, one card on, one row down and one card back (the fourth film moves).
        QTest::keyClick(window, Qt::Key(towardGrid()));
        QTRY_VERIFY(item(QStringLiteral("itemsGrid"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key(towardGrid()));
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(screen->selectedIndex(), 4);
        QTest::keyClick(window, Qt::Key(towardCategories()));
        QCOMPARE(screen->selectedIndex(), 3);
        harness->settle();
        QQuickItem *focused = item(QStringLiteral("posterCard3"));
        QVERIFY(focused);
        QVERIFY(findItem(focused, QStringLiteral("playMark"), true));
        QVERIFY(!findItem(item(QStringLiteral("posterCard1")), QStringLiteral("playMark"), true));
        // The focused card of the first column, grown, is drawn whole inside the grid's frame.
        {
            const QRectF grown = sceneRect(findItem(focused, QStringLiteral("posterBox")));
            const QRectF frame = sceneRect(item(QStringLiteral("itemsGridArea")));
            QVERIFY(item(QStringLiteral("itemsGridArea"))->clip());
            QVERIFY2(grown.left() >= frame.left() - 0.5 && grown.right() <= frame.right() + 0.5,
                     qPrintable(QStringLiteral("card %1..%2, frame %3..%4").arg(grown.left()).arg(grown.right()).arg(frame.left()).arg(frame.right())));
        }
        harness->grab(name + QStringLiteral("-grid"));

        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<Infosmovies *>(harness->navigation()->currentPage()));
        playAndComeBack(screen, QStringLiteral("Demo Film 4"), name);
    }

    ProfileArguments demoArguments() const
    {
        ProfileArguments args;
        args.profileId = QStringLiteral("demo_profile");
        args.isDemo = true;
        return args;
    }

    // The demo badge's drift holds while a film's details page covers the browser, and goes on from where
    // it stood, the way it was going, when the browser shows again: it does not jump back to its start.
    void demoBadgeGoesOnAfterTheDetailsPage()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        MoviesScreen *screen = openFromHub(demoArguments());
        QVERIFY(screen);
        QQuickItem *badge = item(QStringLiteral("demoBadge"));
        QVERIFY(badge);
        QObject *geometry = badge->findChild<QObject *>(QStringLiteral("badgeGeometry"));
        QVERIFY(geometry);
        const auto t = [geometry] { return geometry->property("progress").toReal(); };
        harness->holdAnimations();
        const auto instantAgain = qScopeGuard([this] { harness->setInstantAnimations(true); });
        // Somewhere along a leg, away from its ends (the drift began at some point of its loop).
        QVERIFY(harness->stepAnimationsUntil([&] { return t() > 0.3 && t() < 0.7; }, 6000));
        const qreal before = t();
        harness->stepAnimations(32);
        const bool forward = t() > before;

        screen->cardClicked(0);
        QVERIFY(harness->stepAnimationsUntil([&] { return !badge->isVisible(); }, 3000));
        QVERIFY(qobject_cast<Infosmovies *>(harness->navigation()->currentPage()));
        const qreal stood = t();
        harness->stepAnimations(2000);
        QCOMPARE(t(), stood);

        QVERIFY(harness->navigation()->pop());
        QVERIFY(harness->stepAnimationsUntil([&] { return badge->isVisible(); }, 3000));
        const qreal shown = t();
        harness->stepAnimations(200);
        const qreal later = t();
        const QString figures = QStringLiteral("hidden at %1, shown again at %2, then %3").arg(stood).arg(shown).arg(later);
        QVERIFY2(qAbs(shown - stood) < 0.03, qPrintable(figures));
        QVERIFY2(forward ? later > shown : later < shown, qPrintable(figures));
    }

    // The film details page follows the language whole: the back button in the start corner (top left,
    // top right in Arabic) with its arrow pointing back toward that edge, and the title, the facts line,
    // "Play Now" and the plot starting at the start edge of the content, the title's letters too.
    void detailsStartAtTheStartEdge_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "ar"})
            for (QSize size : {QSize(1920, 1080), QSize(800, 600)})
                QTest::addRow("%s-%dx%d", language, size.width(), size.height()) << QString::fromLatin1(language) << size;
    }
    void detailsStartAtTheStartEdge()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        harness->setLanguage(language);
        const auto english = qScopeGuard([this] { harness->setLanguage(QStringLiteral("en")); });
        QVERIFY(harness->resize(size));
        MoviesScreen *screen = openFromHub(demoArguments());
        QVERIFY(screen);
        QTest::keyClick(window, Qt::Key(towardGrid()));
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(qobject_cast<Infosmovies *>(harness->navigation()->currentPage()));
        QTRY_VERIFY(harness->view() && item(QStringLiteral("playButton")));
        harness->settle();
        const QImage shot = harness->grab(QStringLiteral("movies-details-%1-%2x%3").arg(language).arg(size.width()).arg(size.height()));

        const bool arabic = language == QLatin1String("ar");
        const Scaling *s = harness->scaling();
        // How far the item stands from the start edge of the window.
        const auto fromStart = [&](QQuickItem *it) {
            const QRectF r = sceneRect(it);
            return arabic ? size.width() - r.right() : r.left();
        };
        QQuickItem *back = item(QStringLiteral("backButton"));
        QVERIFY(back);
        QVERIFY2(qAbs(fromStart(back) - s->w(20)) < 1.5, qPrintable(QString::number(fromStart(back))));
        const QRect glyph = pixelRect(back).adjusted(back->width() / 5, back->height() / 5, -back->width() / 5, -back->height() / 5);
        QCOMPARE(arrowDirection(shot, glyph), arabic ? 1 : -1);

        for (const char *name : {"movieTitle", "metaYear", "playButton", "moviePlot"}) {
            QQuickItem *part = item(QString::fromLatin1(name));
            QVERIFY2(part, name);
            QVERIFY2(qAbs(fromStart(part) - s->w(30)) < 1.5, qPrintable(QStringLiteral("%1 at %2").arg(name).arg(fromStart(part))));
        }
        // The letters of the short title stand at the start end of its line, and the plot's lines start there.
        QQuickItem *title = item(QStringLiteral("movieTitle"));
        const QRect line = pixelRect(title);
        const QRect letters = lightInk(shot, line);
        QVERIFY(!letters.isEmpty() && letters.width() < line.width() / 2);
        const int gap = arabic ? line.right() - letters.right() : letters.left() - line.left();
        QVERIFY2(gap >= 0 && gap < s->w(12), qPrintable(QStringLiteral("letters %1..%2 in %3..%4").arg(letters.left()).arg(letters.right()).arg(line.left()).arg(line.right())));
        const int start = arabic ? Qt::AlignRight : Qt::AlignLeft;
        QCOMPARE(item(QStringLiteral("moviePlot"))->property("effectiveHorizontalAlignment").toInt(), start);

        // Its back button takes the click: the browser again.
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(back).center());
        QTRY_COMPARE(harness->navigation()->currentPage(), screen);
    }

    // Movies, Right, Enter opens the first film's details with "Play Now" focused; each key that
    // presses a button plays the film: the player page comes with the film's address and title.
    void keysPlayTheFilm_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("Select") << int(Qt::Key_Select) << int(Qt::NoModifier);
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    }

    void keysPlayTheFilm()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        MoviesScreen *screen = openFromHub(demoArguments());
        QVERIFY(screen);
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Return);
        Infosmovies *details = nullptr;
        QTRY_VERIFY((details = qobject_cast<Infosmovies *>(harness->navigation()->currentPage())));
        QTRY_VERIFY(harness->view() && item(QStringLiteral("playButton")) && item(QStringLiteral("playButton"))->hasActiveFocus());
        QCOMPARE(details->title(), QStringLiteral("Demo Film 1"));
        // A key that presses no button plays nothing.
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(harness->navigation()->currentPage(), details);

        QTest::keyClick(window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        auto *player = qobject_cast<WatchMoviePage *>(harness->navigation()->currentPage());
        QVERIFY(player);
        QVERIFY(!details->arguments().videoUrl.isEmpty());
        QCOMPARE(player->videoUrl(), details->arguments().videoUrl);
        QCOMPARE(player->title(), QStringLiteral("Demo Film 1"));
        QCOMPARE(harness->navigation()->depth(), 4); // hub, films, details, player: one player only
        QVERIFY(harness->navigation()->pop());
        harness->navigation()->snackbars()->clear();
        QTRY_COMPARE(harness->navigation()->currentPage(), details);
    }

    // The films browser's window: a dark diagonal gradient, a purple glow beyond the bottom left corner
    // (its blue one lies under the header, beyond the top right corner), nothing plain. Its search view
    // shows only its centred texts: the catalogue's placeholder before a search, "No movies found" after
    // one that found nothing; no symbol. Its card titles are centred.
    void windowAndSearchTexts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("1280x720") << QSize(1280, 720);
    }

    void windowAndSearchTexts()
    {
        QFETCH(QSize, size);
        const QString name = QStringLiteral("movies-browser-en-%1x%2").arg(size.width()).arg(size.height());
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(size));
        MoviesScreen *screen = openFromHub(demoArguments());
        QVERIFY(screen);
        QTRY_COMPARE(findItem(item(QStringLiteral("posterCard4")), QStringLiteral("posterImage"))->property("status").toInt(), 1);
        const QImage grid = harness->grab(name + QStringLiteral("-grid"));
        QCOMPARE(backdropTint(grid, backdropPoint(grid, 140, -140)), QStringLiteral("purple"));
        QCOMPARE(backdropTint(grid, backdropPoint(grid, 140, 260)), QStringLiteral("other"));
        QCOMPARE(findItem(item(QStringLiteral("posterCard0")), QStringLiteral("posterTitle"))->property("effectiveHorizontalAlignment").toInt(),
                 int(Qt::AlignHCenter));

        QQuickItem *field = item(QStringLiteral("searchField"));
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(field).center());
        QTRY_VERIFY(screen->isSearchMode());
        const QRectF view = sceneRect(item(QStringLiteral("searchView")));
        const auto showsOnlyText = [&](const QString &text, const char *textName, const char *iconName) {
            QQuickItem *label = item(QString::fromLatin1(textName));
            QVERIFY(label);
            QCOMPARE(label->property("text").toString(), text);
            QVERIFY(qAbs(sceneRect(label).center().x() - view.center().x()) < 2);
            QVERIFY(qAbs(sceneRect(label).center().y() - view.center().y()) < 40 * size.height() / 1080.0);
            QVERIFY(!item(QString::fromLatin1(iconName)));
        };
        showsOnlyText(screen->placeholderText(), "placeholderText", "placeholderIcon");
        QCOMPARE(screen->placeholderText(), Localization::instance()->text(QStringLiteral("searchMovies")));
        harness->grab(name + QStringLiteral("-search-placeholder"));
        for (char c : QByteArray("zzz"))
            QTest::keyClick(window, c);
        QTRY_COMPARE(screen->searchViewState(), int(PosterBrowser::SearchNoResults));
        harness->settle();
        showsOnlyText(QStringLiteral("No movies found"), "noResultsText", "noResultsIcon");
        harness->grab(name + QStringLiteral("-search-none"));
        screen->_cancelSearch();
        harness->settle();
    }

    // Search mode: the category list holds the keys (a tap on a category gives it them) while the search
    // view hides the grid. Right and Enter never open a card of the hidden grid; with results shown, they
    // go to the results, and Enter opens the result the user sees.
    void searchModeKeys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }

    void searchModeKeys()
    {
        QFETCH(QString, language);
        harness->setLanguage(language);
        QVERIFY(harness->resize(QSize(1280, 720)));
        MoviesScreen *screen = openFromHub(demoArguments());
        QVERIFY(screen);
        // The panel's header: its back button 20 design pixels in from the panel's leading edge.
        {
            const QRectF panel = sceneRect(item(QStringLiteral("categoryPanel")));
            const QRectF back = sceneRect(item(QStringLiteral("backButton")));
            const double inset = language == QLatin1String("ar") ? panel.right() - back.right() : back.left() - panel.left();
            QVERIFY2(qAbs(inset - harness->scaling()->w(20)) < 1, qPrintable(QStringLiteral("%1 in from the panel's edge").arg(inset)));
        }
        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(field);
        const auto categoriesTakeTheKeys = [&] {
            QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(item(QStringLiteral("categoryRow0"))).center());
            QTRY_VERIFY(item(QStringLiteral("categoryList"))->hasActiveFocus());
        };

        // The placeholder: no cards shown.
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(field).center());
        QTRY_VERIFY(screen->isSearchMode());
        QCOMPARE(screen->searchViewState(), int(PosterBrowser::SearchPlaceholder));
        categoriesTakeTheKeys();
        QVERIFY(!item(QStringLiteral("itemsGrid"))); // hidden
        for (Qt::Key k : {Qt::Key(towardGrid()), Qt::Key_Return, Qt::Key_Return}) {
            QTest::keyClick(window, k);
            harness->settle();
        }
        QTest::qWait(100);
        QCOMPARE(harness->navigation()->currentPage(), screen);
        QCOMPARE(screen->focusPane(), int(PosterBrowser::CategoriesPane));

        // A search with one result: the keys go to it, and Enter opens it.
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(field).center());
        QTRY_VERIFY(field->hasActiveFocus());
        for (char c : QByteArray("Film 3"))
            QTest::keyClick(window, c);
        QTRY_COMPARE(screen->searchViewState(), int(PosterBrowser::SearchResults));
        QCOMPARE(screen->searchResults().size(), 1);
        categoriesTakeTheKeys();
        QTest::keyClick(window, Qt::Key(towardGrid()));
        QCOMPARE(screen->focusPane(), int(PosterBrowser::ResultsPane));
        QTRY_VERIFY(item(QStringLiteral("searchResultsGrid"))->hasActiveFocus());
        harness->grab(QStringLiteral("movies-search-keys-") + language);
        QTest::keyClick(window, Qt::Key_Return);
        Infosmovies *details = nullptr;
        QTRY_VERIFY((details = qobject_cast<Infosmovies *>(harness->navigation()->currentPage())));
        QCOMPARE(details->title(), QStringLiteral("Demo Film 3"));
        harness->navigation()->goBack();
        QTRY_COMPARE(harness->navigation()->currentPage(), screen);
    }

    // A panel on loopback: a category of films with posters from the server, the film's information
    // fetched on open, the film played from the panel's film address.
    void panelFlow()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1920, 1080)));
        panel = std::make_unique<XtreamPanel>(server);
        panel->setList(QStringLiteral("get_vod_categories"), QString(),
                       QJsonArray{QJsonObject{{"category_id", "10"}, {"category_name", "Drama"}},
                                  QJsonObject{{"category_id", "11"}, {"category_name", "Comedy"}}});
        QJsonArray films;
        for (int n = 1; n <= 14; ++n)
            films.append(QJsonObject{{"stream_id", 7000 + n}, {"name", QStringLiteral("Loopback Film %1").arg(n)},
                                     {"stream_icon", server.url(QStringLiteral("/p/%1.png").arg(n)).toString()},
                                     {"rating", QString::number(5 + n * 0.35, 'f', 2)}, {"container_extension", "mp4"}});
        panel->setList(QStringLiteral("get_vod_streams"), QStringLiteral("10"), films);
        panel->setObject(QStringLiteral("get_vod_info"), QStringLiteral("7008"),
                         QJsonObject{{"info", QJsonObject{{"name", "Loopback Film 8"}, {"genre", "Drama"}, {"releasedate", "2014-05-09"},
                                                          {"rating", "7.8"}, {"plot", "A film served by the test's own panel."},
                                                          {"cover_big", server.url(QStringLiteral("/p/8.png")).toString()}}},
                                     {"movie_data", QJsonObject{{"stream_id", 7008}, {"name", "Loopback Film 8"}}}});
        for (int n = 1; n <= 14; ++n)
            server.route("GET", QStringLiteral("/p/%1.png").arg(n), FixtureResponse::text(posterPng(n), "image/png"));
        QFile clip(qEnvironmentVariable("QORVEX_DEMO_MEDIA_DIR") + QStringLiteral("/film1.mp4"));
        QVERIFY(clip.open(QIODevice::ReadOnly));
        server.route("GET", QStringLiteral("/movie/user/pass/*"), FixtureResponse::text(clip.readAll(), "video/mp4"));

        ProfileArguments args;
        args.serverUrl = panel->serverUrl();
        args.username = panel->username();
        args.password = panel->password();
        args.profileId = QStringLiteral("xtream_loop");
        MoviesScreen *screen = openFromHub(args);
        QVERIFY(screen);
        QCOMPARE(screen->items().size(), 14);
        QTRY_COMPARE(findItem(item(QStringLiteral("posterCard0")), QStringLiteral("posterImage"))->property("status").toInt(), 1);

        // Down the rows: the selected row stays in view (the grid scrolls by its real rows).
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_VERIFY(item(QStringLiteral("itemsGrid"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(screen->selectedIndex(), 7);
        QQuickItem *grid = item(QStringLiteral("itemsGrid"));
        // The grid scrolls after the next frame; the selected card ends in view.
        const auto inView = [&](int index) {
            QQuickItem *card = item(QStringLiteral("posterCard%1").arg(index));
            const QRectF g = sceneRect(grid), c = sceneRect(card);
            return card && c.top() >= g.top() - 1 && c.bottom() <= g.bottom() + 1;
        };
        QTRY_VERIFY2(inView(7), "the selected card is out of view");
        QVERIFY(grid->property("contentY").toDouble() > 0);
        harness->settle();
        harness->grab(QStringLiteral("movies-panel-en-1920x1080-grid"));
        // Back up to the first row: the focused card, grown, is drawn whole below the grid's top.
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(screen->selectedIndex(), 1);
        const auto firstPosterTop = [&] {
            return sceneRect(findItem(item(QStringLiteral("posterCard1")), QStringLiteral("posterBox"), true)).top();
        };
        QTRY_VERIFY2(firstPosterTop() >= sceneRect(grid).top(),
                     qPrintable(QStringLiteral("poster top %1, grid top %2").arg(firstPosterTop()).arg(sceneRect(grid).top())));
        harness->settle();
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(screen->selectedIndex(), 7);
        QTRY_VERIFY2(inView(7), "the selected card is out of view");
        harness->settle();

        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<Infosmovies *>(harness->navigation()->currentPage()), 5000);
        auto *details = qobject_cast<Infosmovies *>(harness->navigation()->currentPage());
        QCOMPARE(details->year(), QStringLiteral("2014"));
        QCOMPARE(details->genre(), QStringLiteral("Drama"));
        playAndComeBack(screen, QStringLiteral("Loopback Film 8"), QStringLiteral("movies-panel-en-1920x1080"));
        QCOMPARE(panel->count(QStringLiteral("get_vod_info"), QStringLiteral("7008")), 1);
    }

    // A letter typed into the search field and deleted again leaves search mode on (only the close
    // button ends it): Down from the emptied field keeps the focus and the cursor there and typing goes
    // on into it; with results shown, Down goes into them.
    void downFromAnEmptiedSearchField()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        MoviesScreen *screen = openFromHub(demoArguments());
        QVERIFY(screen);
        QTest::keyClick(window, Qt::Key(towardGrid()));
        QTRY_VERIFY(item(QStringLiteral("itemsGrid"))->hasActiveFocus());
        QTest::keyClick(window, Qt::Key(towardGrid()));
        QCOMPARE(screen->selectedIndex(), 1);

        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(field);
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(field).center());
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_L);
        QTRY_VERIFY(screen->isSearchMode());
        QTest::keyClick(window, Qt::Key_Backspace);
        QTRY_COMPARE(screen->searchViewState(), int(PosterBrowser::SearchPlaceholder));
        QCOMPARE(field->property("text").toString(), QString());
        harness->settle();
        QVERIFY(screen->isSearchMode());

        const QString kept = downKeepsTheField(*harness, field, QStringLiteral("Demo"));
        QVERIFY2(kept.isEmpty(), qPrintable(kept));
        QCOMPARE(screen->focusPane(), int(PosterBrowser::SearchFieldPane));
        QCOMPARE(screen->selectedIndex(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(PosterBrowser::SearchResults), 8000);
        harness->settle();
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(screen->focusPane(), int(PosterBrowser::ResultsPane));
        QTRY_VERIFY(item(QStringLiteral("searchResultsGrid"))->hasActiveFocus());
        harness->grab(QStringLiteral("movies-emptied-field-down"));
        screen->_cancelSearch();
        harness->settle();
    }

    // Sixty film categories on a loopback panel. Thirty presses of Down, then a held Down (its press and
    // a burst of the key's repeats): the selection moved one step and its entry stays inside the list. A
    // held arrow in the grid moves one card. The search field: Down with the placeholder, the spinner or
    // no results keeps the focus and the cursor in the field and typing goes on into it; with results,
    // Down moves into them.
    void heldKeyAndTheSearchField()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        XtreamPanel many(server);
        QJsonArray categories;
        QJsonArray films;
        for (int n = 1; n <= 9; ++n)
            films.append(QJsonObject{{"stream_id", 8000 + n}, {"name", QStringLiteral("Sixty Film %1").arg(n)},
                                     {"container_extension", "mp4"}});
        for (int i = 1; i <= 60; ++i) {
            categories.append(QJsonObject{{"category_id", QString::number(i)}, {"category_name", QStringLiteral("Shelf %1").arg(i)}});
            many.setList(QStringLiteral("get_vod_streams"), QString::number(i), i == 1 ? films : QJsonArray());
        }
        many.setList(QStringLiteral("get_vod_categories"), QString(), categories);
        ProfileArguments args;
        args.serverUrl = many.serverUrl();
        args.username = many.username();
        args.password = many.password();
        args.profileId = QStringLiteral("xtream_sixty");
        MoviesScreen *screen = openFromHub(args);
        QVERIFY(screen);
        QCOMPARE(screen->items().size(), 9);
        QQuickItem *list = item(QStringLiteral("categoryList"));
        QVERIFY(list && list->hasActiveFocus());
        // A held arrow in the grid: one card, and the card in view.
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_VERIFY(item(QStringLiteral("itemsGrid"))->hasActiveFocus());
        holdKey(window, Qt::Key_Down, 20);
        harness->settle();
        QCOMPARE(screen->selectedIndex(), 3);
        holdKey(window, Qt::Key_Right, 20);
        QCOMPARE(screen->selectedIndex(), 4);
        QTest::qWait(400); // the grid's scroll runs after the next frame
        harness->settle();
        QQuickItem *grid = item(QStringLiteral("itemsGrid"));
        QVERIFY(sceneRect(item(QStringLiteral("posterCard4"))).top() >= sceneRect(grid).top() - 1);
        QVERIFY(sceneRect(item(QStringLiteral("posterCard4"))).bottom() <= sceneRect(grid).bottom() + 1);
        QTest::keyClick(window, Qt::Key_Left);
        QTest::keyClick(window, Qt::Key_Left);
        QTRY_VERIFY(list->hasActiveFocus());

        const QString held = pressThenHoldDown(*harness, 0, 30, 20, [&] { return screen->selectedCategoryIndex(); });
        QVERIFY2(held.isEmpty(), qPrintable(held));
        harness->grab(QStringLiteral("movies-held-key"));

        // Down from the field with no card shown under it: the field keeps the keys.
        QQuickItem *field = item(QStringLiteral("searchField"));
        QVERIFY(field);
        const auto fieldKeepsDown = [&](const QString &typed) {
            const QString kept = downKeepsTheField(*harness, field, typed);
            QVERIFY2(kept.isEmpty(), qPrintable(kept));
            QCOMPARE(screen->focusPane(), int(PosterBrowser::SearchFieldPane));
        };
        QTest::mouseClick(window, Qt::LeftButton, {}, pixelRect(field).center());
        QTRY_VERIFY(field->hasActiveFocus());
        QTRY_COMPARE(screen->searchViewState(), int(PosterBrowser::SearchPlaceholder));
        fieldKeepsDown(QString());
        // The last shelf's answer is slow: the spinner shows while the search runs.
        many.setFault(QStringLiteral("get_vod_streams"), QStringLiteral("60"), XtreamPanel::Fault::Delay, 1500);
        QTest::keyClick(window, Qt::Key_Z);
        QTRY_COMPARE(screen->searchViewState(), int(PosterBrowser::SearchLoading));
        fieldKeepsDown(QStringLiteral("z"));
        QCOMPARE(screen->searchViewState(), int(PosterBrowser::SearchLoading));
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(PosterBrowser::SearchNoResults), 8000);
        many.setFault(QStringLiteral("get_vod_streams"), QStringLiteral("60"), XtreamPanel::Fault::None);
        fieldKeepsDown(QStringLiteral("q"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("zzq"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(PosterBrowser::SearchNoResults), 8000);

        // With results shown, Down moves into them.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, QStringLiteral("Sixty"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->searchViewState(), int(PosterBrowser::SearchResults), 8000);
        QCOMPARE(screen->searchResults().size(), 9);
        harness->settle();
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(screen->focusPane(), int(PosterBrowser::ResultsPane));
        QTRY_VERIFY(item(QStringLiteral("searchResultsGrid"))->hasActiveFocus());
        QCOMPARE(screen->selectedSearchIndex(), 0);
        harness->grab(QStringLiteral("movies-search-down"));
    }

    // Another category's films take the place of a grid scrolled down: the spinner stands in for the
    // grid while they load, and once the grid shows again it eases from where it stood to its top over
    // 300 ms.
    void gridEasesToTheTop()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QTest::mouseMove(window, QPoint(window->width() - 2, window->height() - 2)); // over no card
        XtreamPanel shelves(server);
        QJsonArray categories;
        for (int c = 1; c <= 2; ++c) {
            categories.append(QJsonObject{{"category_id", QString::number(c)}, {"category_name", QStringLiteral("Shelf %1").arg(c)}});
            QJsonArray films;
            for (int n = 1; n <= 30; ++n)
                films.append(QJsonObject{{"stream_id", c * 1000 + n}, {"name", QStringLiteral("Shelf %1 Film %2").arg(c).arg(n)},
                                         {"container_extension", "mp4"}});
            shelves.setList(QStringLiteral("get_vod_streams"), QString::number(c), films);
        }
        shelves.setList(QStringLiteral("get_vod_categories"), QString(), categories);
        shelves.setFault(QStringLiteral("get_vod_streams"), QStringLiteral("2"), XtreamPanel::Fault::Delay, 600);
        auto *screen = new MoviesScreen(OpenedProfile::xtream(shelves.serverUrl(), shelves.username(), shelves.password(),
                                                              QStringLiteral("xtream_shelves")));
        QVERIFY(harness->show(screen));
        QTRY_VERIFY_WITH_TIMEOUT(screen->items().size() == 30 && !screen->isLoading(), 8000);
        harness->settle();
        QQuickItem *grid = item(QStringLiteral("itemsGrid"));
        QVERIFY(grid);
        QTRY_VERIFY(item(QStringLiteral("categoryList"))->hasActiveFocus());
        // Scrolled well down its ten rows, as the mouse wheel leaves it.
        const double old = scrollTo(grid, 0.8);
        QVERIFY(old > 1000);
        QCOMPARE(scrollOffset(grid), old);

        harness->holdAnimations();
        const auto instantAgain = qScopeGuard([this] { harness->setInstantAnimations(true); });
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(screen->selectedCategoryIndex(), 1);
        QVERIFY(screen->showsLoadingSpinner());
        QVERIFY(!grid->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading() && screen->items().size() == 30
                                     && screen->items().first().text(QLatin1StringView("name")) == QStringLiteral("Shelf 2 Film 1"), 8000);
        QVERIFY(grid->isVisible());
        const QList<double> offsets = offsetsToTheTop(*harness, grid, QStringLiteral("movies-grid-easing"));
        const QString eased = easesToTheTop(offsets, old);
        QVERIFY2(eased.isEmpty(), qPrintable(eased));
    }
};

QTEST_MAIN(TstMoviesView)
#include "tst_movies_view.moc"
