#include "ui/PictureProviders.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickImageResponse>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

using namespace qorvex;

namespace {

// A picture whose left half is red and right half blue, so a crop shows which part was kept.
QImage halves(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

} // namespace

// The views' two picture makers: the icons drawn in a colour, and the posters rounded and cropped to
// their box when they are decoded.
class TstPictureProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The corners outside the rounding are see-through, the middle and the edges' middles are the
    // picture; the picture covers the box, cropped about its centre.
    void roundedCoverPixels_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<double>("radius");
        QTest::newRow("wide picture in a tall box") << QSize(400, 200) << QSize(120, 180) << 16.0;
        QTest::newRow("tall picture in a wide box") << QSize(100, 600) << QSize(300, 200) << 30.0;
        QTest::newRow("same shape, scaled down") << QSize(800, 1200) << QSize(200, 300) << 20.0;
        QTest::newRow("small picture scaled up") << QSize(20, 30) << QSize(200, 300) << 24.0;
    }

    void roundedCoverPixels()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(double, radius);
        const QImage out = roundedCover(halves(source), box, radius);
        QCOMPARE(out.size(), box);
        const int w = box.width(), h = box.height();
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            QCOMPARE(qAlpha(out.pixel(corner)), 0);
        // Just inside the rounding, on the diagonal, the picture shows.
        const int in = int(radius * 0.5);
        QCOMPARE(qAlpha(out.pixel(in, in)), 255);
        for (const QPoint edge : {QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1)})
            QCOMPARE(qAlpha(out.pixel(edge)), 255);
        // Cropped about the centre: the red half on the left, the blue on the right, meeting in the middle.
        QCOMPARE(out.pixelColor(w / 4, h / 2), QColor(Qt::red));
        QCOMPARE(out.pixelColor(3 * w / 4, h / 2), QColor(Qt::blue));
    }

    void roundedCoverRefusesNothingToDraw()
    {
        QVERIFY(roundedCover(QImage(), QSize(10, 10), 2).isNull());
        QVERIFY(roundedCover(halves(QSize(10, 10)), QSize(0, 10), 2).isNull());
    }

    // An icon takes the colour asked for where its drawing is, and stays see-through elsewhere.
    void iconInItsColour_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("red lock") << "lock/F44336" << QColor(0xF4, 0x43, 0x36);
        QTest::newRow("blue film") << "film-filled/2196F3" << QColor(0x21, 0x96, 0xF3);
        QTest::newRow("faint person") << "person/80FFFFFF" << QColor(255, 255, 255, 128);
    }

    void iconInItsColour()
    {
        QFETCH(QString, id);
        QFETCH(QColor, colour);
        IconProvider provider;
        QSize size;
        const QImage image = provider.requestImage(id, &size, QSize(48, 48)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(size, QSize(48, 48));
        int covered = 0, clear = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() == 0) {
                    ++clear;
                } else if (c.alpha() == colour.alpha()) {
                    ++covered;
                    QVERIFY(qAbs(c.red() - colour.red()) <= 1 && qAbs(c.green() - colour.green()) <= 1
                            && qAbs(c.blue() - colour.blue()) <= 1);
                }
            }
        }
        QVERIFY2(covered > 200, qPrintable(QString::number(covered)));
        QVERIFY2(clear > 200, qPrintable(QString::number(clear)));
    }

    void unknownIconIsNothing()
    {
        IconProvider provider;
        QSize size;
        QVERIFY(provider.requestImage(QStringLiteral("no-such-icon/FFFFFF"), &size, QSize(24, 24)).isNull());
        QVERIFY(provider.requestImage(QStringLiteral("../icon/film/FFFFFF"), &size, QSize(24, 24)).isNull());
    }

    // The asynchronous poster answer: a picture the views may load comes back at the box's size with
    // its corners cut; any other address fails with a message (the card then shows its error icon).
    void roundedResponse()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("poster.png"));
        QVERIFY(halves(QSize(400, 600)).save(file));
        RoundedPictureProvider provider;

        const QString refused = QStringLiteral("12/") + QString::fromUtf8(QUrl::toPercentEncoding(QUrl::fromLocalFile(file).toString()));
        std::unique_ptr<QQuickImageResponse> no(provider.requestImageResponse(refused, QSize(100, 150)));
        QSignalSpy noDone(no.get(), &QQuickImageResponse::finished);
        QVERIFY(noDone.wait(2000));
        QVERIFY(!no->errorString().isEmpty()); // a file outside the demo media folder is not read

        qputenv("QORVEX_DEMO_MEDIA_DIR", dir.path().toUtf8());
        std::unique_ptr<QQuickImageResponse> yes(provider.requestImageResponse(refused, QSize(100, 150)));
        QSignalSpy yesDone(yes.get(), &QQuickImageResponse::finished);
        QVERIFY(yesDone.wait(2000));
        QVERIFY2(yes->errorString().isEmpty(), qPrintable(yes->errorString()));
        std::unique_ptr<QQuickTextureFactory> texture(yes->textureFactory());
        const QImage image = texture->image();
        QCOMPARE(image.size(), QSize(100, 150));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(50, 75)), 255);
    }
};

QTEST_MAIN(TstPictureProviders)
#include "tst_picture_providers.moc"
