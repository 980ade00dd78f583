#include "app/ApplicationRoot.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Scaling.h"
#include "support/AnimationClock.h"
#include "support/ViewProbe.h"
#include "ui/DemoBadgeGeometry.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace qorvex;

namespace {

const QString kLogo = QStringLiteral(":/qorvex/assets/icon/logo qorvex.png");

// The one engine of the test: the Qorvex singletons are instances bound to a single engine.
QQmlEngine *sharedEngine()
{
    static QQmlEngine *engine = [] {
        auto *e = new QQmlEngine(qApp);
        ApplicationRoot::addModuleImportPath(e);
        return e;
    }();
    return engine;
}

// A window showing one QML scene made from inline text that imports the shared components.
struct Scene
{
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *root = nullptr;
    QString error;

    Scene(const QByteArray &qml, QSize size, QColor background)
        : window(std::make_unique<QQuickWindow>())
    {
        QQmlComponent component(sharedEngine());
        component.setData("import QtQuick\nimport Qorvex 1.0\nimport qorvex.ui\n" + qml,
                          QUrl(QStringLiteral("qrc:/qorvex/test/Scene.qml")));
        root = qobject_cast<QQuickItem *>(component.create());
        if (!root) {
            error = component.errorString();
            return;
        }
        QQmlEngine::setObjectOwnership(root, QQmlEngine::CppOwnership);
        window->setColor(background);
        window->resize(size);
        root->setParentItem(window->contentItem());
        root->setSize(size);
        window->show();
    }
    ~Scene()
    {
        delete root;
    }

    template<typename T = QObject>
    T *find(const char *name) const
    {
        return root ? root->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
};

QImage grabItem(QQuickItem *item)
{
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result)
        return {};
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait(3000))
        return {};
    return result->image().convertToFormat(QImage::Format_ARGB32);
}

// Opacity of the shimmer gradient at position t along its axis: white, then a band that dips to 20 %
// at 0.45 and comes back through 80 % at 0.55 to white at 0.7.
double gradientAlpha(double t)
{
    struct Stop { double at, alpha; };
    static const Stop stops[] = {{0.0, 1.0}, {0.3, 1.0}, {0.45, 0.2}, {0.55, 0.8}, {0.7, 1.0}, {1.0, 1.0}};
    t = qBound(0.0, t, 1.0);
    for (size_t i = 1; i < std::size(stops); ++i) {
        if (t <= stops[i].at) {
            const double f = (t - stops[i - 1].at) / (stops[i].at - stops[i - 1].at);
            return stops[i - 1].alpha + f * (stops[i].alpha - stops[i - 1].alpha);
        }
    }
    return 1.0;
}

// Position of a pixel along the gradient axis (0 at its start, 1 at its end) for a square box of the
// given side whose top-left -> bottom-right diagonal is turned clockwise by phase x 2 pi.
double axisPosition(QPointF p, double side, double phase)
{
    const double a = phase * 2 * M_PI;
    const double hx = side / 2, hy = side / 2;
    const QPointF v(hx * std::cos(a) - hy * std::sin(a), hx * std::sin(a) + hy * std::cos(a));
    const QPointF d = p - QPointF(side / 2, side / 2);
    return 0.5 + (d.x() * v.x() + d.y() * v.y()) / (2 * (v.x() * v.x() + v.y() * v.y()));
}

// True when every pixel within `radius` of (x, y) has exactly this alpha (away from anti-aliased edges).
bool uniformAlpha(const QImage &image, int x, int y, int radius, int alpha)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= image.width() || py >= image.height() || qAlpha(image.pixel(px, py)) != alpha)
                return false;
        }
    return true;
}

QString rgbaText(QRgb c)
{
    return QStringLiteral("(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// The animations below root (behaviours' and property value sources' included) that are running now.
int runningAnimations(QObject *root)
{
    int n = 0;
    for (QObject *child : root->findChildren<QObject *>())
        n += child->inherits("QQuickAbstractAnimation") && child->property("running").toBool() ? 1 : 0;
    return n;
}

// Waits until the window has drawn no frame for 300 ms: true then, false when it still draws after 5 s.
// (A window with something animating draws on and on, however slow the machine.)
bool drawingStops(const int &frames)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        const int before = frames;
        QTest::qWait(300);
        if (frames == before)
            return true;
    }
    return false;
}

