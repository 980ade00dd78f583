// The multi-view screen in the application's root window under Xvfb (Mesa), with real libmpv players
// against loopback media: four slots play side by side, each open carries the slot's User-Agent, a muted
// slot is silent before its first frame, every slot control takes the click made at its centre, picks
// and removals do not pile up players, threads or files; the chooser's cards ease into their lit look, and
// the icons of the slots and the channel selector are drawn in the colours their views give them.
#include "l10n/Localization.h"
#include "platform/HostWindow.h"
#include "platform/NavigationService.h"
#include "platform/Preferences.h"
#include "player/MpvLibrary.h"
#include "player/MpvVideoItem.h"
#include "player/PlayerCore.h"
#include "screens/multiscreen/MultiScreenLayout.h"
#include "screens/multiscreen/ScreenSelectionPage.h"
#include "support/FixtureServer.h"
#include "support/MediaRoutes.h"
#include "support/ScreenBlock.h"
#include "support/TestMedia.h"
#include "support/TestSupport.h"
#include "support/ViewProbe.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <clocale>
#include <malloc.h>
#include <memory>

using namespace qorvex;
using namespace qorvex::test;

namespace {

int countEntries(const char *folder)
{
    return int(QDir(QString::fromLatin1(folder)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

int countVideoItems(QQuickItem *item)
{
    int n = qobject_cast<MpvVideoItem *>(item) ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += countVideoItems(child);
    return n;
}

long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

QByteArray userAgentOf(const FixtureRequest &r)
{
    return r.header("User-Agent");
}

// Pixels (of a coarse sample) that differ between two images inside a rectangle.
int changedPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int changed = 0;
    for (int y = area.top() + 2; y < area.bottom() - 2; y += 4)
        for (int x = area.left() + 2; x < area.right() - 2; x += 4)
            changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return changed;
}

// The item drawn on its own (on a transparent ground), as ARGB32.
QImage grabItem(QQuickItem *item)
{
    const QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    if (!result)
        return {};
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    if (!ready.wait(5000))
        return {};
    return result->image().convertToFormat(QImage::Format_ARGB32);
}

// An icon drawn on its own is ink of one colour (its alpha included) and its soft edges: an empty text
// when so, else what was seen.
QString inkOfOneColour(const QImage &icon, const QColor &colour)
{
    if (icon.isNull())
        return QStringLiteral("no picture");
    int solid = 0, offColour = 0, tooOpaque = 0;
    QColor firstOff;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QColor c = icon.pixelColor(x, y);
            if (c.alpha() > colour.alpha() + 3)
                ++tooOpaque;
            if (c.alpha() < 64)
                continue; // clear, or an edge whose colour the premultiplied grab rounds
            if (c.alpha() >= colour.alpha() - 3)
                ++solid;
            if (qAbs(c.red() - colour.red()) > 10 || qAbs(c.green() - colour.green()) > 10 || qAbs(c.blue() - colour.blue()) > 10) {
                if (offColour++ == 0)
                    firstOff = c;
            }
        }
    }
    if (offColour > 0 || tooOpaque > 0 || solid < icon.width() / 2)
        return QStringLiteral("%1 pixels off the colour (first %2), %3 more opaque than it, %4 solid")
            .arg(offColour).arg(firstOff.name(QColor::HexArgb)).arg(tooOpaque).arg(solid);
    return {};
}

// The pixels whose coverage differs between two drawings of one size.
int differentInk(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) > 64 ? 1 : 0;
    return n;
}

// A property of the item, or of one of its grouped properties ("border.color").
QVariant readProperty(QObject *item, const QByteArray &path)
{
    const QList<QByteArray> parts = path.split('.');
    QObject *owner = item;
    for (int i = 0; owner && i + 1 < parts.size(); ++i)
        owner = qvariant_cast<QObject *>(owner->property(parts.at(i).constData()));
    return owner ? owner->property(parts.last().constData()) : QVariant();
}

// Where a value lies between two others, as a fraction of the way, per component (colours: red, green,
// blue and alpha); the components that hardly change are left out.
QList<double> fractionsOfTheWay(const QVariant &from, const QVariant &value, const QVariant &to)
{
    QList<double> a, v, b;
    if (from.typeId() == QMetaType::QColor) {
        for (const auto &[list, colour] : {std::pair{&a, from}, std::pair{&v, value}, std::pair{&b, to}}) {
            const QColor c = colour.value<QColor>();
            *list = {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
        }
    } else {
        a = {from.toDouble()};
        v = {value.toDouble()};
        b = {to.toDouble()};
    }
    QList<double> out;
    const double span = from.typeId() == QMetaType::QColor ? 0.05 : 1e-6;
    for (int i = 0; i < a.size(); ++i)
        if (qAbs(b.at(i) - a.at(i)) > span)
            out.append((v.at(i) - a.at(i)) / (b.at(i) - a.at(i)));
    return out;
}

} // namespace

