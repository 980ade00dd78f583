#include "app/ApplicationRoot.h"
#include "platform/AppPaths.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "services/ProfileStore.h"
#include "support/AnimationClock.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QtTest>

#include <functional>
#include <memory>

#include <cstdio>

using namespace qorvex;

namespace {

struct Run
{
    QString output;
    bool sawAll = false;
    // The warnings of its views and of the scene graph the player wrote (its console marks a warning
    // "⚠️ ", an error "❌ ").
    QStringList viewWarnings;
};

// What a run waits for: every marker line, then (when framesAfter is not empty) `frames` frames drawn
// after the first line that holds framesAfter.
struct Until
{
    QStringList markers;
    QString framesAfter;
    int frames = 0;
};

// A line of the scene graph's render loop timing (qt.scenegraph.time.renderloop) for one drawn frame.
const QString kFrameLine = QStringLiteral("frame rendered in");

bool reached(const QString &output, const Until &until)
{
    if (!std::all_of(until.markers.begin(), until.markers.end(), [&](const QString &m) { return output.contains(m); }))
        return false;
    if (until.framesAfter.isEmpty())
        return true;
    const qsizetype at = output.indexOf(until.framesAfter);
    return at >= 0 && output.mid(at).count(kFrameLine) >= until.frames;
}

// Starts the player binary with extra environment on a fresh data folder (which `prepare`, when given,
// fills first), waits until it reached what `until` names (or the bound passed), then ends it.
Run runPlayer(const QStringList &env, const Until &until, const std::function<void()> &prepare = {}, int boundMs = 30000)
{
    test::TempDataDir data;
    if (prepare)
        prepare();
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QORVEX_WINDOWED"), QStringLiteral("1"));
    e.insert(QStringLiteral("QORVEX_DATA_DIR"), data.path());
    // A loopback port nobody listens on: the install registration fails at once, without a name lookup.
    e.insert(QStringLiteral("QORVEX_API_ENDPOINT"), QStringLiteral("http://127.0.0.1:9/qorvex/api.php"));
    e.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const QString &kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("QORVEX_PLAYER_BIN"), {});
    Run run;
    if (!p.waitForStarted(5000)) {
        run.output = QStringLiteral("not started: ") + p.errorString();
        return run;
    }
    // Bytes, decoded whole: a read can end inside a character such as the marks' emoji.
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < boundMs && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        bytes += p.readAll();
        run.output = QString::fromUtf8(bytes);
        run.sawAll = reached(run.output, until);
        if (run.sawAll)
            break;
    }
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
    bytes += p.readAll();
    run.output = QString::fromUtf8(bytes);
    for (const QString &line : run.output.split(QLatin1Char('\n'))) {
        for (const QString &mark : {QStringLiteral("⚠️ "), QStringLiteral("❌ ")}) {
            if (!line.startsWith(mark))
                continue;
            const QString text = line.mid(mark.size());
            if (test::isViewWarning(QtWarningMsg, text) || test::isSceneGraphWarning(QtWarningMsg, text))
                run.viewWarnings.append(line);
        }
    }
    if (!run.sawAll)  // a test message is cut short; the whole output goes to the log
        std::fprintf(stderr, "player output:\n%s\n", run.output.toLocal8Bit().constData());
    return run;
}

} // namespace

class TstAppStart : public QObject
{
    Q_OBJECT

    // Made once the test run has begun: QtTest's own message handler, installed then, passes nothing on.
    std::unique_ptr<test::ViewWarningGuard> warnings;

private Q_SLOTS:
    void initTestCase() { warnings = std::make_unique<test::ViewWarningGuard>(); }
    void cleanupTestCase() { warnings.reset(); }

    void startsUnderAGermanLocaleWithLibmpvAndOpenGl()
    {
        if (!QFile::exists(qEnvironmentVariable("QORVEX_PLAYER_BIN")))
            QFAIL("the player binary is not built");
        const Run run = runPlayer({QStringLiteral("LC_ALL=de_DE.UTF-8"), QStringLiteral("LANG=de_DE.UTF-8")},
                                  {{QStringLiteral("✅ libmpv initialised"), QStringLiteral("✅ Scene graph uses OpenGL")}});
        QVERIFY2(run.sawAll, qPrintable(run.output));
        QVERIFY2(!run.output.contains(QStringLiteral("Non-C locale")), qPrintable(run.output));
        QVERIFY2(run.viewWarnings.isEmpty(), qPrintable(run.viewWarnings.join(QLatin1Char('\n'))));
    }