// While it lives the animations run at the wall clock's pace, so that the frames a window draws can be
// counted (held, a fade would never end); then they are held again.
struct WallClockPace
{
    test::AnimationClock &clock;
    explicit WallClockPace(test::AnimationClock &c) : clock(c) { clock.setPace(test::AnimationClock::Pace::WallClock); }
    ~WallClockPace() { clock.setPace(test::AnimationClock::Pace::Held); }
};

} // namespace

class TstSharedViews : public QObject
{
    Q_OBJECT

    NavigationService nav;
    Scaling scaling;
    HostWindow host;
    // Made once the test run has begun: QtTest's own message handler, installed then, passes nothing on.
    std::unique_ptr<test::ViewWarningGuard> warnings;
    // The scenes' animations stand still but for the steps a test makes (installed before the first
    // window).
    test::AnimationClock &clock = test::AnimationClock::instance();

private Q_SLOTS:
    void initTestCase()
    {
        warnings = std::make_unique<test::ViewWarningGuard>();
        clock.setPace(test::AnimationClock::Pace::Held);
        loadBundledFonts();
        scaling.setWindowSize(1920, 1080);
        ApplicationRoot::registerQmlTypes(&nav, &scaling, &host);
        DemoBadgeGeometry::registerQml();
    }

    void cleanupTestCase() { warnings.reset(); }

    // ---- MovableDemoCircle ----

    void badgePlacement_data()
    {
        QTest::addColumn<qreal>("v");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("right");
        QTest::addColumn<bool>("mirrored");
        for (const bool mirrored : {false, true}) {
            const char *layout = mirrored ? "mirrored" : "left to right";
            QTest::addRow("start, %s", layout) << 0.0 << 100.0 << 50.0 << mirrored;
            QTest::addRow("middle, %s", layout) << 0.5 << 200.0 << 100.0 << mirrored;
            QTest::addRow("end, %s", layout) << 1.0 << 300.0 << 150.0 << mirrored;
        }
    }

