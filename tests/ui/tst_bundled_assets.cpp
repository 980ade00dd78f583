/*
 * Checks that the logo, flags, intro sound and fonts built into the Qt resources are present and
 * usable. QtTest runs initTestCase first, and the fonts it registers stay in the process-wide font
 * database, where the later font tests look them up. The image and sound tests read their
 * resources directly and need nothing from that step. Slots whose names end in _data supply the
 * rows for the slot of the same name without the suffix.
 */
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "ui/Fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace qorvex;

namespace {

const QString kLogo = QStringLiteral(":/qorvex/assets/icon/logo qorvex.png");

} // namespace

class TstBundledAssets : public QObject
{
    Q_OBJECT

    // Made once the test run has begun: QtTest's own message handler, installed then, passes nothing on.
    std::unique_ptr<test::ViewWarningGuard> warnings;

private Q_SLOTS:
    // Ends the guard while the run is still active; left to the member's destructor, it would live
    // on until after QTest::qExec had returned.
    void cleanupTestCase() { warnings.reset(); }

    // A failed check here makes QtTest skip the test functions, so none of them runs with fonts
    // missing.
    void initTestCase()
    {
        warnings = std::make_unique<test::ViewWarningGuard>();
        // Must exist before the fonts load, or their load messages would be missed.
        test::LogCapture log;
        const QStringList families = loadBundledFonts();
        QVERIFY2(!log.contains(QStringLiteral("could not be loaded")), qPrintable(log.joined()));
        QVERIFY2(families.contains(fonts::kSora), qPrintable(families.join(QLatin1Char(','))));
        QVERIFY(families.contains(fonts::kMono));
        QVERIFY(families.contains(fonts::kThemeStandIn));
    }

    // Checks a square logo at least 512 pixels wide whose four corner pixels are fully
    // transparent.
    void logoHasTransparentBackground()
    {
        QImage logo(kLogo);
        QVERIFY2(!logo.isNull(), "the logo is not in the resources");
        QVERIFY(logo.hasAlphaChannel());
        QCOMPARE(logo.width(), logo.height());
        QVERIFY(logo.width() >= 512);
        logo = logo.convertToFormat(QImage::Format_ARGB32);
        const int last = logo.width() - 1;
        for (const QPoint p : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
            QCOMPARE(qAlpha(logo.pixel(p)), 0);
        // It is not empty either: a good share of it is opaque.
        int opaque = 0;
        // Samples every eighth pixel both ways. At 512x512 that is 64 * 64 = 4096 samples, and
        // more than 409 of them must be fully opaque.
        for (int y = 0; y < logo.height(); y += 8)
            for (int x = 0; x < logo.width(); x += 8)
                opaque += qAlpha(logo.pixel(x, y)) == 255;
        QVERIFY2(opaque > (logo.width() / 8) * (logo.height() / 8) / 10, qPrintable(QString::number(opaque)));
    }

    void flags_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *code : {"GB", "FR", "ES", "SA"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    // Each flag renders through the SVG image plugin at a 4:3 size and is not blank.
    void flags()
    {
        QFETCH(QString, code);
        QImageReader reader(QStringLiteral(":/qorvex/assets/flags/%1.svg").arg(code));
        // An invalid size covers both a missing resource and an SVG that no plugin can read.
        const QSize size = reader.size();
        QVERIFY2(size.isValid(), qPrintable(reader.errorString()));
        // Cross-multiplied to compare the ratio exactly in integers: 640x480 gives 1920 on both
        // sides.
        QCOMPARE(size.width() * 3, size.height() * 4);
        // Has to be set before read(). The fixed size makes (80, 60) the centre and the grid below
        // 16 by 12 samples.
        reader.setScaledSize(QSize(160, 120));
        const QImage flag = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!flag.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(qAlpha(flag.pixel(80, 60)), 255);
        QSet<QRgb> colours;
        for (int y = 0; y < flag.height(); y += 10)
            for (int x = 0; x < flag.width(); x += 10)
                colours.insert(flag.pixel(x, y));
        // A blank or single-colour rendering would leave just one entry in the set.
        QVERIFY(colours.size() >= 2);
    }

    // An MPEG-1 layer III file of about two seconds (estimated from its constant bit rate).
    void introSoundIsAShortMp3()
    {
        QFile sound(QStringLiteral(":/qorvex/assets/sounds/intro.mp3"));
        QVERIFY(sound.open(QIODevice::ReadOnly));
        const QByteArray data = sound.readAll();
        // Offset of the first audio frame; it stays 0 when there is no ID3v2 tag.
        qsizetype at = 0;
        if (data.startsWith("ID3") && data.size() > 10) {
            // ID3v2 tag: ten header bytes and a size of four 7-bit bytes.
            const auto b = [&](int i) { return qsizetype(quint8(data.at(i)) & 0x7F); };
            // Size bytes 0, 0, 2, 1 give (2 << 7) | 1 = 257, so the audio starts at 267.
            at = 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
        }
        // Keeps the header reads below inside the data, also when the tag claims more bytes than
        // the file has.
        QVERIFY(at + 4 <= data.size());
        const quint8 h1 = quint8(data.at(at + 1)), h2 = quint8(data.at(at + 2));
        QCOMPARE(quint8(data.at(at)), quint8(0xFF));
        // The mask drops the lowest bit, which tells whether a checksum follows, so 0xFA and 0xFB
        // both pass.
        QCOMPARE(h1 & 0xFE, 0xFA); // frame sync, MPEG-1, layer III
        // Indexed by the upper four bits of the third header byte: 0x90 gives entry 9, 128 kbit/s.
        // Entries 0 and 15 name no fixed rate and fail the check below.
        static const int kilobits[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
        const int bitrate = kilobits[h2 >> 4] * 1000;
        QVERIFY(bitrate > 0);
        QCOMPARE((h2 >> 2) & 0x3, 0); // 44.1 kHz
        // 32000 bytes at 128000 bit/s make 2.0 seconds. Everything after the leading tag counts as
        // audio.
        const double seconds = double(data.size() - at) * 8 / bitrate;
        QVERIFY2(seconds >= 1.5 && seconds <= 2.6, qPrintable(QString::number(seconds)));
    }

    void bundledWeights_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("styles");
        QTest::newRow("Sora") << fonts::kSora << QStringList{QStringLiteral("Regular"), QStringLiteral("Bold")};
        QTest::newRow("JetBrains Mono") << fonts::kMono << QStringList{QStringLiteral("Regular"), QStringLiteral("Bold")};
        QTest::newRow("Lemonada") << fonts::kThemeStandIn
                                  << QStringList{QStringLiteral("Light"), QStringLiteral("Regular"),
                                                 QStringLiteral("SemiBold"), QStringLiteral("Bold")};
    }

    void bundledWeights()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, styles);
        const QStringList available = QFontDatabase::styles(family);
        for (const QString &style : styles)
            QVERIFY2(available.contains(style), qPrintable(family + QStringLiteral(": ") + available.join(QLatin1Char(','))));
    }

