/*
 * Checks how pages look in a real root window: which font their texts resolve to, how a page moves
 * or fades in, and how the status background is coloured. One window is started before the first
 * test and shared by the rest, so each test sets the page it needs, and the size where its numbers
 * depend on it. The helpers at the top collect text items from the item tree and do the colour
 * arithmetic. Font and transition checks read live item properties, while the background check
 * reads pixels from a grabbed image.
 */
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "screens/status/VersionStatusPage.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "ui/Fonts.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

// Every item below root that draws text (texts, text fields, the labels of buttons).
QList<QQuickItem *> textItems(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (!root)
        return out;
    // The class name is matched by substring, so the various text item classes pass without being
    // listed. Having a font property is not enough, as controls that draw no text themselves can
    // carry one too.
    const QByteArray cls = root->metaObject()->className();
    if (root->isVisible() && root->metaObject()->indexOfProperty("font") >= 0
        && (cls.contains("Text") || cls.contains("IconLabel")) && !root->property("text").toString().isEmpty())
        out.append(root);
    for (QQuickItem *child : root->childItems())
        out += textItems(child);
    return out;
}

QColor mix(QColor a, QColor b, double t)
{
    // Clamping keeps each channel between its two end values, so fromRgbF never gets a number
    // outside its range.
    t = qBound(0.0, t, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

int distance(QColor a, QColor b)
{
    // The largest difference of any one channel, not a sum: 0x10233C against 0x07111F differs by
    // 9, 18 and 29, which gives 29.
    return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
}

} // namespace

// The theme in the root window: the theme family is the font of every text, the status pages' background
// runs diagonally.
class TstThemeViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    // Declared after data, so it is destroyed first even if cleanupTestCase has not reset it.
    std::unique_ptr<RootWindow> harness;

private Q_SLOTS:
    void initTestCase()
    {
        data = std::make_unique<TempDataDir>();
        HostWindow::setQuitHandler([] {});
        harness = std::make_unique<RootWindow>();
        QVERIFY2(harness->start(), qPrintable(harness->error()));
        QVERIFY(harness->resize(QSize(1280, 720)));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the handler that does nothing is still installed.
        harness.reset();
        HostWindow::setQuitHandler({});
    }

    // Dialogs, snackbars and the status pages draw their texts in the theme family, as the pages do.
    void theThemeFamilyIsEveryTextsFont()
    {
        // QFontInfo gives the family actually used, where QFont::family() would only repeat the
        // one asked for. Both sides of the later comparison go through it.
        const QString themeFamily = QFontInfo(QFont(fonts::kThemeFamily)).family();
        QCOMPARE(themeFamily, fonts::kThemeStandIn);
        QVERIFY(harness->show(new VersionStatusPage(VersionStatusPage::Kind::Maintenance, QStringLiteral("System Notice"),
                                                    QStringLiteral("Back soon"), QStringLiteral("Exit app"), QString())));
        harness->navigation()->openOverlay(new ConfirmDialog(QStringLiteral("Exit app?"), QStringLiteral("Do you want to exit the application?"),
                                                             QStringLiteral("No"), QStringLiteral("Yes")));
        harness->navigation()->showSnackbar({QStringLiteral("Error"), QStringLiteral("Connection Error"),
                                             SnackbarRequest::errorColor(), 60000, true});
        harness->settle();

        struct Part
        {
            const char *name;
            QQuickItem *root;
            int atLeast;
        };
        // The minimum counts keep the test honest: with no texts found, the loop over them would
        // pass without checking anything.
        const Part parts[] = {{"status page", harness->view(), 4},
                              {"dialog", harness->windowItem(QStringLiteral("confirmDialogView")), 4},
                              {"snackbar", harness->windowItem(QStringLiteral("snackbar"), true), 2}};
        for (const Part &part : parts) {
            QVERIFY2(part.root, part.name);
            const QList<QQuickItem *> texts = textItems(part.root);
            QVERIFY2(texts.size() >= part.atLeast, qPrintable(QStringLiteral("%1: %2 texts").arg(part.name).arg(texts.size())));
            for (QQuickItem *text : texts) {
                const QFont font = text->property("font").value<QFont>();
                QVERIFY2(QFontInfo(font).family() == themeFamily,
                         qPrintable(QStringLiteral("%1, \"%2\": %3").arg(part.name, text->property("text").toString(), QFontInfo(font).family())));
            }
        }
        // The window is shared, so the snackbar and the dialog are removed before the next test
        // shows its page.
        harness->navigation()->snackbars()->clear();
        harness->navigation()->topOverlay()->close();
        harness->settle();
    }

    // The status pages replace the history with the page stack's own slide: the page comes in from the
    // side at full opacity. Another page cleared in with the application's fade stays in place and fades.
    void statusPagesSlideInOtherPagesFade_data()
    {
        QTest::addColumn<bool>("status");
        QTest::newRow("update page") << true;
        QTest::newRow("faded page") << false;
    }

    void statusPagesSlideInOtherPagesFade()
    {
        QFETCH(bool, status);
        // The sampling limits below, 20, 1260 and 1280, hold only for a window 1280 wide.
        QVERIFY(harness->resize(QSize(1280, 720)));
        QVERIFY(harness->show(new VersionStatusPage(VersionStatusPage::Kind::Maintenance, QStringLiteral("System Notice"),
                                                    QStringLiteral("Back soon"), QStringLiteral("Exit app"), QString())));
        // The transition stepped a frame at a time, its animations held, and sampled at every frame.
        harness->holdAnimations();
        // A failed check returns from the function at once; the guard still restores instant
        // animations for the next row.
        const auto instantAgain = qScopeGuard([this] { harness->setInstantAnimations(true); });
        NavigationService *nav = harness->navigation();
        if (status) {
            VersionStatusPage::showRequiredUpdatePage(nav, QStringLiteral("https://get.example/app"), QStringLiteral("Please update"));
        } else {
            nav->clearAndPush(new VersionStatusPage(VersionStatusPage::Kind::Update, QStringLiteral("Update required"),
                                                    QStringLiteral("Please update"), QStringLiteral("Update now"), QString()),
                              {Transition::Fade, 300});
        }
        Page *page = nav->currentPage();
        // The start values lie outside any real reading, so if no frame yields a sample the checks
        // at the end fail instead of passing.
        double minX = 1e9, maxX = -1e9, minOpacity = 2;
        int between = 0; // samples with the page part way in
        // The view may not exist right after navigation, so this waits for it before the first
        // step is taken.
        QTRY_VERIFY(pageView(harness->window()->contentItem(), page));
        // Integer division gives 37 steps of 16, 592 in all.
        for (int frame = 0; frame < 600 / 16; ++frame) {
            harness->stepAnimations(16);
            QQuickItem *view = pageView(harness->window()->contentItem(), page);
            if (!view)
                continue;
            minX = std::min(minX, view->x());
            maxX = std::max(maxX, view->x());
            // Counts only positions more than 20 pixels from both ends of the slide, so a page
            // that jumps from 1280 straight to 0 scores nothing.
            between += view->x() > 20 && view->x() < 1260 ? 1 : 0;
            minOpacity = std::min(minOpacity, view->opacity());
        }
        harness->setInstantAnimations(true);
        harness->settle();
        QQuickItem *view = pageView(harness->window()->contentItem(), page);
        QVERIFY(view);
        QCOMPARE(view->x(), 0.0);
        QCOMPARE(view->opacity(), 1.0);
        if (status) {
            // Needs at least one sample on the way in, and none further right than the window's
            // edge.
            QVERIFY2(between > 0 && maxX <= 1280, qPrintable(QStringLiteral("x from %1 to %2").arg(minX).arg(maxX)));
            QCOMPARE(minOpacity, 1.0);
        } else {
            QCOMPARE(minX, 0.0);
            QCOMPARE(maxX, 0.0);
            // A page that appeared at full opacity would leave the minimum at 1 and fail here.
            QVERIFY2(minOpacity < 0.9, qPrintable(QString::number(minOpacity)));
        }
    }

    void statusBackgroundRunsDiagonally_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        // A portrait size shows that the gradient follows the window's own diagonal and not a
        // fixed angle.
        QTest::newRow("600x900") << QSize(600, 900);
    }

    // From 0x10233C at the top left corner to 0x07111F at the bottom right one: lines of one colour run
    // across the diagonal, so the top right and bottom left corners are neither end colour.
    void statusBackgroundRunsDiagonally()
    {
        QFETCH(QSize, size);
        QVERIFY(harness->resize(size));
        QVERIFY(harness->show(new VersionStatusPage(VersionStatusPage::Kind::Update, QStringLiteral("Update required"),
                                                    QStringLiteral("Please update"), QStringLiteral("Update now"), QString())));
        const QImage shot = harness->grab(QStringLiteral("status_%1x%2").arg(size.width()).arg(size.height()));
        // Points are computed in window units and read as image pixels, so the two sizes must
        // match one to one.
        QCOMPARE(shot.size(), size);
        const QColor from(0x10, 0x23, 0x3C), to(0x07, 0x11, 0x1F);
        const double w = size.width(), h = size.height();
        const QList<QPoint> points{{3, 3}, {size.width() - 4, 3}, {3, size.height() - 4}, {size.width() - 4, size.height() - 4},
                                   {size.width() / 2, 6}, {6, size.height() / 2}, {size.width() - 6, size.height() / 3}};
        for (const QPoint p : points) {
            // Projects the point onto the diagonal: 0 at the top left corner, 1 at the bottom
            // right. At 1280x720 the point (1276, 3) gives 1635440 / 2156800, about 0.76, and (3,
            // 716) about 0.24.
            const double t = (p.x() * w + p.y() * h) / (w * w + h * h);
            const QColor expected = mix(from, to, t), seen = shot.pixelColor(p);
            // A difference of 2 per channel leaves room for rounding in the drawn gradient.
            QVERIFY2(distance(seen, expected) <= 2,
                     qPrintable(QStringLiteral("at %1,%2: %3, expected %4").arg(p.x()).arg(p.y()).arg(seen.name(), expected.name())));
        }
        // Not a vertical gradient: the top edge changes along its length.
        QVERIFY(distance(shot.pixelColor(3, 3), shot.pixelColor(size.width() - 4, 3)) >= 3);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a source file, not a
// header.
QTEST_MAIN(TstThemeViews)
#include "tst_theme_views.moc"
