// Closing the player's window while a dialog or bottom sheet is open: the process ends as the player's
// own main() ends it (the last window closes, the event loop returns, the application root and with it
// the navigation service, its pages and its overlays are destroyed), with status 0, no sanitizer report
// and every player disposed. Each row runs in a process of its own (this program, started again with
// QORVEX_EXIT_SCENE naming the scene), so that one root is built and destroyed per process as in the
// player, and a crash or a leak report is that row's alone.
#include "models/OpenedProfile.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Overlay.h"
#include "platform/Preferences.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "player/ShortSoundPlayer.h"
#include "screens/livetv/LiveTvScreen.h"
#include "screens/multiscreen/MultiScreenLayout.h"
#include "screens/multiscreen/ScreenSelectionPage.h"
#include "screens/player/WatchMoviePage.h"
#include "screens/profiles/ProfileDialogs.h"
#include "screens/profiles/Profiles.h"
#include "screens/profiles/Xtreamcodes.h"
#include "screens/splash/SplashScreen.h"
#include "services/ProfileStore.h"
#include "support/FixtureServer.h"
#include "support/MediaRoutes.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"
#include "support/XtreamPanel.h"
#include "ui/ParentalPinDialog.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;
using namespace std::chrono_literals;

namespace {

constexpr const char *kSceneVariable = "QORVEX_EXIT_SCENE";
constexpr const char *kMediaVariable = "QORVEX_EXIT_MEDIA";

// ---- the scene process ----

// One run of the player's window: the pages and the overlay of a scene, then the window closed.
class Scene
{
public:
    explicit Scene(const QString &mediaFolder)
    {
        addMediaRoutes(server, mediaFolder);
    }

    // Builds the scene's pages and opens its overlay; an empty text, or what went wrong.
    QString open(const QString &name)
    {
        if (!server.start())
            return QStringLiteral("the fixture server did not start");
        harness = std::make_unique<RootWindow>();
        if (!harness->start())
            return harness->error();
        if (!harness->resize(QSize(1280, 720)))
            return QStringLiteral("the window did not take its size");
        if (name == QLatin1String("selector"))
            return channelSelector();
        if (name == QLatin1String("tracks"))
            return trackSheet();
        if (name == QLatin1String("pin"))
            return pinPrompt();
        if (name == QLatin1String("confirm"))
            return deleteConfirmation();
        if (name == QLatin1String("progress"))
            return accountCheck();
        if (name == QLatin1String("exit"))
            return exitQuestion();
        return QStringLiteral("no scene named ") + name;
    }

    QQuickWindow *window() const { return harness->window(); }
    // "<overlay class> over <page kind>": what the window shows now.
    QString shown() const
    {
        NavigationService *nav = harness->navigation();
        Overlay *top = nav->topOverlay();
        Page *page = nav->currentPage();
        return QStringLiteral("%1 over %2")
            .arg(top ? QString::fromLatin1(top->metaObject()->className()) : QStringLiteral("nothing"),
                 page ? page->pageKind() : QStringLiteral("no page"));
    }
    int players() const { return int(made.size()); }

    // The root goes as at the end of the player's main(); then how many players were disposed and how
    // many objects of them are left.
    QString destroyRoot()
    {
        harness.reset();
        int left = 0;
        for (const QPointer<PlaybackEngine> &p : made)
            left += p ? 1 : 0;
        return QStringLiteral("%1 of %2 players disposed, %3 left").arg(disposed).arg(made.size()).arg(left);
    }

private:
    // Players as the pages make them, drawn through the render API, without sound; each one counted.
    PlaybackEngine *quietPlayer(QObject *parent)
    {
        auto *player = new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
        made.append(player);
        QObject::connect(player, &PlaybackEngine::disposed, [this] { ++disposed; });
        return player;
    }
    WatchMoviePage::PlayerFactory playerFactory()
    {
        return [this](QObject *parent) { return quietPlayer(parent); };
    }

    // The Xtream-codes panel, its channel logos served here too.
    void startPanel()
    {
        panel = std::make_unique<XtreamPanel>(server);
        for (const QJsonValue &category : XtreamPanel::defaultLiveCategories()) {
            const QString id = category.toObject().value(QStringLiteral("category_id")).toVariant().toString();
            QJsonArray rows;
            for (const QJsonValue &row : XtreamPanel::defaultLiveStreams(id)) {
                QJsonObject channel = row.toObject();
                channel.insert(QStringLiteral("stream_icon"), server.url(QStringLiteral("/logo.png")).toString());
                rows.append(channel);
            }
            panel->setList(QStringLiteral("get_live_streams"), id, rows);
        }
        QImage logo(32, 32, QImage::Format_RGB32);
        logo.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "PNG");
        server.route("GET", QStringLiteral("/logo.png"), FixtureResponse::text(png, "image/png"));
    }