    // At 1920 x 1080 the badge is a 100 px circle placed from the layout's top and right edges, in a
    // mirrored (Arabic) layout as well.
    void badgePlacement()
    {
        QFETCH(qreal, v);
        QFETCH(qreal, top);
        QFETCH(qreal, right);
        QFETCH(bool, mirrored);
        const QByteArray mirroring = mirrored ? "LayoutMirroring.enabled: true; LayoutMirroring.childrenInherit: true\n" : "";
        Scene scene("Item { " + mirroring + "MovableDemoCircle { objectName: \"badge\" } }", QSize(1920, 1080), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto *badge = scene.find<QQuickItem>("badge");
        auto *geometry = scene.find<DemoBadgeGeometry>("badgeGeometry");
        auto *drift = scene.find("driftAnimation");
        QVERIFY(badge && geometry && drift);
        drift->setProperty("running", false);
        geometry->setProgress(v);

        const QRectF r = badge->mapRectToItem(scene.root, QRectF(0, 0, badge->width(), badge->height()));
        QCOMPARE(r.width(), 100.0);
        QCOMPARE(r.height(), 100.0);
        QCOMPARE(r.top(), top);
        QCOMPARE(scene.root->width() - r.right(), right);
    }

    // The disc is red at 30 % with a white bold "DEMO" of 12 px in its middle; outside it nothing is drawn.
    void badgeLooks()
    {
        Scene scene("Item { MovableDemoCircle { objectName: \"badge\" } }", QSize(1920, 1080), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto *badge = scene.find<QQuickItem>("badge");
        auto *text = scene.find<QQuickItem>("badgeText");
        QVERIFY(badge && text);
        scene.find("driftAnimation")->setProperty("running", false);
        scene.find<DemoBadgeGeometry>("badgeGeometry")->setProgress(0);

        QCOMPARE(text->property("text").toString(), QStringLiteral("DEMO"));
        const QFont font = text->property("font").value<QFont>();
        QVERIFY(font.bold());
        QCOMPARE(font.pixelSize(), 12);
        QCOMPARE(text->property("color").value<QColor>(), QColor(Qt::white));
        const QPointF textCentre = text->mapToItem(badge, QPointF(text->width() / 2, text->height() / 2));
        QVERIFY(qAbs(textCentre.x() - 50) < 1 && qAbs(textCentre.y() - 50) < 1);

        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        const QImage shot = scene.window->grabWindow().convertToFormat(QImage::Format_RGB32);
        QVERIFY(!shot.isNull());
        const qreal dpr = shot.devicePixelRatio();
        const QRectF r = badge->mapRectToScene(QRectF(0, 0, 100, 100));
        auto at = [&](qreal x, qreal y) { return shot.pixel(int(x * dpr), int(y * dpr)); };
        // Inside the disc, above the text: 30 % red over black.
        const QRgb inside = at(r.center().x(), r.top() + 15);
        QVERIFY2(qAbs(qRed(inside) - 77) <= 4 && qGreen(inside) <= 3 && qBlue(inside) <= 3, qPrintable(rgbaText(inside)));
        // The corners of its square lie outside the circle.
        const QRgb corner = at(r.left() + 4, r.top() + 4);
        QVERIFY2(qRed(corner) <= 3 && qGreen(corner) <= 3 && qBlue(corner) <= 3, qPrintable(rgbaText(corner)));
        // The word is drawn in white.
        int white = 0;
        for (qreal y = r.center().y() - 8; y < r.center().y() + 8; y += 0.5)
            for (qreal x = r.center().x() - 20; x < r.center().x() + 20; x += 0.5) {
                const QRgb c = at(x, y);
                white += qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
            }
        QVERIFY2(white > 20, qPrintable(QString::number(white)));
    }

    // Running, it moves along its line, never leaving the line's ends: its first second, stepped 50 ms at
    // a time. (The pace itself is checked on the curves below.)
    void badgeDrifts()
    {
        Scene scene("Item { MovableDemoCircle { objectName: \"badge\" } }", QSize(1920, 1080), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto *badge = scene.find<QQuickItem>("badge");
        auto *geometry = scene.find<DemoBadgeGeometry>("badgeGeometry");
        QVERIFY(badge && geometry);
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        qreal last = geometry->progress();
        for (int ms = 0; ms < 1000; ms += 50) {
            clock.step(50);
            const qreal v = geometry->progress();
            QVERIFY2(v >= last, "the first leg runs forward");
            last = v;
            const QRectF r = badge->mapRectToItem(scene.root, QRectF(0, 0, badge->width(), badge->height()));
            QVERIFY(r.top() >= 100 && r.top() <= 300);
            const qreal right = scene.root->width() - r.right();
            QVERIFY(right >= 50 && right <= 150);
            // On the straight line between the two ends: the right offset is half the top offset's travel.
            QVERIFY(qAbs((right - 50) - (r.top() - 100) / 2) < 1e-6);
        }
        QVERIFY2(last > 0.005, qPrintable(QString::number(last)));
    }

    // Two legs of 3 s, forward then back, on an ease-in-out curve, repeating.
    void badgeDriftCurve()
    {
        Scene scene("Item { MovableDemoCircle { objectName: \"badge\" } }", QSize(1920, 1080), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        QObject *drift = scene.find("driftAnimation");
        QObject *forward = scene.find("driftForward");
        QObject *back = scene.find("driftBack");
        QVERIFY(drift && forward && back);
        QCOMPARE(drift->property("loops").toInt(), -1 /* Animation.Infinite */);
        for (QObject *leg : {forward, back}) {
            QCOMPARE(leg->property("duration").toInt(), 3000);
            QCOMPARE(leg->property("property").toString(), QStringLiteral("progress"));
            const auto curve = leg->property("easing").value<QEasingCurve>();
            QVERIFY2(curve.valueForProgress(0.1) < 0.05, "slow start");
            QVERIFY(qAbs(curve.valueForProgress(0.5) - 0.5) < 0.01);
            QVERIFY2(curve.valueForProgress(0.9) > 0.95, "slow end");
        }
        QCOMPARE(forward->property("from").toReal(), 0.0);
        QCOMPARE(forward->property("to").toReal(), 1.0);
        QCOMPARE(back->property("from").toReal(), 1.0);
        QCOMPARE(back->property("to").toReal(), 0.0);
    }

    // It takes no input: a click on it reaches what lies below.
    void badgeTakesNoInput()
    {
        Scene scene("Item { property int clicks: 0\n"
                    "  MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }\n"
                    "  MovableDemoCircle { objectName: \"badge\" } }",
                    QSize(1920, 1080), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto *badge = scene.find<QQuickItem>("badge");
        scene.find("driftAnimation")->setProperty("running", false);
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        QVERIFY(!badge->isEnabled());
        const QPointF centre = badge->mapToScene(QPointF(50, 50));
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(scene.root->property("clicks").toInt(), 1);
    }

    void badgeResumesWhereItStood_data()
    {
        QTest::addColumn<QByteArray>("hidden");
        QTest::addColumn<int>("shownMs");
        QTest::newRow("the badge hidden on its way out") << QByteArray("badge") << 1000;
        QTest::newRow("its page hidden on its way out") << QByteArray("page") << 1000;
        QTest::newRow("its page hidden on its way back") << QByteArray("page") << 4500;
    }

    // Hidden (by itself, or by its page as another page covers it), its drift holds where it stood for as
    // long as it stays hidden; shown again it goes on from there, the way it was going, and does not jump
    // back to its start.
    void badgeResumesWhereItStood()
    {
        QFETCH(QByteArray, hidden);
        QFETCH(int, shownMs);
        Scene scene("Item { Item { objectName: \"page\"; anchors.fill: parent\n"
                    "  MovableDemoCircle { objectName: \"badge\" } } }",
                    QSize(1920, 1080), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto *geometry = scene.find<DemoBadgeGeometry>("badgeGeometry");
        auto *badge = scene.find<QQuickItem>("badge");
        auto *hiding = scene.find<QQuickItem>(hidden.constData());
        QVERIFY(geometry && badge && hiding);
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        clock.step(shownMs - 48);
        const qreal before = geometry->progress();
        clock.step(48);
        const qreal stood = geometry->progress();
        const bool forward = stood > before;
        QCOMPARE(forward, shownMs < 3000);
        QVERIFY2(stood > 0.05 && stood < 0.95, qPrintable(QString::number(stood)));
        const qreal top = badge->y();

        hiding->setVisible(false);
        QVERIFY(!badge->isVisible());
        clock.step(2000);
        QCOMPARE(geometry->progress(), stood);

        hiding->setVisible(true);
        QCOMPARE(geometry->progress(), stood);
        QCOMPARE(badge->y(), top);
        clock.step(48);
        const qreal resumed = geometry->progress();
        const QString figures = QStringLiteral("stood at %1, then %2").arg(stood).arg(resumed);
        QVERIFY2(forward ? resumed > stood : resumed < stood, qPrintable(figures));
        QVERIFY2(qAbs(resumed - stood) < 0.03, qPrintable(figures));
    }

    // ---- endless motions of the shared components ----

    void hiddenMotionsDrawNothing_data()
    {
        QTest::addColumn<QByteArray>("component");
        QTest::addColumn<QByteArray>("change");
        for (const char *component : {"MovableDemoCircle", "LoadingRing"}) {
            QTest::addRow("%s hidden", component) << QByteArray(component) << QByteArray("motion.visible = false");
            QTest::addRow("%s, its page hidden", component) << QByteArray(component) << QByteArray("page.visible = false");
        }
    }

    // The demo badge's drift and the picture ring's turn keep the window drawing while they are shown;
    // hidden, by themselves or by the page they are on (covered by another page), no frame is drawn.
    void hiddenMotionsDrawNothing()
    {
        QFETCH(QByteArray, component);
        QFETCH(QByteArray, change);
        WallClockPace pace(clock);
        Scene scene("Item {\n"
                    "  function apply() { " + change + " }\n"
                    "  Item { id: page; anchors.fill: parent\n"
                    "    " + component + " { id: motion; objectName: \"motion\" } } }",
                    QSize(600, 600), QColor(0x0F, 0x1E, 0x2E));
        QVERIFY2(scene.root, qPrintable(scene.error));
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        int frames = 0;
        connect(scene.window.get(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTRY_VERIFY(frames > 5); // it moves

        QMetaObject::invokeMethod(scene.root, "apply");
        QVERIFY(drawingStops(frames));
        const int before = frames;
        QTest::qWait(500);
        QCOMPARE(frames, before);
    }

    // ---- ShimmerBrandLogo ----

    void logoShimmer_data()
    {
        QTest::addColumn<qreal>("phase");
        QTest::newRow("0") << 0.0;
        QTest::newRow("0.125") << 0.125;
        QTest::newRow("0.3") << 0.3;
        QTest::newRow("0.6") << 0.6;
    }

    // Transparent parts stay transparent; where the gradient is white the logo is a white silhouette;
    // in the band its own colours show through in the measure of the band's transparency.
    void logoShimmer()
    {
        QFETCH(qreal, phase);
        const int side = 400;
        Scene scene("Item { ShimmerBrandLogo { objectName: \"logo\"; width: 400; height: 400 } }",
                    QSize(side, side), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto *logo = scene.find<QQuickItem>("logo");
        auto *animation = scene.find("shimmerAnimation");
        QVERIFY(logo && animation);
        QCOMPARE(animation->property("duration").toInt(), 2500);
        animation->setProperty("running", false);
        logo->setProperty("phase", phase);
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        QTRY_COMPARE(scene.find("logoImage")->property("status").toInt(), 1 /* Image.Ready */);

        const QImage out = grabItem(logo);
        QVERIFY(!out.isNull());
        const QImage shown = out.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage raw = QImage(kLogo).scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(raw.size(), QSize(side, side));

        int transparent = 0, silhouette = 0, band = 0, colouredBand = 0;
        for (int y = 2; y < side - 2; y += 3) {
            for (int x = 2; x < side - 2; x += 3) {
                const QRgb o = shown.pixel(x, y);
                if (uniformAlpha(raw, x, y, 2, 0)) {
                    ++transparent;
                    QVERIFY2(qAlpha(o) <= 3, qPrintable(QStringLiteral("painted at %1,%2: %3").arg(x).arg(y).arg(rgbaText(o))));
                    continue;
                }
                if (!uniformAlpha(raw, x, y, 2, 255))
                    continue;
                const double t = axisPosition(QPointF(x + 0.5, y + 0.5), side, phase);
                const double g = gradientAlpha(t);
                if (t < 0.27 || t > 0.73) {
                    ++silhouette;
                    QVERIFY2(qAlpha(o) >= 250 && qRed(o) >= 245 && qGreen(o) >= 245 && qBlue(o) >= 245,
                             qPrintable(QStringLiteral("not white at %1,%2: %3").arg(x).arg(y).arg(rgbaText(o))));
                } else if (g < 0.4) {
                    ++band;
                    const QRgb r = raw.pixel(x, y);
                    auto expect = [g](int channel) { return g * 255 + (1 - g) * channel; };
                    QVERIFY2(qAlpha(o) >= 250, qPrintable(rgbaText(o)));
                    QVERIFY2(qAbs(qRed(o) - expect(qRed(r))) <= 24 && qAbs(qGreen(o) - expect(qGreen(r))) <= 24
                                 && qAbs(qBlue(o) - expect(qBlue(r))) <= 24,
                             qPrintable(QStringLiteral("band at %1,%2 (t %3): %4, logo %5")
                                            .arg(x).arg(y).arg(t).arg(rgbaText(o), rgbaText(r))));
                    colouredBand += qMin(qRed(o), qMin(qGreen(o), qBlue(o))) < 200;
                }
            }
        }
        // Enough of each kind was seen for the checks to mean something.
        QVERIFY2(transparent > 5000, qPrintable(QString::number(transparent)));
        qDebug() << "samples: transparent" << transparent << "white" << silhouette << "band" << band;
        QVERIFY2(silhouette > 30, qPrintable(QString::number(silhouette)));
        QVERIFY2(band > 10 && colouredBand > 5, qPrintable(QStringLiteral("%1 %2").arg(band).arg(colouredBand)));
        for (const QPoint p : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1), QPoint(side - 1, side - 1)})
            QCOMPARE(qAlpha(out.pixel(p * out.width() / side)), 0);
    }

    // The logo keeps its proportions inside a box that is not square.
    void logoFitsInside()
    {
        Scene scene("Item { ShimmerBrandLogo { objectName: \"logo\"; width: 400; height: 200 } }",
                    QSize(400, 200), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto *logo = scene.find<QQuickItem>("logo");
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        QTRY_COMPARE(scene.find("logoImage")->property("status").toInt(), 1);
        const QImage out = grabItem(logo).scaled(400, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The painted square is 200 x 200 in the middle: columns outside 100..300 stay empty.
        int outside = 0, inside = 0;
        for (int y = 0; y < 200; y += 2)
            for (int x = 0; x < 400; x += 2) {
                const bool painted = qAlpha(out.pixel(x, y)) > 3;
                if (x < 98 || x > 302)
                    outside += painted;
                else
                    inside += painted;
            }
        QCOMPARE(outside, 0);
        QVERIFY(inside > 1000);
    }

    // The turning gradient is animated: one turn every 2.5 s, repeating.
    void logoAnimates()
    {
        Scene scene("Item { ShimmerBrandLogo { objectName: \"logo\"; width: 300; height: 300 } }",
                    QSize(300, 300), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto *logo = scene.find<QQuickItem>("logo");
        auto *animation = scene.find("shimmerAnimation");
        QCOMPARE(animation->property("loops").toInt(), -1 /* Animation.Infinite */);
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        const qreal first = logo->property("phase").toReal();
        clock.step(500);
        const qreal later = logo->property("phase").toReal();
        QVERIFY2(later > first + 0.1 && later <= 1.0, qPrintable(QStringLiteral("%1 then %2").arg(first).arg(later)));
    }

    // ---- Spinner ----

    void spinnerRunsOnlyWhenSeen_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<bool>("turns");
        QTest::newRow("left alone") << QByteArray() << true;
        QTest::newRow("stopped") << QByteArray("spinner.running = false") << false;
        QTest::newRow("hidden, still running") << QByteArray("spinner.visible = false") << false;
        QTest::newRow("its page hidden, still running") << QByteArray("page.visible = false") << false;
        QTest::newRow("hidden, then shown again") << QByteArray("spinner.visible = false; spinner.visible = true") << true;
    }

    // A running spinner turns, and the window draws frame after frame; stopped, or hidden (by itself or
    // by the page it is on) while still running, no animation of it runs and the window stops drawing.
    void spinnerRunsOnlyWhenSeen()
    {
        QFETCH(QByteArray, change);
        QFETCH(bool, turns);
        // The frames are counted with the animations at the wall clock's pace: held, a stop's fade would
        // never end.
        WallClockPace pace(clock);
        Scene scene("Item {\n"
                    "  function apply() { " + change + " }\n"
                    "  Item { id: page; anchors.fill: parent\n"
                    "    Spinner { id: spinner; objectName: \"spinner\"; anchors.centerIn: parent; running: true } } }",
                    QSize(200, 200), QColor(0x0F, 0x1E, 0x2E));
        QVERIFY2(scene.root, qPrintable(scene.error));
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        int frames = 0;
        connect(scene.window.get(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
        QTRY_VERIFY(frames > 5); // it turns

        QMetaObject::invokeMethod(scene.root, "apply");
        if (turns) {
            const int before = frames;
            QTRY_VERIFY(frames > before + 5);
            return;
        }
        // Once the fade that a stop starts has ended, nothing of it runs and the window draws no more.
        QVERIFY(drawingStops(frames));
        QCOMPARE(runningAnimations(scene.root), 0);
    }

    // The colour is the one property the pages set: every dot is drawn in it (white unless told).
    void spinnerColour_data()
    {
        QTest::addColumn<QByteArray>("colour");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("default") << QByteArray() << QColor(Qt::white);
        QTest::newRow("accent blue") << QByteArray("color: Theme.accent") << QColor(0x1E, 0x88, 0xE5);
    }

    void spinnerColour()
    {
        QFETCH(QByteArray, colour);
        QFETCH(QColor, expected);
        Scene scene("Item { Spinner { objectName: \"spinner\"; anchors.centerIn: parent; running: true; width: 60; height: 60; "
                        + colour + " } }",
                    QSize(100, 100), Qt::black);
        QVERIFY2(scene.root, qPrintable(scene.error));
        auto *spinner = scene.find<QQuickItem>("spinner");
        QVERIFY(spinner);
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        const QImage image = grabItem(spinner);
        QVERIFY(!image.isNull());
        int inColour = 0, other = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() < 250)
                    continue; // the spaces between the dots and their soft edges
                const bool same = qAbs(c.red() - expected.red()) <= 2 && qAbs(c.green() - expected.green()) <= 2
                    && qAbs(c.blue() - expected.blue()) <= 2;
                ++(same ? inColour : other);
            }
        }
        QVERIFY2(inColour > 30, qPrintable(QString::number(inColour)));
        QCOMPARE(other, 0);
    }

    // ---- DiagonalFill ----

    void diagonalFill_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(300, 100);
        QTest::newRow("square") << QSize(200, 200);
        QTest::newRow("tall") << QSize(100, 300);
    }

    // From black at the top-left corner to white at the bottom-right one, whatever the box's shape:
    // each pixel shows the grey of its place along that diagonal, its lines of one grey square to it.
    void diagonalFill()
    {
        QFETCH(QSize, size);
        Scene scene(QStringLiteral("Item { DiagonalFill { objectName: \"fill\"; width: %1; height: %2; radius: 10\n"
                                   "  gradient: Gradient { GradientStop { position: 0; color: \"black\" } "
                                   "GradientStop { position: 1; color: \"white\" } } } }")
                        .arg(size.width()).arg(size.height()).toUtf8(),
                    size, Qt::red);
        QVERIFY2(scene.root, qPrintable(scene.error));
        QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
        const QImage image = scene.window->grabWindow();
        QVERIFY(!image.isNull());
        const qreal w = size.width(), h = size.height();
        const auto expected = [&](QPoint p) { return 255 * ((p.x() + 0.5) * w + (p.y() + 0.5) * h) / (w * w + h * h); };
        // Points off the rounded corners: near each corner, along the middles, and the centre.
        for (QPoint p : {QPoint(12, 12), QPoint(size.width() - 13, 12), QPoint(12, size.height() - 13),
                         QPoint(size.width() - 13, size.height() - 13), QPoint(size.width() / 2, 3),
                         QPoint(3, size.height() / 2), QPoint(size.width() / 2, size.height() / 2)}) {
            const QColor c = image.pixelColor(p);
            QVERIFY2(qAbs(c.red() - expected(p)) <= 3 && c.green() == c.red() && c.blue() == c.red(),
                     qPrintable(QStringLiteral("at %1,%2: %3, expected grey %4").arg(p.x()).arg(p.y()).arg(c.name()).arg(expected(p))));
        }
        // The rounded corners show what lies below.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(image.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::red));
    }

    // With QORVEX_SCREENSHOT_DIR set, saves the logo at 400 px on the theme background to look at.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("QORVEX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            QSKIP("QORVEX_SCREENSHOT_DIR is not set");
        for (const qreal phase : {0.0, 0.15, 0.4}) {
            Scene scene("Rectangle { color: \"#0F1E2E\"\n"
                        "  ShimmerBrandLogo { objectName: \"logo\"; anchors.centerIn: parent; width: 400; height: 400 } }",
                        QSize(520, 520), QColor(0x0F, 0x1E, 0x2E));
            QVERIFY2(scene.root, qPrintable(scene.error));
            scene.find("shimmerAnimation")->setProperty("running", false);
            scene.find<QQuickItem>("logo")->setProperty("phase", phase);
            QVERIFY(QTest::qWaitForWindowExposed(scene.window.get()));
            QTRY_COMPARE(scene.find("logoImage")->property("status").toInt(), 1);
            const QImage shot = scene.window->grabWindow();
            QVERIFY(shot.save(QStringLiteral("%1/shimmer-logo-%2.png").arg(dir).arg(int(phase * 100))));
        }
    }
};

QTEST_MAIN(TstSharedViews)
#include "tst_shared_views.moc"