    void aMissingLibmpvIsAClearLineNotACrash()
    {
        const Run run = runPlayer({QStringLiteral("LIBMPV_LIBRARY_PATH=/nonexistent/libmpv.so.2")},
                                  {{QStringLiteral("❌ Playback unavailable"), QStringLiteral("✅ Scene graph uses OpenGL")}});
        QVERIFY2(run.sawAll, qPrintable(run.output));
        QVERIFY(run.output.contains(QStringLiteral("/nonexistent/libmpv.so.2")));
        QVERIFY2(run.viewWarnings.isEmpty(), qPrintable(run.viewWarnings.join(QLatin1Char('\n'))));
    }

    // A user who has chosen a language and keeps a profile: the splash gives way to the profiles screen,
    // whose tiles show the brand logo the splash showed. The run ends once the profiles screen has the
    // focus and has drawn its whole entrance (one drawing thread, each frame moving the animations on
    // by one fixed step, so 150 frames are 2.4 s of its animations, whatever the machine's pace).
    void startsOnTheProfilesScreenWithoutAWarning()
    {
        if (!QFile::exists(qEnvironmentVariable("QORVEX_PLAYER_BIN")))
            QFAIL("the player binary is not built");
        const auto chosenLanguageAndAProfile = [] {
            Preferences prefs(AppPaths::preferencesFile());
            prefs.setString(QStringLiteral("selected_language"), QStringLiteral("en"));
            prefs.setBool(QStringLiteral("has_seen_language_page"), true);
            prefs.setString(QString::fromLatin1(ProfileStore::kLocalProfilesKey),
                            QStringLiteral(R"([{"name":"Home","id":"m3u_1","type":"m3u","isM3U":true,"m3uFilePath":"/nonexistent/home.m3u"}])"));
        };
        const QString profilesFocused = QStringLiteral("-> ProfilesView");
        const Run run = runPlayer({QStringLiteral("QT_LOGGING_RULES=qt.quick.focus=true;qt.scenegraph.time.renderloop=true"),
                                   QStringLiteral("QSG_RENDER_LOOP=basic"), QStringLiteral("QSG_FIXED_ANIMATION_STEP=yes")},
                                  {{QStringLiteral("DEBUG: Loading language: en"), QStringLiteral("✅ Scene graph uses OpenGL")},
                                   profilesFocused, 150},
                                  chosenLanguageAndAProfile);
        QVERIFY2(run.sawAll, qPrintable(run.output.right(4000)));
        QVERIFY2(run.viewWarnings.isEmpty(), qPrintable(run.viewWarnings.join(QLatin1Char('\n'))));
    }

    void rootWindowIsTheDarkThemedShell()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        test::TempDataDir data;
        // Page transitions end at once.
        test::AnimationClock &clock = test::AnimationClock::instance();
        clock.setInstant(true);
        ApplicationRoot root;
        QVERIFY(root.start());
        QQuickWindow *w = root.window();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("Qorvex Player"));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        clock.settle();
        const QImage shot = w->grabWindow();
        QVERIFY(!shot.isNull());
        for (const QPoint p : {QPoint(5, 5), QPoint(shot.width() / 2, shot.height() / 2),
                               QPoint(shot.width() - 5, shot.height() - 5)})
            QCOMPARE(shot.pixelColor(p).name(), QStringLiteral("#0f1e2e"));
        // The window's back key at the root asks whether to leave the application.
        root.navigation()->push(new PlaceholderPage(QStringLiteral("Home")));
        clock.settle();
        QTest::keyClick(w, Qt::Key_Escape);
        auto *question = qobject_cast<ConfirmDialog *>(root.navigation()->topOverlay());
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("Exit app?"));
        question->close(false);
        QCOMPARE(root.navigation()->overlayCount(), 0);
        QCOMPARE(root.navigation()->depth(), 1);
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TstAppStart t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_app_start.moc"