    // Waits for an overlay of that class to be open and its view to be shown (with that item, when named).
    template<typename T>
    QString waitForOverlay(const QString &viewItem = {})
    {
        const bool shown = QTest::qWaitFor([&] {
            QQuickItem *host = harness->openOverlayHost();
            return qobject_cast<T *>(harness->navigation()->topOverlay()) && host
                && (viewItem.isEmpty() || findItem(host, viewItem, true));
        }, 20000);
        harness->settle();
        return shown ? QString() : QStringLiteral("the overlay did not show: ") + this->shown();
    }

    // The quad grid of an Xtream-codes profile, chosen on the layout chooser, slot 2 playing a channel;
    // slot 1's "Add Channel" opens the selector, which loads the panel's categories.
    QString channelSelector()
    {
        startPanel();
        multiview::MultiViewProfile profile;
        profile.serverUrl = panel->serverUrl();
        profile.username = panel->username();
        profile.password = panel->password();
        profile.profileId = QStringLiteral("xtream_1_0badf00d");
        auto *chooser = new ScreenSelectionPage(profile, playerFactory());
        if (!harness->show(chooser))
            return QStringLiteral("the layout chooser did not show");
        chooser->selectCard(1);
        MultiScreenLayout *grid = nullptr;
        if (!QTest::qWaitFor([&] { return (grid = qobject_cast<MultiScreenLayout *>(harness->navigation()->currentPage())); })
            || !QTest::qWaitFor([&] { return harness->item(QStringLiteral("addChannel1"), true); }))
            return QStringLiteral("the quad grid did not show");
        const QJsonObject channel{{QStringLiteral("stream_id"), 2},
                                  {QStringLiteral("name"), QStringLiteral("Channel 2")},
                                  {QStringLiteral("stream_url"), server.url(QStringLiteral("/media/long.ts")).toString()}};
        grid->onChannelSelected(2, channel, nullptr);
        MpvVideoItem *video = nullptr;
        if (!QTest::qWaitFor([&] { return (video = qobject_cast<MpvVideoItem *>(harness->item(QStringLiteral("slotVideo")))); })
            || !QTest::qWaitFor([&] { return video->framesDrawn() > 3; }, 20000))
            return QStringLiteral("slot 2 did not play");
        clickAtCentre(harness->item(QStringLiteral("addChannel1"), true));
        if (QString problem = waitForOverlay<ChannelSelectorDialog>(QStringLiteral("selectorPanel")); !problem.isEmpty())
            return problem;
        auto *selector = grid->openDialog();
        if (!QTest::qWaitFor([&] { return selector && !selector->categories().isEmpty(); }, 20000))
            return QStringLiteral("the selector did not load the categories");
        return {};
    }

    // A film on the player page, over the page it was opened from; its audio button opens the sheet.
    QString trackSheet()
    {
        if (!harness->show(new PlaceholderPage(QStringLiteral("Below"))))
            return QStringLiteral("the page below did not show");
        auto *page = new WatchMoviePage(server.url(QStringLiteral("/media/long.ts")).toString(), QStringLiteral("Clip"),
                                        std::nullopt, false, false, playerFactory());
        if (!harness->push(page))
            return QStringLiteral("the player page did not show");
        auto *video = qobject_cast<MpvVideoItem *>(harness->item(QStringLiteral("video")));
        if (!video || !QTest::qWaitFor([&] { return video->framesDrawn() > 3 && page->isPlaying() && !page->isBuffering(); }, 20000))
            return QStringLiteral("the film did not play");
        page->pressGlassButton(QStringLiteral("audio"));
        return waitForOverlay<TrackSheet>(QStringLiteral("trackPanel"));
    }

