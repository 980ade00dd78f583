/*
 * Checks three helpers around the host system: the factors that fit the interface to the window,
 * the filter in front of the system's URL launcher, and the reader of device name and id. Nothing
 * outside the process is opened, since the launcher is replaced by a recorder. The device reader
 * is run once against the real machine and otherwise with substitutes that hang, throw or return
 * nothing.
 */
#include "platform/DeviceInfo.h"
#include "platform/HostWindow.h"
#include "platform/Scaling.h"
#include "support/AwaitTask.h"
#include "support/TestSupport.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QtTest>

#include <thread>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

class TstHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // sh is width / 1920 and sv is height / 1080, with heights under 700 counted as 700; sr is the
    // smaller of the two. For 800 x 600, sh is 800 / 1920 = 0.417 and sv is 700 / 1080 = 0.648, so
    // sr is 0.417. For 3840 x 500 the height decides: sh is 2.0, and sr is 0.648.
    void scalingFactors_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("sh");
        QTest::addColumn<qreal>("sv");
        QTest::addColumn<qreal>("sr");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("design size") << 1920.0 << 1080.0 << 1.0 << 1.0 << 1.0 << false;
        QTest::newRow("720p") << 1280.0 << 720.0 << 1280.0 / 1920 << 720.0 / 1080 << 720.0 / 1080 << false;
        QTest::newRow("short window is scaled as 700 high") << 800.0 << 600.0 << 800.0 / 1920 << 700.0 / 1080
                                                            << 800.0 / 1920 << false;
        QTest::newRow("narrow") << 599.0 << 900.0 << 599.0 / 1920 << 900.0 / 1080 << 599.0 / 1920 << true;
        QTest::newRow("wide and low") << 3840.0 << 500.0 << 2.0 << 700.0 / 1080 << 700.0 / 1080 << false;
    }

    void scalingFactors()
    {
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(qreal, sh);
        QFETCH(qreal, sv);
        QFETCH(qreal, sr);
        QFETCH(bool, narrow);
        Scaling s;
        QSignalSpy changed(&s, &Scaling::changed);
        s.setWindowSize(width, height);
        // A new object already stands at the design size, so setting that size again must not emit
        // a change; another size emits exactly one.
        QCOMPARE(changed.size(), (width == 1920 && height == 1080) ? 0 : 1);
        QCOMPARE(s.sh(), sh);
        QCOMPARE(s.sv(), sv);
        QCOMPARE(s.sr(), sr);
        QCOMPARE(s.narrow(), narrow);
        QCOMPARE(s.w(100), 100 * sh);
        QCOMPARE(s.h(100), 100 * sv);
        QCOMPARE(s.r(10), 10 * sr);
        // Text follows the width factor, not the smaller one, so a low, wide window does not
        // shrink it.
        QCOMPARE(s.font(16), 16 * sh);
    }

    // An address passes if its scheme is http or https, in either case, and it has a host; spaces
    // around it are tolerated. The refused rows include schemes that could open local files or
    // start other programs.
    void urlLauncherOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/update" << true;
        QTest::newRow("http with spaces around") << "  http://example.org/a?b=1 " << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "market://details?id=x" << false;
        QTest::newRow("no host") << "http://" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("plain word") << "update" << false;
    }

    void urlLauncherOpensOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        HostWindow host;
        QList<QUrl> handed;
        // Always reports success, so a false result from openUrl() has to come from the filter.
        // The list shows in addition that a refused address never reached the launcher.
        host.setLauncher([&](const QUrl &u) {
            handed.append(u);
            return true;
        });
        test::LogCapture log;
        QCOMPARE(host.openUrl(url), opened);
        QCOMPARE(handed.size(), opened ? 1 : 0);
        if (!opened)
            QVERIFY(log.contains(QStringLiteral("Not opening")));
    }

    void deviceInfoIsBounded()
    {
        // The real machine answers.
        const auto real = await(DeviceInfoReader::read(2s));
        QVERIFY2(real.info.has_value(), qPrintable(real.error));
        QVERIFY(!real.info->deviceId.isEmpty());
        QVERIFY(!real.info->computerName.isEmpty());

        // A reader that hangs is abandoned at the bound.
        QElapsedTimer clock;
        clock.start();
        // The reader takes 1500 ms and the bound is 150 ms, so the 1000 ms check below tells
        // giving up from waiting to the end. The reader may still be running after the answer has
        // come, so it captures nothing from this test.
        const auto hung = await(DeviceInfoReader::read(150ms, [] {
            std::this_thread::sleep_for(1500ms);
            return DeviceInfoRead::of(DeviceInfo{QStringLiteral("late"), QStringLiteral("late")});
        }));
        QVERIFY(!hung.info.has_value());
        QCOMPARE(hung.error, QStringLiteral("no device information within 150 ms"));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    }

    void deviceInfoFailureSaysWhy_data()
    {
        QTest::addColumn<int>("reader"); // 0: fails with its message, 1: empty machine id, 2: throws, 3: throws no std::exception, 4: gives nothing
        QTest::addColumn<QString>("error");
        QTest::newRow("its own message") << 0 << QStringLiteral("cannot open /etc/machine-id");
        QTest::newRow("empty machine id") << 1 << QStringLiteral("the system gave no machine id");
        QTest::newRow("exception text") << 2 << QStringLiteral("no");
        QTest::newRow("unknown exception") << 3 << QStringLiteral("the device reader failed with an unknown exception");
        QTest::newRow("nothing and no reason") << 4 << QStringLiteral("the device reader gave no information");
    }

    void deviceInfoFailureSaysWhy()
    {
        QFETCH(int, reader);
        QFETCH(QString, error);
        // The position in this array is the number in the "reader" column, so the order must match
        // the rows. Throwing 42 needs a catch-all handler, as it is no std::exception, and the
        // default-constructed result has neither information nor a message.
        const DeviceInfoReader::Reader readers[] = {
            [] { return DeviceInfoRead::failure(QStringLiteral("cannot open /etc/machine-id")); },
            [] { return DeviceInfoReader::fromSystem(QStringLiteral("desk-1"), QByteArray()); },
            []() -> DeviceInfoRead { throw std::runtime_error("no"); },
            []() -> DeviceInfoRead { throw 42; },
            [] { return DeviceInfoRead{}; },
        };
        // A bound far longer than any of them: each answers at once with its own reason.
        const auto answer = await(DeviceInfoReader::read(30s, readers[reader]));
        QVERIFY(!answer.info.has_value());
        QCOMPARE(answer.error, error);
    }

    // The two values are treated differently when empty: a missing name is replaced by a
    // placeholder, while a missing id makes the whole read fail, as the "empty machine id" row
    // above shows.
    void systemValuesMakeTheDeviceInfo()
    {
        const auto named = DeviceInfoReader::fromSystem(QStringLiteral("desk-1"), QByteArrayLiteral("abc123"));
        QVERIFY(named.info.has_value());
        QCOMPARE(named.info->computerName, QStringLiteral("desk-1"));
        QCOMPARE(named.info->deviceId, QStringLiteral("abc123"));
        QVERIFY(named.error.isEmpty());
        const auto unnamed = DeviceInfoReader::fromSystem(QString(), QByteArrayLiteral("abc123"));
        QCOMPARE(unnamed.info->computerName, QStringLiteral("Unknown Device"));
    }
};

QTEST_GUILESS_MAIN(TstHost)
#include "tst_host.moc"
