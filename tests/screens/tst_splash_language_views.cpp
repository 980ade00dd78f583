/*
 * Renders the pages for real and compares pixel colours and item geometry with the numbers that
 * SplashLayout and LanguagePageLayout give for the same window size. One root window is started in
 * initTestCase() and shared by all tests, so each test first sets the language, the size and the
 * page it needs. Animations are held and stepped only for the entrance of the splash; elsewhere
 * the tests look at the finished state. The last test works with a real mouse move and click, from
 * the tile through to the stored choice.
 */
#include "app/ApplicationRoot.h"
#include "l10n/Localization.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "platform/Scaling.h"
#include "player/ShortSoundPlayer.h"
#include "screens/language/Choselang.h"
#include "screens/splash/SplashScreen.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

// The colour that the pixel checks start from; as decimal channels it is 15, 30, 46.
const QColor kBackground(0x0F, 0x1E, 0x2E);

// The largest difference in any one channel, not the sum: (15, 30, 46) against (17, 30, 45) gives
// 2. A limit of 2 therefore allows 2 in each channel.
int distance(QColor a, QColor b)
{
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

// Gives the form "#0f1e2e", without alpha, so a failed comparison prints readable colours.
QString colourText(QColor c)
{
    return c.name();
}

} // namespace

// Shows the splash screen and the language page in the application's own root window at two window
// sizes, checks a few pixels and item geometries, and keeps the images when QORVEX_SCREENSHOT_DIR names
// a folder.
class TstSplashLanguageViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> data;
    // Declared after the data folder and so destroyed before it, even if cleanupTestCase() has not
    // already done so.
    std::unique_ptr<RootWindow> harness;
    // Borrowed from the harness; not valid once cleanupTestCase() has reset it.
    QQuickWindow *window = nullptr;

    // The tests check the result for null before they use it, as a view may lack the item or not
    // have built it yet.
    QQuickItem *viewItem(const QString &name) const { return harness->item(name); }