    // The theme family resolves to the bundled Arabic+Latin family, which covers the texts it shows.
    void themeFamilyResolves()
    {
        QFont font(fonts::kThemeFamily);
        font.setPixelSize(20);
        QCOMPARE(QFontInfo(font).family(), fonts::kThemeStandIn);
        font.setWeight(QFont::Light);
        QCOMPARE(QFontInfo(font).family(), fonts::kThemeStandIn);
        QCOMPARE(QFontInfo(font).style(), QFont::StyleNormal);
        // Built after setWeight, so the glyph check applies to the Light face.
        const QFontMetricsF metrics(font);
        for (const QChar c : QStringLiteral("العربية Français Español ñçé"))
            QVERIFY2(c.isSpace() || metrics.inFont(c), qPrintable(QStringLiteral("missing U+%1").arg(c.unicode(), 4, 16)));
    }

    // Repeats the lookup through a QML Text, with the family name written out as a view would give
    // it.
    void themeFamilyResolvesInQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nText { font.family: \"Vozorova\"; font.weight: Font.Bold; text: \"DEMO\" }",
                          QUrl(QStringLiteral("qrc:/test/FontProbe.qml")));
        // Declared after the engine and component, so the object is destroyed before them.
        std::unique_ptr<QObject> text(component.create());
        QVERIFY2(text, qPrintable(component.errorString()));
        const QFont font = text->property("font").value<QFont>();
        QCOMPARE(QFontInfo(font).family(), fonts::kThemeStandIn);
        QCOMPARE(QFontInfo(font).weight(), int(QFont::Bold));
    }

    void emojiFamilyResolves()
    {
        // This font comes from the system, so its absence skips the test instead of failing it.
        if (!QFontDatabase::hasFamily(fonts::kEmojiStandIn))
            QSKIP("Noto Color Emoji is not installed on this machine (package fonts-noto-color-emoji)");
        QCOMPARE(QFontInfo(QFont(fonts::kEmojiFamily)).family(), fonts::kEmojiStandIn);
    }

    // Loading twice registers nothing twice.
    void loadingAgainIsHarmless()
    {
        // Counted after initTestCase has already loaded the fonts, so any increase comes from the
        // second load.
        const int before = QFontDatabase::families().size();
        const QStringList again = loadBundledFonts();
        QVERIFY(again.contains(fonts::kThemeStandIn));
        QCOMPARE(QFontDatabase::families().size(), before);
    }
};

QTEST_MAIN(TstBundledAssets)
#include "tst_bundled_assets.moc"