class TstMultiScreenView : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempDataDir> data;
    std::unique_ptr<RootWindow> harness;
    QQuickWindow *window = nullptr;
    FixtureServer media;

    // The quad grid of the demo profile (its channel selector asks no host), over a page to go back to.
    MultiScreenLayout *openGrid()
    {
        if (!harness->show(new PlaceholderPage(QStringLiteral("Below"))))
            return nullptr;
        multiview::MultiViewProfile demo;
        demo.isDemo = true;
        auto *screen = new MultiScreenLayout(QStringLiteral("grid"), demo, [](QObject *parent) {
            return new PlayerCore(PlayerConfig{VideoTarget::RenderApi, QStringLiteral("null")}, parent);
        });
        return harness->push(screen) ? screen : nullptr;
    }

    // A pointer move to the item's centre and a click there, as a user makes it.
    void clickAtCentre(QQuickItem *item)
    {
        const QPoint centre = sceneRect(item).center().toPoint();
        QTest::mouseMove(window, centre);
        harness->settle();
        QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        harness->settle();
    }

    QJsonObject channel(int id) const
    {
        return {{QStringLiteral("stream_id"), id},
                {QStringLiteral("name"), QStringLiteral("Channel %1").arg(id)},
                {QStringLiteral("stream_url"), media.url(QStringLiteral("/media/long.ts?slot=%1").arg(id)).toString()}};
    }

    QList<FixtureRequest> mediaRequests() const
    {
        QList<FixtureRequest> out;
        for (const FixtureRequest &r : media.requests())
            if (r.path.startsWith(QLatin1String("/media/")))
                out.append(r);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!MpvLibrary::load())
            QSKIP("libmpv is not installed");
        if (!TestMedia::ffmpegAvailable())
            QSKIP("ffmpeg is not installed");
        const QString folder = qEnvironmentVariable("QORVEX_DATA_DIR") + QStringLiteral("/media");
        QVERIFY(!TestMedia::make(TestMedia::Kind::LongClip, folder).isEmpty());
        QVERIFY(!TestMedia::make(TestMedia::Kind::FilmClip, folder).isEmpty());
        addMediaRoutes(media, folder);
        QVERIFY(media.start());
        data = std::make_unique<TempDataDir>();
        Preferences::resetInstance();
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

    void quadGridPlaysFour_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }

    void quadGridPlaysFour()
    {
        QFETCH(QString, language);
        harness->setLanguage(language);
        QVERIFY(harness->resize(QSize(1280, 720)));
        media.clearRequests();
        MultiScreenLayout *screen = openGrid();
        QVERIFY(screen);
        QQuickItem *view = harness->view();
        QVERIFY(view);

        // The first pick sounds; the other three are muted, and silent before their first frame.
        QList<double> volumeAtFirstFrame(5, -1);
        for (int n = 1; n <= 4; ++n)
            screen->onChannelSelected(n, channel(n), nullptr);
        QList<MpvVideoItem *> videos;
        for (int n = 1; n <= 4; ++n) {
            QQuickItem *slotView = nullptr;
            QTRY_VERIFY((slotView = findItem(view, QStringLiteral("slotPlayer%1").arg(n))));
            auto *video = qobject_cast<MpvVideoItem *>(findItem(slotView, QStringLiteral("slotVideo")));
            QVERIFY(video);
            auto *core = qobject_cast<PlayerCore *>(screen->playerOf(n)->player());
            QVERIFY(core);
            connect(video, &MpvVideoItem::firstFrameDrawn, this,
                    [&volumeAtFirstFrame, n, core] { volumeAtFirstFrame[n] = core->volume(); });
            videos.append(video);
            // Drawn at the size of its slot, not of the source.
            QVERIFY(qAbs(video->width() - window->width() / 2.0) < 4);
        }
        for (MpvVideoItem *video : videos)
            QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 10, 20000);
        // A slot fills a quarter of the window: its picture is stretched there from its own texture.
        for (MpvVideoItem *video : videos)
            QVERIFY(!video->drawsIntoWindow());
        QCOMPARE(volumeAtFirstFrame.mid(1), (QList<double>{100, 0, 0, 0}));

        // Every open sent the slot's User-Agent.
        QList<FixtureRequest> requests = mediaRequests();
        QSet<QString> slotsAsked;
        for (const FixtureRequest &r : requests) {
            QCOMPARE(userAgentOf(r), QByteArray("VLC/3.0.18 LibVLC/3.0.18"));
            slotsAsked.insert(r.queryValue(QStringLiteral("slot")));
        }
        QCOMPARE(slotsAsked.size(), 4);

        // Two grabs a second apart: each of the four slots shows a moving picture.
        const QImage a = harness->grab(QStringLiteral("multiview_grid_%1_a").arg(language));
        // A second of pictures later (25 frames a second).
        QList<int> drawn;
        for (MpvVideoItem *video : videos)
            drawn.append(video->framesDrawn());
        for (int i = 0; i < videos.size(); ++i)
            QTRY_VERIFY_WITH_TIMEOUT(videos.at(i)->framesDrawn() >= drawn.at(i) + 25, 10000);
        const QImage b = harness->grab(QStringLiteral("multiview_grid_%1_b").arg(language));
        const int w = window->width() / 2, h = window->height() / 2;
        for (int n = 0; n < 4; ++n) {
            // The middle half of each slot (clear of the badge and the back button).
            const QRect area((n % 2) * w + w / 4, (n / 2) * h + h / 4, w / 2, h / 2);
            QVERIFY2(changedPixels(a, b, area) > 50, qPrintable(QStringLiteral("slot %1").arg(n + 1)));
        }

        // Pausing one slot leaves the others playing; going live reopens with the User-Agent.
        StreamPlayerSlot *first = screen->playerOf(1);
        first->_togglePlayPause();
        QTRY_VERIFY(!first->isPlaying());
        QVERIFY(!first->isLive());
        const int drawnByOthers = videos.at(1)->framesDrawn();
        QTRY_VERIFY(videos.at(1)->framesDrawn() > drawnByOthers + 5);
        media.clearRequests();
        first->_goLive();
        QTRY_VERIFY_WITH_TIMEOUT(!mediaRequests().isEmpty(), 10000);
        QCOMPARE(userAgentOf(mediaRequests().first()), QByteArray("VLC/3.0.18 LibVLC/3.0.18"));
        QTRY_VERIFY(first->isPlaying());
        QVERIFY(first->isLive());

        QPointer<MultiScreenLayout> guard(screen);
        screen->goBack();
        QTRY_VERIFY(!guard);
    }

    // A 640x360 stream in a slot of the quad grid in a 1920x1080 window (960x540, enlarged one and a half
    // times), read from the window's own framebuffer after each frame on screen, across the test
    // picture's yellow-to-blue edge: the slot's picture is scaled smoothly, never nearest-neighbour.
    void slotPictureStaysSmooth()
    {
        QVERIFY(harness->resize(QSize(1920, 1080)));
        MultiScreenLayout *screen = openGrid();
        QVERIFY(screen);
        QPointer<MultiScreenLayout> guard(screen);
        QJsonObject film = channel(1);
        film[QStringLiteral("stream_url")] = media.url(QStringLiteral("/media/film.ts")).toString();
        screen->onChannelSelected(1, film, nullptr);
        QQuickItem *slotView = nullptr;
        QTRY_VERIFY((slotView = findItem(harness->view(), QStringLiteral("slotPlayer1"))));
        auto *video = qobject_cast<MpvVideoItem *>(findItem(slotView, QStringLiteral("slotVideo")));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 10, 20000);
        const QRectF slot = sceneRect(video);
        QVERIFY2(qAbs(slot.width() - 960) < 4 && qAbs(slot.height() - 540) < 40, qPrintable(QStringLiteral("%1x%2").arg(slot.width()).arg(slot.height())));
        // The picture's middle column, below its centre and clear of the slot's controls.
        const QRect block(int(slot.center().x()) - 80, int(slot.top() + slot.height() * 0.55), 160, int(slot.height() * 0.2));
        ScreenBlock reader(window, block);
        QTRY_VERIFY_WITH_TIMEOUT(reader.framesJudged() >= 20, 15000);
        keepScreenshot(reader.last(), QStringLiteral("multiview_slot_smooth"));
        const QString figures = QStringLiteral("%1 frames read (%2 judged): blockiness at most %3, lit pixels at least %4 of %5")
                                    .arg(reader.frames()).arg(reader.framesJudged()).arg(reader.highestBlockiness(), 0, 'f', 3)
                                    .arg(reader.lowestLit()).arg(block.width() * block.height());
        qInfo().noquote() << figures;
        QVERIFY2(reader.highestBlockiness() < 0.15, qPrintable(figures));
        QVERIFY2(reader.lowestLit() > block.width() * block.height() / 2, qPrintable(figures));
        screen->goBack();
        QTRY_VERIFY(!guard);
    }

    // On the quad grid every control of every slot takes a click at its centre, none lies under the
    // back button or under another control, in both languages and at a wide and two narrow windows; the
    // back button still takes its own click while slot 1 shows its controls beside it.
    void slotControlsTakeTheirClicks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const char *language : {"en", "ar"}) {
            for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(800, 600)})
                QTest::addRow("%s-%dx%d", language, size.width(), size.height()) << QString::fromLatin1(language) << size;
        }
    }

    void slotControlsTakeTheirClicks()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        harness->setLanguage(language);
        QVERIFY(harness->resize(size));
        MultiScreenLayout *screen = openGrid();
        QVERIFY(screen);
        const QPointer<MultiScreenLayout> guard(screen);
        for (int n = 1; n <= 4; ++n)
            screen->onChannelSelected(n, channel(n), nullptr);
        for (int n = 1; n <= 4; ++n) {
            QTRY_VERIFY_WITH_TIMEOUT(screen->playerOf(n) && screen->playerOf(n)->isPlaying()
                                         && !screen->playerOf(n)->isBuffering(), 20000);
        }
        QQuickItem *back = harness->item(QStringLiteral("backButton"));
        QVERIFY(back);
        const QRectF backArea = sceneRect(back);
        const QString tag = QStringLiteral("%1_%2x%3").arg(language).arg(size.width()).arg(size.height());
        // How far below its slot's top edge each top control first stood, by slot and control.
        QMap<int, QMap<QString, double>> dropOf;

        for (int n = 1; n <= 4; ++n) {
            const QString where = QStringLiteral("slot %1").arg(n);
            // A channel picked afresh, so that its clip is still playing when the picture is clicked.
            screen->onChannelSelected(n, channel(100 + n), nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(screen->playerOf(n) && screen->playerOf(n)->isPlaying()
                                         && !screen->playerOf(n)->isBuffering(), 20000);
            QQuickItem *cell = harness->item(QStringLiteral("slot%1").arg(n));
            QQuickItem *picture = nullptr;
            MpvVideoItem *video = nullptr;
            QTRY_VERIFY((picture = harness->item(QStringLiteral("slotPlayer%1").arg(n)))
                        && (video = qobject_cast<MpvVideoItem *>(findItem(picture, QStringLiteral("slotVideo")))));
            QVERIFY(cell);
            // Its pictures come: the open has completed and it plays.
            QTRY_VERIFY_WITH_TIMEOUT(video->framesDrawn() > 10, 20000);
            // The pointer on the slot shows its controls.
            QTest::mouseMove(window, sceneRect(cell).center().toPoint());
            harness->settle();
            QQuickItem *badge = findItem(picture, QStringLiteral("statusBadge"), true);
            QQuickItem *change = findItem(cell, QStringLiteral("changeChannel"), true);
            QQuickItem *remove = findItem(cell, QStringLiteral("removeChannel"), true);
            QQuickItem *audio = findItem(cell, QStringLiteral("audioButton"), true);
            QVERIFY2(badge && change && remove && audio, qPrintable(where));
            if (n == 1)
                harness->grab(QStringLiteral("multiview_quad_") + tag);

            // Inside the slot, clear of the back button and of each other.
            const auto checkPlaces = [&] {
                const QList<QQuickItem *> parts{badge, change, remove, audio};
                for (int i = 0; i < parts.size(); ++i) {
                    const QRectF r = sceneRect(parts.at(i));
                    const QString what = where + QLatin1Char(' ') + parts.at(i)->objectName();
                    if (!sceneRect(cell).contains(r) || r.intersects(backArea))
                        return what;
                    for (int j = i + 1; j < parts.size(); ++j) {
                        if (r.intersects(sceneRect(parts.at(j))))
                            return what + QStringLiteral(" and ") + parts.at(j)->objectName();
                    }
                }
                return QString();
            };
            QString misplaced = checkPlaces();
            QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
            for (QQuickItem *part : {badge, change, remove})
                dropOf[n][part->objectName()] = sceneRect(part).top() - sceneRect(cell).top();

            // The sound switch.
            const bool sounding = screen->hasAudio(n);
            clickAtCentre(audio);
            QVERIFY2(screen->hasAudio(n) != sounding, qPrintable(where));
            // A click on the picture pauses this slot and turns its badge to the time shift; a click on
            // that badge goes back to the live edge.
            StreamPlayerSlot *player = screen->playerOf(n);
            clickAtCentre(cell);
            QVERIFY2(!player->isLive(), qPrintable(where));
            QTRY_VERIFY2(!player->isPlaying(), qPrintable(where));
            harness->settle();
            misplaced = checkPlaces(); // the time-shift badge is wider
            QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
            clickAtCentre(badge);
            QTRY_VERIFY2(player->isLive(), qPrintable(where));
            // Remove Channel empties the slot.
            clickAtCentre(remove);
            QTRY_VERIFY2(!screen->isFilled(n), qPrintable(where));
            // Filled again: Change Channel opens the channel selector over this screen; a click on the
            // backdrop beside it closes it.
            screen->onChannelSelected(n, channel(200 + n), nullptr);
            QTRY_VERIFY((change = findItem(cell, QStringLiteral("changeChannel"), true)));
            QTest::mouseMove(window, sceneRect(cell).center().toPoint());
            harness->settle();
            clickAtCentre(change);
            QTRY_COMPARE(harness->navigation()->overlayCount(), 1);
            QCOMPARE(harness->navigation()->currentPage(), screen);
            QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() - 3, window->height() / 2));
            QTRY_COMPARE(harness->navigation()->overlayCount(), 0);
            harness->settle();
            QVERIFY(guard);
        }

        // Only what the back button covers has moved: slot 1's other top controls stand as those of slot
        // 3, which nothing covers (the badge and Change Channel in English, Remove Channel in Arabic).
        const bool mirrored = language == QLatin1String("ar");
        for (const char *control : {"statusBadge", "changeChannel", "removeChannel"}) {
            const QString name = QString::fromLatin1(control);
            const double first = dropOf[1][name], free = dropOf[3][name];
            const QString figures = QStringLiteral("%1: %2 below slot 1's top, %3 below slot 3's").arg(name).arg(first).arg(free);
            if (screen->clearsBackButton(1, name, mirrored))
                QVERIFY2(first >= backArea.bottom() - sceneRect(harness->item(QStringLiteral("slot1"))).top(), qPrintable(figures));
            else
                QVERIFY2(qAbs(first - free) < 1, qPrintable(figures));
        }
        QCOMPARE(screen->clearsBackButton(1, QStringLiteral("removeChannel"), mirrored), mirrored);

        // Slot 1 again, its Change Channel under the pointer (its tooltip shown), then the back button.
        screen->onChannelSelected(1, channel(1), nullptr);
        QQuickItem *change = nullptr;
        QTRY_VERIFY((change = harness->item(QStringLiteral("changeChannel"))));
        QTest::mouseMove(window, sceneRect(harness->item(QStringLiteral("slot1"))).center().toPoint());
        harness->settle();
        QTest::mouseMove(window, sceneRect(change).center().toPoint());
        harness->settle();
        clickAtCentre(back);
        QTRY_VERIFY(!guard);
        QCOMPARE(harness->navigation()->currentPage()->pageKind(), QStringLiteral("Below"));
    }

    // Picks and removals over and over: the players go as they come, and so do their threads and files.
    void pickRemoveCycles()
    {
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        MultiScreenLayout *screen = openGrid();
        QVERIFY(screen);
        QQuickItem *view = harness->view();
        QVERIFY(view);
        const auto cycle = [&](int i) {
            const int n = 1 + i % 4;
            screen->onChannelSelected(n, channel(1000 + i), nullptr);
            QTest::qWait(30);
            if (i % 3 == 2)
                screen->onRemove(n);
        };
        const auto fillAll = [&](int base) {
            for (int n = 1; n <= 4; ++n)
                screen->onChannelSelected(n, channel(base + n), nullptr);
            // Each of the four draws before the figures are read.
            QVERIFY(QTest::qWaitFor([&] {
                for (int n = 1; n <= 4; ++n) {
                    QQuickItem *slotView = findItem(view, QStringLiteral("slotPlayer%1").arg(n));
                    auto *video = slotView ? qobject_cast<MpvVideoItem *>(findItem(slotView, QStringLiteral("slotVideo"))) : nullptr;
                    if (!video || video->framesDrawn() < 3)
                        return false;
                }
                return true;
            }, 20000));
            QTest::qWait(1500);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        for (int i = 0; i < 12; ++i)
            cycle(i);
        fillAll(900);
        const int threadsBefore = countEntries("/proc/self/task");
        const int filesBefore = countEntries("/proc/self/fd");
        // Freed memory handed back first: what stays is what is held.
        malloc_trim(0);
        const long rssWarm = rssKb();
        for (int i = 12; i < 112; ++i) {
            cycle(i);
            QVERIFY(screen->playerCount() <= 4);
        }
        fillAll(5000);
        malloc_trim(0);
        // The allocators of the GL driver and libmpv keep what they once had: the first hundred cycles
        // may raise the level, the next hundred must not.
        const long rssBefore = rssKb();
        for (int i = 112; i < 212; ++i)
            cycle(i);
        fillAll(7000);
        malloc_trim(0);
        // Only the four players of the filled slots are left, with their outputs.
        QCOMPARE(screen->findChildren<StreamPlayerSlot *>().size(), 4);
        QCOMPARE(screen->findChildren<PlayerCore *>().size(), 4);
        QCOMPARE(countVideoItems(view), 4);
        QCOMPARE(screen->playerCount(), 4);
        // The cores of removed players end on their own threads: wait for them to go.
        if (!QTest::qWaitFor([&] { return countEntries("/proc/self/task") <= threadsBefore + 4; }, 10000))
            qInfo("some threads of the removed players had not ended after 10 s");
        const int threadsAfter = countEntries("/proc/self/task");
        const int filesAfter = countEntries("/proc/self/fd");
        const long rssAfter = rssKb();
        qInfo("threads %d -> %d, fds %d -> %d, rss %ld -> %ld -> %ld KiB", threadsBefore, threadsAfter, filesBefore,
              filesAfter, rssWarm, rssBefore, rssAfter);
        // The same four players live as before the cycles (a few threads of libmpv's pools may come and go).
        QVERIFY2(threadsAfter <= threadsBefore + 4, qPrintable(QStringLiteral("%1 -> %2").arg(threadsBefore).arg(threadsAfter)));
        QVERIFY2(filesAfter <= filesBefore + 4, qPrintable(QStringLiteral("%1 -> %2").arg(filesBefore).arg(filesAfter)));
        // A player, render context or picture buffer kept per cycle would add far more than this; the level
        // still creeps up by some tens of MiB per hundred cycles under Mesa's software GL.
        QVERIFY2(rssAfter < rssBefore + 64 * 1024, qPrintable(QStringLiteral("%1 -> %2 KiB").arg(rssBefore).arg(rssAfter)));
        QPointer<MultiScreenLayout> guard(screen);
        screen->goBack();
        QTRY_VERIFY(!guard);
    }

    // A card that becomes active changes its size, its face's colour, its border's width and colour, its
    // title's, chip's and drawing's colours and its glow over 200 ms with an ease-out cubic curve: half-way
    // through, each stands between its two values, most of the way there already, and at the end it has
    // arrived.
    void chooserCardEases_data()
    {
        QTest::addColumn<QString>("part"); // an item of the card, or the card itself
        QTest::addColumn<QByteArray>("property");
        QTest::newRow("size") << QString() << QByteArray("width");
        QTest::newRow("face colour") << QStringLiteral("cardFace0") << QByteArray("color");
        QTest::newRow("border colour") << QStringLiteral("cardFace0") << QByteArray("border.color");
        QTest::newRow("border width") << QStringLiteral("cardFace0") << QByteArray("border.width");
        QTest::newRow("title colour") << QStringLiteral("cardTitle") << QByteArray("color");
        QTest::newRow("chip colour") << QStringLiteral("cardChip") << QByteArray("color");
        QTest::newRow("chip text colour") << QStringLiteral("cardChipText") << QByteArray("color");
        QTest::newRow("drawing colour") << QStringLiteral("cardIcon") << QByteArray("color");
        QTest::newRow("glow") << QStringLiteral("cardGlow") << QByteArray("opacity");
    }

    void chooserCardEases()
    {
        QFETCH(QString, part);
        QFETCH(QByteArray, property);
        harness->setLanguage(QStringLiteral("en"));
        QVERIFY(harness->resize(QSize(1280, 720)));
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Below"))));
        auto *chooser = new ScreenSelectionPage({});
        QVERIFY(harness->push(chooser));
        QTest::mouseMove(window, QPoint(5, window->height() - 5));
        harness->settle();
        QQuickItem *card = harness->item(QStringLiteral("layoutCard0"));
        QVERIFY(card);
        QObject *target = part.isEmpty() ? card : findItem(card, part);
        QVERIFY(target);
        const QVariant inactive = readProperty(target, property);
        QVERIFY(inactive.isValid());

        harness->holdAnimations();
        const auto instantAgain = qScopeGuard([this] { harness->setInstantAnimations(true); });
        // An arrow key focuses the first card: it becomes active.
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(chooser->focusedTarget(), 1);
        harness->stepAnimations(100);
        const QVariant halfWay = readProperty(target, property);
        if (property == "border.color")
            harness->grab(QStringLiteral("multiview_chooser_card_half_way"));
        harness->stepAnimations(300);
        const QVariant active = readProperty(target, property);
        QVERIFY2(active != inactive, qPrintable(active.toString()));

        const QList<double> way = fractionsOfTheWay(inactive, halfWay, active);
        QVERIFY(!way.isEmpty());
        QString figures = QStringLiteral("%1 -> %2 -> %3:").arg(inactive.toString(), halfWay.toString(), active.toString());
        for (double f : way)
            figures += QLatin1Char(' ') + QString::number(f, 'f', 3);
        // An ease-out cubic is 87.5 % of the way at half its time; a frame either side allows 0.8 to 0.92.
        for (double f : way)
            QVERIFY2(f > 0.75 && f < 0.95, qPrintable(figures));
    }

    // The icons of a slot's controls and of the channel selector are drawn in the colours their views give
    // them, not in a colour emoji's own: the sound switch's speaker and crossed-out speaker in white, the
    // selector's TV in accent blue beside its title, the magnifier of its search field in white at 50 %.
    // Grabbed in English and Arabic.
    void iconsInTheirColours_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }

    void iconsInTheirColours()
    {
        QFETCH(QString, language);
        harness->setLanguage(language);
        QVERIFY(harness->resize(QSize(1280, 720)));
        MultiScreenLayout *screen = openGrid();
        QVERIFY(screen);
        screen->onChannelSelected(1, channel(1), nullptr);
        QQuickItem *cell = harness->item(QStringLiteral("slot1"));
        QVERIFY(cell);
        QTRY_VERIFY(screen->isFilled(1) && findItem(cell, QStringLiteral("audioButton")));
        QTest::mouseMove(window, sceneRect(cell).center().toPoint());
        harness->settle();

        // The sound switch, in both of its states.
        QImage drawn[2];
        for (int turn = 0; turn < 2; ++turn) {
            const bool sounding = screen->hasAudio(1);
            QQuickItem *audio = nullptr;
            QTRY_VERIFY((audio = findItem(cell, QStringLiteral("audioButton"), true)));
            QQuickItem *icon = findItem(audio, QStringLiteral("audioIcon"), true);
            QVERIFY(icon);
            QTRY_COMPARE(icon->property("status").toInt(), 1 /* Image.Ready */);
            drawn[sounding ? 1 : 0] = grabItem(icon);
            const QString ink = inkOfOneColour(drawn[sounding ? 1 : 0], Qt::white);
            QVERIFY2(ink.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(sounding ? "speaker" : "crossed-out speaker", ink)));
            harness->grab(QStringLiteral("multiview_slot_controls_%1_%2").arg(sounding ? "sound" : "muted", language));
            clickAtCentre(audio);
            QCOMPARE(screen->hasAudio(1), !sounding);
            QTest::mouseMove(window, sceneRect(cell).center().toPoint() + QPoint(3, 3));
            harness->settle();
        }
        // The two drawings differ: waves of sound, or a cross.
        QVERIFY2(differentInk(drawn[0], drawn[1]) > drawn[0].width(), qPrintable(QString::number(differentInk(drawn[0], drawn[1]))));

        // The channel selector over the screen, its first category chosen.
        screen->onChange(1);
        QTRY_COMPARE(harness->navigation()->overlayCount(), 1);
        QQuickItem *titleIcon = nullptr, *searchIcon = nullptr;
        QTRY_VERIFY((titleIcon = harness->windowItem(QStringLiteral("selectorTitleIcon"), true))
                    && (searchIcon = harness->windowItem(QStringLiteral("selectorSearchIcon"), true)));
        harness->settle();
        for (QQuickItem *icon : {titleIcon, searchIcon})
            QTRY_COMPARE(icon->property("status").toInt(), 1 /* Image.Ready */);
        QString ink = inkOfOneColour(grabItem(titleIcon), QColor(0x21, 0x96, 0xF3));
        QVERIFY2(ink.isEmpty(), qPrintable(QStringLiteral("TV: ") + ink));
        ink = inkOfOneColour(grabItem(searchIcon), QColor(255, 255, 255, 128));
        QVERIFY2(ink.isEmpty(), qPrintable(QStringLiteral("magnifier: ") + ink));
        // The TV stands at the panel's start edge, the magnifier at the field's.
        QQuickItem *field = harness->windowItem(QStringLiteral("searchField"), true);
        QQuickItem *panel = harness->windowItem(QStringLiteral("selectorPanel"), true);
        QVERIFY(field && panel);
        const bool mirrored = language == QLatin1String("ar");
        QCOMPARE(sceneRect(titleIcon).center().x() > sceneRect(panel).center().x(), mirrored);
        const QRectF fieldArea = sceneRect(field), magnifier = sceneRect(searchIcon);
        QVERIFY(fieldArea.contains(magnifier));
        QCOMPARE(magnifier.center().x() > fieldArea.center().x(), mirrored);
        harness->grab(QStringLiteral("multiview_selector_%1").arg(language));

        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() - 3, window->height() / 2));
        QTRY_COMPARE(harness->navigation()->overlayCount(), 0);
        QPointer<MultiScreenLayout> guard(screen);
        screen->goBack();
        QTRY_VERIFY(!guard);
    }

    // The chooser and the empty vertical screen, grabbed in English and Arabic.
    void chooserAndEmptySlots_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << QStringLiteral("en");
        QTest::newRow("ar") << QStringLiteral("ar");
    }

    void chooserAndEmptySlots()
    {
        QFETCH(QString, language);
        harness->setLanguage(language);
        QVERIFY(harness->resize(QSize(1280, 720)));
        QVERIFY(harness->show(new PlaceholderPage(QStringLiteral("Below"))));
        auto *chooser = new ScreenSelectionPage({});
        QVERIFY(harness->push(chooser));
        QQuickItem *view = harness->view();
        QVERIFY(view);
        QQuickItem *first = findItem(view, QStringLiteral("layoutCard0"));
        QVERIFY(first);
        QQuickItem *second = findItem(view, QStringLiteral("layoutCard1"));
        QVERIFY(second);
        // The pointer away from the cards: both inactive, of one size.
        QTest::mouseMove(window, QPoint(5, window->height() - 5));
        QTRY_COMPARE(first->opacity(), 1.0);
        QTRY_COMPARE(first->width(), second->width());
        const qreal inactiveWidth = first->width();
        // An arrow key focuses the first card, which grows.
        QTest::keyClick(window, Qt::Key_Right);
        QCOMPARE(chooser->focusedTarget(), 1);
        QTRY_VERIFY(first->width() > inactiveWidth * 1.05);
        grabAndKeep(window, QStringLiteral("multiview_chooser_%1").arg(language));
        // The arrow toward the other drawn card moves to it, and back (the row is mirrored in Arabic).
        const bool secondOnTheLeft = sceneRect(second).center().x() < sceneRect(first).center().x();
        QCOMPARE(secondOnTheLeft, language == QLatin1String("ar"));
        const Qt::Key towardSecond = secondOnTheLeft ? Qt::Key_Left : Qt::Key_Right;
        const Qt::Key towardFirst = secondOnTheLeft ? Qt::Key_Right : Qt::Key_Left;
        QTest::keyClick(window, towardSecond);
        QCOMPARE(chooser->focusedTarget(), 2);
        QTRY_VERIFY(second->width() > inactiveWidth * 1.05);
        QTest::keyClick(window, towardFirst);
        QCOMPARE(chooser->focusedTarget(), 1);
        // A held key goes on moving the focus as the focus traversal does: Tab's press to the second
        // card, its repeat on to the back button; the next Tab comes round to the first card.
        holdKey(window, Qt::Key_Tab, 1);
        QCOMPARE(chooser->focusedTarget(), 0);
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(chooser->focusedTarget(), 1);
        // The keypad's Enter does not choose; the main one does.
        QTest::keyClick(window, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(harness->navigation()->currentPage(), chooser);
        QTest::keyClick(window, Qt::Key_Return);
        auto *screen = qobject_cast<MultiScreenLayout *>(harness->navigation()->currentPage());
        QVERIFY(screen);
        QCOMPARE(screen->type(), QStringLiteral("vertical"));
        QQuickItem *screenView = nullptr;
        QTRY_VERIFY((screenView = pageView(window->contentItem(), screen)));
        QTRY_VERIFY(findItem(screenView, QStringLiteral("addChannel2"), true));
        grabAndKeep(window, QStringLiteral("multiview_empty_%1").arg(language));
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TstMultiScreenView t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_multiscreen_view.moc"
