#include "platform/Scaling.h"
#include "ui/DemoBadgeGeometry.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace qorvex;

class TstDemoBadgeGeometry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data()
    {
        QTest::addColumn<qreal>("windowWidth");
        QTest::addColumn<qreal>("windowHeight");
        QTest::addColumn<qreal>("v");
        QTest::addColumn<qreal>("diameter");
        QTest::addColumn<qreal>("top");
        QTest::addColumn<qreal>("right");

        // The design size: a 100 px circle between (top 100, right 50) and (top 300, right 150).
        QTest::newRow("1920x1080 start") << 1920.0 << 1080.0 << 0.0 << 100.0 << 100.0 << 50.0;
        QTest::newRow("1920x1080 middle") << 1920.0 << 1080.0 << 0.5 << 100.0 << 200.0 << 100.0;
        QTest::newRow("1920x1080 end") << 1920.0 << 1080.0 << 1.0 << 100.0 << 300.0 << 150.0;
        // Narrow and tall: the horizontal size (48) is the smaller one; the top scales by 2160/1080.
        QTest::newRow("960x2160 start") << 960.0 << 2160.0 << 0.0 << 50.0 << 200.0 << 25.0;
        QTest::newRow("960x2160 end") << 960.0 << 2160.0 << 1.0 << 50.0 << 600.0 << 75.0;
        // Wide and short: heights below 700 scale as 700, so the vertical size is 100 * 700/1080.
        QTest::newRow("3840x540 start") << 3840.0 << 540.0 << 0.0 << 64.81481 << 64.81481 << 100.0;
        QTest::newRow("3840x540 quarter") << 3840.0 << 540.0 << 0.25 << 64.81481 << 97.22222 << 150.0;
        // Progress outside [0, 1] is held at the ends; not-a-number counts as the start.
        QTest::newRow("below 0") << 1920.0 << 1080.0 << -0.5 << 100.0 << 100.0 << 50.0;
        QTest::newRow("above 1") << 1920.0 << 1080.0 << 3.0 << 100.0 << 300.0 << 150.0;
        QTest::newRow("nan") << 1920.0 << 1080.0 << std::numeric_limits<qreal>::quiet_NaN() << 100.0 << 100.0
                             << 50.0;
    }

    void placement()
    {
        QFETCH(qreal, windowWidth);
        QFETCH(qreal, windowHeight);
        QFETCH(qreal, v);
        QFETCH(qreal, diameter);
        QFETCH(qreal, top);
        QFETCH(qreal, right);

        Scaling scaling;
        scaling.setWindowSize(windowWidth, windowHeight);
        const auto p = DemoBadgeGeometry::placement(v, scaling);
        QVERIFY2(qAbs(p.diameter - diameter) < 1e-3, qPrintable(QString::number(p.diameter)));
        QVERIFY2(qAbs(p.top - top) < 1e-3, qPrintable(QString::number(p.top)));
        QVERIFY2(qAbs(p.right - right) < 1e-3, qPrintable(QString::number(p.right)));

        // The rectangle in a layout as wide as the window: a square whose right edge is `right` from it.
        const QRectF r = DemoBadgeGeometry::rect(v, scaling, windowWidth);
        QVERIFY(qAbs(r.width() - diameter) < 1e-3 && qAbs(r.height() - diameter) < 1e-3);
        QVERIFY(qAbs(r.top() - top) < 1e-3);
        QVERIFY(qAbs((windowWidth - r.right()) - right) < 1e-3);
    }

    // The object the view binds to follows both its progress and the window size.
    void objectFollowsProgressAndScaling()
    {
        Scaling scaling;
        scaling.setWindowSize(1920, 1080);
        DemoBadgeGeometry geometry;
        QSignalSpy changed(&geometry, &DemoBadgeGeometry::geometryChanged);
        QCOMPARE(geometry.diameter(), 0.0); // nothing to scale by yet

        geometry.setScaling(&scaling);
        QCOMPARE(geometry.diameter(), 100.0);
        QCOMPARE(geometry.topMargin(), 100.0);
        QCOMPARE(geometry.rightMargin(), 50.0);

        geometry.setProgress(1);
        QCOMPARE(geometry.topMargin(), 300.0);
        QCOMPARE(geometry.rightMargin(), 150.0);

        scaling.setWindowSize(960, 1080);
        QCOMPARE(geometry.diameter(), 50.0);
        QCOMPARE(geometry.topMargin(), 300.0);
        QCOMPARE(geometry.rightMargin(), 75.0);
        QCOMPARE(changed.count(), 3);

        // The same values again change nothing.
        geometry.setProgress(1);
        scaling.setWindowSize(960, 1080);
        QCOMPARE(changed.count(), 3);
    }

    void scalingDestroyedFirst()
    {
        DemoBadgeGeometry geometry;
        {
            Scaling scaling;
            geometry.setScaling(&scaling);
            QCOMPARE(geometry.diameter(), 100.0);
        }
        QCOMPARE(geometry.scaling(), nullptr);
        geometry.setProgress(0.5); // must not touch the destroyed object
        QCOMPARE(geometry.diameter(), 0.0);
    }
};

QTEST_MAIN(TstDemoBadgeGeometry)
#include "tst_demo_badge_geometry.moc"