    // Live TV of an Xtream-codes profile whose first channel is locked: a click on it asks for the PIN.
    QString pinPrompt()
    {
        startPanel();
        const QString id = QStringLiteral("xtream_1_0badf00d");
        Preferences::instance().setStringList(QStringLiteral("locked_channels_") + id, {QStringLiteral("101")});
        auto *screen = new LiveTvScreen(OpenedProfile::xtream(panel->serverUrl(), panel->username(), panel->password(), id));
        screen->setPlayerPageFactory([this](const QString &address, const QString &title) -> Page * {
            return new WatchMoviePage(address, title, std::nullopt, true, false, playerFactory());
        });
        if (!harness->show(screen))
            return QStringLiteral("Live TV did not show");
        auto *model = qobject_cast<QAbstractItemModel *>(screen->channelsModel());
        if (!QTest::qWaitFor([&] { return !screen->isLoadingChannels() && model->rowCount() > 0; }, 20000))
            return QStringLiteral("Live TV did not load its channels");
        screen->channelClicked(0);
        return waitForOverlay<ParentalPinDialog>(QStringLiteral("pinField"));
    }

    // The profiles screen asks whether to delete a stored profile.
    QString deleteConfirmation()
    {
        ProfileStore().saveProfileLocally(QStringLiteral("Family"), QStringLiteral("http://a/list.m3u"), QString(),
                                          QString(), QStringLiteral("m3u_a"), QStringLiteral("m3u_without_credentials"));
        auto *screen = new Profiles();
        if (!harness->show(screen))
            return QStringLiteral("the profiles screen did not show");
        screen->_showDeleteConfirmation(1);
        return waitForOverlay<ConfirmDialog>(QStringLiteral("confirmButton"));
    }

    // The account page saves an edited account: its progress dialog stands while the panel is slow.
    QString accountCheck()
    {
        server.route("GET", QStringLiteral("/player_api.php"), [](const FixtureRequest &) {
            FixtureResponse slow = FixtureResponse::json(R"({"user_info":{"auth":1}})");
            slow.delayMs = 600000;
            return slow;
        });
        if (!harness->show(new Profiles()))
            return QStringLiteral("the profiles screen did not show");
        XtreamControllerSettings patient;
        patient.probeTimeout = 10min;
        auto *page = new Xtreamcodes({{QStringLiteral("username"), QStringLiteral("u")},
                                      {QStringLiteral("password"), QStringLiteral("p")},
                                      {QStringLiteral("type"), QStringLiteral("xtream")}},
                                     0, patient);
        if (!harness->push(page))
            return QStringLiteral("the account page did not show");
        page->controller()->setServerUrl(server.baseUrl());
        page->controller()->_onSaveTap();
        if (QString problem = waitForOverlay<ProgressDialog>(); !problem.isEmpty())
            return problem;
        if (!server.waitForRequests(1, 20000))
            return QStringLiteral("the account check asked nothing");
        return {};
    }

    // The window's back action on the splash page asks "Exit app?".
    QString exitQuestion()
    {
        if (!harness->show(new SplashScreen()))
            return QStringLiteral("the splash page did not show");
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        return waitForOverlay<ConfirmDialog>(QStringLiteral("confirmButton"));
    }

    void clickAtCentre(QQuickItem *item)
    {
        if (!item)
            return;
        const QPoint centre = sceneRect(item).center().toPoint();
        QTest::mouseMove(window(), centre);
        harness->settle();
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre);
        harness->settle();
    }

    FixtureServer server;
    std::unique_ptr<XtreamPanel> panel;
    std::unique_ptr<RootWindow> harness;
    QList<QPointer<PlaybackEngine>> made;
    int disposed = 0;
};

// The scene process: as the player's main() from the event loop on. Prints what it showed and what
// was left once the root had gone; any failure ends it with status 1.
int runScene(const QString &name)
{
    const QString media = qEnvironmentVariable(kMediaVariable);
    TempDataDir data;
    Preferences::resetInstance();
    HostWindow::setQuitHandler([] {});
    ShortSoundPlayer::setAudioOutput(QStringLiteral("null"));
    SplashScreen::setVersionCheckDelay(1h);
    if (!MpvLibrary::load()) {
        std::fprintf(stderr, "scene %s: libmpv is not installed\n", qPrintable(name));
        return 1;
    }
    Scene scene(media);
    const QString problem = scene.open(name);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "scene %s failed: %s\n", qPrintable(name), qPrintable(problem));
        return 1;
    }
    std::printf("shown: %s, %d players\n", qPrintable(scene.shown()), scene.players());
    std::fflush(stdout);
    // The window manager's close button: the last window closes and the event loop returns.
    QTimer::singleShot(0, scene.window(), [window = scene.window()] { window->close(); });
    const int status = QGuiApplication::exec();
    std::printf("event loop returned %d\n", status);
    std::printf("root gone: %s\n", qPrintable(scene.destroyRoot()));
    std::fflush(stdout);
    return status;
}