private Q_SLOTS:
    void initTestCase()
    {
        data = std::make_unique<test::TempDataDir>();
        // Drops the shared store after the temporary folder is set up and before a page asks for
        // it. The pages here are made without a store of their own.
        Preferences::resetInstance();
        qputenv("QORVEX_API_ENDPOINT", "http://127.0.0.1:1/qorvex/api.php");
        HostWindow::setQuitHandler([] {});
        ShortSoundPlayer::setAudioOutput(QStringLiteral("null"));
        // The splash stays on screen for the whole test.
        SplashScreen::setVersionCheckDelay(1h);
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        // Taken only after start() has succeeded.
        window = harness->window();
    }

    void cleanupTestCase()
    {
        // The window goes first, so its pages are gone before the store they may still use is
        // reset.
        harness.reset();
        Preferences::resetInstance();
    }

    void splash_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1920x1080") << QSize(1920, 1080);
        QTest::newRow("800x600") << QSize(800, 600);
        QTest::newRow("500x800") << QSize(500, 800);
    }

    void splash()
    {
        QFETCH(QSize, size);
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(size));
        // The entrance is checked part way, its animations held and stepped to that moment.
        harness->holdAnimations();
        // QVERIFY and QCOMPARE return from the function when they fail. The guard still runs then,
        // so later tests do not inherit animations that stand still.
        const auto instantAgain = qScopeGuard([this] { harness->setInstantAnimations(true); });
        harness->navigation()->clearAndPush(new SplashScreen, {Transition::None});
        const SplashLayout layout = SplashLayout::forWindow(size.width(), size.height());
        const QString tag = QStringLiteral("splash_%1x%2").arg(size.width()).arg(size.height());

        // Mid-entrance: the logo is fading in (0.7 s into its 1 s fade, eased in).
        QQuickItem *logo = nullptr;
        // Polls until the view has built the item. The inner parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((logo = viewItem(QStringLiteral("splashLogo"))));
        harness->stepAnimations(700);
        // Its fade from 0 to 1 is eased in: 0.49 at 0.7 s (a frame may pass before the animation starts).
        const QEasingCurve easedIn(QEasingCurve::InQuad);
        // InQuad squares the progress: 0.6 gives 0.36 and 0.7 gives 0.49. With the margin of 0.01
        // an opacity between 0.35 and 0.50 passes, which allows for a start up to 0.1 s late.
        QVERIFY2(logo->opacity() > easedIn.valueForProgress(0.6) - 0.01 && logo->opacity() < easedIn.valueForProgress(0.7) + 0.01,
                 qPrintable(QString::number(logo->opacity())));
        const QImage mid = grabAndKeep(window, tag + QStringLiteral("_mid"));
        QVERIFY(!mid.isNull());
        QCOMPARE(colourText(mid.pixelColor(5, 5)), colourText(kBackground));

        // Ends the held state, so settle() can bring the entrance to its final values.
        harness->setInstantAnimations(true);
        harness->settle();
        const QImage settled = grabAndKeep(window, tag + QStringLiteral("_settled"));
        QCOMPARE(logo->opacity(), 1.0);
        QVERIFY2(qAbs(logo->scale() - 1.0) < 0.01, qPrintable(QString::number(logo->scale())));
        QCOMPARE(logo->width(), layout.logoSize);
        QQuickItem *dots = viewItem(QStringLiteral("bouncingDots"));
        QVERIFY(dots);
        QCOMPARE(dots->opacity(), 1.0);
        // Three dots, each with its margin on both sides: at the design size 3 * (12 + 2 * 6) =
        // 72.
        QCOMPARE(dots->width(), 3 * (layout.dotSize + 2 * layout.dotMargin));
        // Logo above the dots, the gap between them, both centred.
        const QRectF logoBox = logo->mapRectToScene(QRectF(0, 0, logo->width(), logo->height()));
        const QRectF dotsBox = dots->mapRectToScene(QRectF(0, 0, dots->width(), dots->height()));
        // Both boxes are in scene coordinates, so the items need not share a parent. Half a pixel
        // is allowed for rounding.
        QVERIFY(qAbs(dotsBox.top() - logoBox.bottom() - layout.logoDotsGap) < 0.5);
        QVERIFY(qAbs(logoBox.center().x() - size.width() / 2.0) < 1);
        QVERIFY(qAbs(dotsBox.center().x() - size.width() / 2.0) < 1);

        // Corners: the page background; far from the centre the glow has faded out.
        for (const QPoint p : {QPoint(5, 5), QPoint(size.width() - 5, 5), QPoint(5, size.height() - 5)})
            QCOMPARE(colourText(settled.pixelColor(p)), colourText(kBackground));
        // The faint background circle at 20 % / 20 % (radius 100) is a touch lighter than the page.
        const QColor circle = settled.pixelColor(int(size.width() * 0.2), int(size.height() * 0.2) - 95);
        QVERIFY2(circle.red() > kBackground.red() && circle.red() <= kBackground.red() + 8, qPrintable(colourText(circle)));
        // The glow: a little blue left of the logo, inside the glow circle; none just outside it.
        const int cy = size.height() / 2;
        // Samples at 0.6 and 1.05 of the glow's radius. At 1920 wide the radius is 350, so x is
        // 750 inside and 592 outside.
        const QColor inside = settled.pixelColor(int(size.width() / 2.0 - 0.6 * layout.glowSize / 2), cy);
        const QColor outside = settled.pixelColor(int(size.width() / 2.0 - 1.05 * layout.glowSize / 2), cy);
        // The upper limit matters as well: a glow that is much too strong fails just like a
        // missing one.
        QVERIFY2(inside.blue() >= kBackground.blue() + 2 && inside.blue() <= kBackground.blue() + 12,
                 qPrintable(colourText(inside)));
        QVERIFY2(distance(outside, kBackground) <= 1, qPrintable(colourText(outside)));
    }

    void languagePage_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        QTest::newRow("1920x1080 en") << QSize(1920, 1080) << "en";
        // The Arabic rows have the same sizes as the English ones, so only the direction of the
        // tiles should differ.
        QTest::newRow("1920x1080 ar") << QSize(1920, 1080) << "ar";
        QTest::newRow("800x600 en") << QSize(800, 600) << "en";
        QTest::newRow("800x600 ar") << QSize(800, 600) << "ar";
        QTest::newRow("500x800 en") << QSize(500, 800) << "en";
    }

    void languagePage()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        harness->setLanguage(language);
        QVERIFY(harness->resize(size));
        QVERIFY(harness->show(new Choselang));
        const LanguagePageLayout layout = LanguagePageLayout::forWindow(size.width(), size.height());
        const QImage shot = grabAndKeep(window, QStringLiteral("language_%1x%2_%3").arg(size.width()).arg(size.height()).arg(language));
        QVERIFY(!shot.isNull());

        // The discs: blue over the top-left corner, purple over the bottom-right, none bottom-left.
        const QColor bottomLeft = shot.pixelColor(3, size.height() - 3);
        const QColor topLeft = shot.pixelColor(3, 3);
        const QColor bottomRight = shot.pixelColor(size.width() - 3, size.height() - 3);
        // This corner has no disc, so it shows that the tints found in the other two do not come
        // from the background itself.
        QVERIFY2(distance(bottomLeft, kBackground) <= 2, qPrintable(colourText(bottomLeft)));
        // Blue must rise while red stays, which tells this disc from the purple one, where red
        // rises and green stays.
        QVERIFY2(topLeft.blue() >= kBackground.blue() + 2 && topLeft.red() <= kBackground.red() + 1,
                 qPrintable(colourText(topLeft)));
        QVERIFY2(bottomRight.red() >= kBackground.red() + 2 && bottomRight.green() <= kBackground.green() + 1,
                 qPrintable(colourText(bottomRight)));

        auto *title = viewItem(QStringLiteral("languageTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), Localization::instance()->text(QStringLiteral("changeYourLanguage")));
        // A font needs at least one pixel, hence the lower limit. At 500 wide, 28 * 500 / 1920 =
        // 7.29 becomes 7; at 800 wide, 16.67 becomes 17.
        QCOMPARE(title->property("font").value<QFont>().pixelSize(), qMax(1, qRound(layout.titleFontSize)));
        QCOMPARE(title->opacity(), 1.0);

        // Tiles in table order, left to right, or right to left in Arabic.
        QList<QPointF> at;
        for (const QString code : {"en", "fr", "es", "ar"}) {
            QQuickItem *tile = viewItem(QStringLiteral("languageTile_") + code);
            QVERIFY2(tile, qPrintable(code));
            // The item is wider than the visible tile, because it includes the space on both
            // sides.
            QCOMPARE(tile->width(), layout.tileWidth + 2 * layout.tileSideSpace);
            at.append(tile->mapToScene(QPointF(0, 0)));
            // No tile may stick out to the left or right; half a pixel is allowed for rounding.
            QVERIFY2(at.last().x() >= -0.5 && at.last().x() + tile->width() <= size.width() + 0.5, qPrintable(code));
        }
        const bool rtl = language == QStringLiteral("ar");
        // Starts at 1 because each tile is compared with the one before it.
        for (int i = 1; i < 4; ++i) {
            // Four in a row share one y and run in reading direction; in a single column only the
            // order downwards counts.
            if (layout.tilesPerRow == 4) {
                QCOMPARE(at[i].y(), at[0].y());
                QVERIFY2(rtl ? at[i].x() < at[i - 1].x() : at[i].x() > at[i - 1].x(), qPrintable(language));
            } else if (layout.tilesPerRow == 1) {
                QVERIFY(at[i].y() > at[i - 1].y());
            }
        }
    }

    void tileGrowsUnderTheMouseAndAClickChooses()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1920, 1080)));
        QVERIFY(harness->show(new Choselang));
        QQuickItem *tile = viewItem(QStringLiteral("languageTile_ar"));
        QVERIFY(tile);
        // The hover effect scales this inner item, so the click position can be worked out once
        // from the tile itself.
        QQuickItem *content = findItem(tile, QStringLiteral("languageTileContent"));
        QVERIFY(content);
        QCOMPARE(content->scale(), 1.0);
        const QPoint centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
        QTest::mouseMove(window, centre);
        QTRY_COMPARE(content->scale(), 1.2);
        // Away from every tile, so the hover ends and the scale has to return.
        QTest::mouseMove(window, QPoint(5, 5));
        QTRY_COMPARE(content->scale(), 1.0);

        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_COMPARE(harness->navigation()->currentPage()->pageKind(), QStringLiteral("Profiles"));
        QCOMPARE(harness->navigation()->depth(), 1);
        // The page was created without a store, so its choice is looked up in the shared one.
        QCOMPARE(Preferences::instance().getString(QStringLiteral("selected_language")), std::optional<QString>(u"ar"_qs));
        QCOMPARE(Preferences::instance().getBool(QStringLiteral("has_seen_language_page")), std::optional<bool>(true));
        QCOMPARE(Localization::instance()->language(), QStringLiteral("ar"));
        // The root window mirrors its layout for Arabic.
        QQmlExpression mirrored(qmlContext(window), window, QStringLiteral("LayoutMirroring.enabled"));
        QCOMPARE(mirrored.evaluate().toBool(), true);
        // Switching back shows that mirroring follows the language while the window is open, and
        // it leaves English behind.
        Localization::instance()->setLanguage(QStringLiteral("en"));
        QCOMPARE(mirrored.evaluate().toBool(), false);
    }
};

int main(int argc, char **argv)
{
    // Qt Quick needs the graphics API before the first window is created, so main() is written out
    // here in place of QTEST_MAIN.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // Declared after the application object and so destroyed before it.
    TstSplashLanguageViews t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_splash_language_views.moc"