// ---- the test ----

struct SceneRun
{
    bool finished = false;
    QProcess::ExitStatus exit = QProcess::NormalExit;
    int status = -1;
    QString output;
};

SceneRun runSceneProcess(const QString &scene, const QString &mediaFolder)
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QString::fromLatin1(kSceneVariable), scene);
    e.insert(QString::fromLatin1(kMediaVariable), mediaFolder);
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {});
    SceneRun run;
    run.finished = p.waitForStarted(10000) && p.waitForFinished(120000);
    if (!run.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    run.exit = p.exitStatus();
    run.status = p.exitCode();
    run.output = QString::fromLocal8Bit(p.readAll());
    return run;
}

// Lines of a sanitizer report (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer).
QStringList sanitizerLines(const QString &output)
{
    static const QRegularExpression report(QStringLiteral(R"(ERROR: \w+Sanitizer|runtime error:|SUMMARY: \w+Sanitizer)"));
    QStringList out;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (report.match(line).hasMatch())
            out.append(line);
    }
    return out;
}

} // namespace

class TstAppExit : public QObject
{
    Q_OBJECT

    QString mediaFolder;

private Q_SLOTS:
    void initTestCase()
    {
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        if (!TestMedia::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        mediaFolder = qEnvironmentVariable("QORVEX_DATA_DIR") + QStringLiteral("/media");
        QVERIFY(!TestMedia::make(TestMedia::Kind::LongClip, mediaFolder).isEmpty());
    }

    // Each overlay kind over the page that opens it; the window closed with it open.
    void closingTheWindowOverAnOverlay_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("players");
        QTest::newRow("channel selector on the quad grid")
            << "selector" << "qorvex::ChannelSelectorDialog over MultiScreenLayout" << 1;
        QTest::newRow("track sheet on the player page") << "tracks" << "qorvex::TrackSheet over WatchMoviePage" << 1;
        QTest::newRow("PIN prompt on Live TV") << "pin" << "qorvex::ParentalPinDialog over LiveTvScreen" << 0;
        QTest::newRow("delete confirmation on the profiles screen")
            << "confirm" << "qorvex::ConfirmDialog over Profiles" << 0;
        QTest::newRow("progress dialog on the account page")
            << "progress" << "qorvex::ProgressDialog over Xtreamcodes" << 0;
        QTest::newRow("exit question on the splash page") << "exit" << "qorvex::ConfirmDialog over SplashScreen" << 0;
    }

    void closingTheWindowOverAnOverlay()
    {
        QFETCH(QString, scene);
        QFETCH(QString, shown);
        QFETCH(int, players);
        const SceneRun run = runSceneProcess(scene, mediaFolder);
        QString problem;
        if (!run.finished)
            problem = QStringLiteral("the scene did not end");
        else if (!sanitizerLines(run.output).isEmpty())
            problem = QStringLiteral("a sanitizer report: ") + sanitizerLines(run.output).join(QLatin1Char('\n'));
        else if (run.exit != QProcess::NormalExit || run.status != 0)
            problem = QStringLiteral("the scene ended %1 with status %2")
                          .arg(run.exit == QProcess::NormalExit ? QStringLiteral("normally") : QStringLiteral("by a crash"))
                          .arg(run.status);
        else if (!run.output.contains(QStringLiteral("shown: %1, %2 players\n").arg(shown).arg(players)))
            problem = QStringLiteral("it did not show ") + shown;
        else if (!run.output.contains(QStringLiteral("event loop returned 0\n")))
            problem = QStringLiteral("the event loop did not return 0");
        else if (!run.output.contains(QStringLiteral("root gone: %1 of %1 players disposed, 0 left\n").arg(players)))
            problem = QStringLiteral("players were left");
        if (!problem.isEmpty()) {
            // The whole output of the scene (a test message is cut short).
            std::fprintf(stderr, "scene output:\n%s\n", run.output.toLocal8Bit().constData());
            QFAIL(qPrintable(problem));
        }
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // libmpv refuses any other numeric locale.
    std::setlocale(LC_NUMERIC, "C");
    const QString scene = qEnvironmentVariable(kSceneVariable);
    if (!scene.isEmpty())
        return runScene(scene);
    TstAppExit t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_app_exit.moc"
