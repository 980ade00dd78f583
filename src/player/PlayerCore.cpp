/*
 * Runs one libmpv core behind the PlaybackEngine interface: operations go out mostly as
 * asynchronous libmpv commands, and events come back through a queued drain on the object's own
 * thread, which finds the handler in a table. At the centre is the pending open: while it exists,
 * pause, seek, volume and track changes wait in a queue, and reply, start, load and end events are
 * matched to it by token and playlist entry id. With the render API a file is also held in a
 * preload hook until the render context is ready or the wait runs out. A null core marks a player
 * that could not be made or has been disposed of.
 */
#include "player/PlayerCore.h"

#include "player/MpvLibrary.h"
#include "player/MpvNames.h"
#include "player/PlaybackAddress.h"
#include "player/PlayerLog.h"

#include <QMetaObject>

#include <array>
#include <cstring>

namespace qorvex {

namespace {

// reply_userdata of command replies: the open token in the low bits, a tag above them.
constexpr quint64 kOpenTag = quint64(1) << 62;

// Copies the text, as the node belongs to libmpv and does not outlive the event. An unavailable
// value has another format and gives a null string.
QString nodeString(const mpv_node &node)
{
    return node.format == MPV_FORMAT_STRING && node.u.string ? QString::fromUtf8(node.u.string) : QString();
}

// The fallback lets each caller decide what an unavailable value means: onPause keeps its present
// state, onCoreIdle takes it as idle.
bool nodeFlag(const mpv_node &node, bool fallback)
{
    return node.format == MPV_FORMAT_FLAG ? node.u.flag != 0 : fallback;
}

// Properties are observed as nodes and so arrive in their native type; integers are accepted
// beside doubles. The empty optional keeps "no value" apart from a real 0.
std::optional<double> nodeDouble(const mpv_node &node)
{
    if (node.format == MPV_FORMAT_DOUBLE)
        return node.u.double_;
    if (node.format == MPV_FORMAT_INT64)
        return double(node.u.int64);
    return std::nullopt;
}

// The pointer returned points into the map and is good only as long as the map is. A node that is
// no map gives null, just as a missing key does.
const mpv_node *mapValue(const mpv_node &map, const char *key)
{
    if (map.format != MPV_FORMAT_NODE_MAP || !map.u.list)
        return nullptr;
    for (int i = 0; i < map.u.list->num; ++i) {
        if (std::strcmp(map.u.list->keys[i], key) == 0)
            return &map.u.list->values[i];
    }
    return nullptr;
}

// Integers become decimal text, so a track id of 2 is kept as "2", the form in which setAudioTrack
// and setSubtitleTrack send it back to libmpv.
QString mapString(const mpv_node &map, const char *key)
{
    const mpv_node *value = mapValue(map, key);
    if (!value)
        return {};
    if (value->format == MPV_FORMAT_INT64)
        return QString::number(value->u.int64);
    return nodeString(*value);
}

} // namespace

// The two dispatch tables: libmpv events by id, observed properties by their reply_userdata (index + 1).
struct PlayerCoreTables
{
    using EventHandler = void (PlayerCore::*)(const mpv_event &);
    using PropertyHandler = void (PlayerCore::*)(const mpv_node &);

    struct EventEntry
    {
        mpv_event_id id;
        EventHandler handler;
    };
    struct PropertyEntry
    {
        const char *name;
        PropertyHandler handler;
    };

    // An event whose id is not listed here gets no handler, and dispatch drops it.
    static constexpr std::array events{
        EventEntry{MPV_EVENT_COMMAND_REPLY, &PlayerCore::onCommandReply},
        EventEntry{MPV_EVENT_START_FILE, &PlayerCore::onStartFile},
        EventEntry{MPV_EVENT_FILE_LOADED, &PlayerCore::onFileLoaded},
        EventEntry{MPV_EVENT_END_FILE, &PlayerCore::onEndFile},
        EventEntry{MPV_EVENT_LOG_MESSAGE, &PlayerCore::onLogMessage},
        EventEntry{MPV_EVENT_PROPERTY_CHANGE, &PlayerCore::onPropertyChange},
        EventEntry{MPV_EVENT_SHUTDOWN, &PlayerCore::onShutdown},
        EventEntry{MPV_EVENT_HOOK, &PlayerCore::onHook},
    };

    // A row's index plus 1 is the number its property is observed under: the first row goes out as
    // 1, and onPropertyChange subtracts 1 to find it again. Both sides read this table, so rows
    // may be moved as long as name and handler stay together.
    static constexpr std::array properties{
        PropertyEntry{mpvname::kPause, &PlayerCore::onPause},
        PropertyEntry{mpvname::kPausedForCache, &PlayerCore::onPausedForCache},
        PropertyEntry{mpvname::kCoreIdle, &PlayerCore::onCoreIdle},
        PropertyEntry{mpvname::kTimePos, &PlayerCore::onTimePos},
        PropertyEntry{mpvname::kDuration, &PlayerCore::onDuration},
        PropertyEntry{mpvname::kVolume, &PlayerCore::onVolume},
        PropertyEntry{mpvname::kTrackList, &PlayerCore::onTrackList},
        PropertyEntry{mpvname::kSubText, &PlayerCore::onSubText},
        PropertyEntry{mpvname::kPictureWidth, &PlayerCore::onPictureWidth},
        PropertyEntry{mpvname::kPictureHeight, &PlayerCore::onPictureHeight},
    };

    static EventHandler handlerFor(mpv_event_id id)
    {
        for (const EventEntry &entry : events) {
            if (entry.id == id)
                return entry.handler;
        }
        return nullptr;
    }
};

// The timers are set up before the core is checked, so the object is whole even without one: open
// then completes as failed and the other operations do nothing.
PlayerCore::PlayerCore(const PlayerConfig &config, QObject *parent)
    : PlaybackEngine(parent)
    , cfg(config)
    , core(createMpvHandle(config))
{
    positionTimer.setSingleShot(true);
    connect(&positionTimer, &QTimer::timeout, this, &PlayerCore::reportPosition);
    renderWait.setSingleShot(true);
    renderWait.setTimerType(Qt::PreciseTimer); // a bound, not a hint: never before its time
    connect(&renderWait, &QTimer::timeout, this, &PlayerCore::onRenderContextBound);
    if (!core)
        return;
    MpvLibrary &mpv = MpvLibrary::api();
    for (std::size_t i = 0; i < PlayerCoreTables::properties.size(); ++i)
        mpv.observe_property(core.get(), i + 1, PlayerCoreTables::properties[i].name, MPV_FORMAT_NODE);
    // At this level both warnings and errors arrive; onLogMessage tells them apart.
    mpv.request_log_messages(core.get(), "warn");
    // Without the render API no hook is added, so files are not held before their tracks are
    // selected.
    if (cfg.video == VideoTarget::RenderApi)
        mpv.hook_add(core.get(), 0, mpvname::kHookPreloaded, 0);
    mpv.set_wakeup_callback(core.get(), &PlayerCore::onWakeup, this);
}

// Also resolves an open still under way, so no coroutine is left waiting. After an earlier dispose
// this does nothing.
PlayerCore::~PlayerCore()
{
    dispose();
}

void PlayerCore::onWakeup(void *context)
{
    // A libmpv thread: only queue the drain on the player's own thread.
    QMetaObject::invokeMethod(static_cast<PlayerCore *>(context), &PlayerCore::drainEvents, Qt::QueuedConnection);
}

// One wakeup may stand for several events, so the queue is emptied each time; the timeout of 0
// keeps wait_event from blocking the thread. The core is tested on each round because a handler,
// such as onShutdown, may have disposed of it.
void PlayerCore::drainEvents()
{
    while (core) {
        // The event and its data are valid only until the next wait_event, so handlers must copy
        // what they keep.
        const mpv_event *event = MpvLibrary::api().wait_event(core.get(), 0);
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        dispatch(*event);
    }
}

void PlayerCore::dispatch(const mpv_event &event)
{
    if (const auto handler = PlayerCoreTables::handlerFor(event.event_id))
        (this->*handler)(event);
}

OpenCompletion PlayerCore::open(const QString &address, const QVariantMap &fileOptions)
{
    OpenCompletion completion;
    // A new open takes the place of one still under way.
    finishPending({OpenOutcome::Status::Replaced, {}});
    if (!core) {
        OpenCompletion::resolve(completion.state(), {OpenOutcome::Status::Failed, QStringLiteral("the player is not available")});
        return completion;
    }
    if (!PlaybackAddress::isOpenable(address)) {
        // The earlier open is gone and no new one follows, so pause, volume and track changes held
        // for it run now. Its seeks are dropped, as they were meant for a file that was replaced.
        flushDeferred(false);
        OpenCompletion::resolve(completion.state(), {OpenOutcome::Status::Failed, PlaybackAddress::refusalText(address)});
        return completion;
    }
    PendingOpen next;
    // The token tells this open's command reply from a late reply to an earlier one.
    next.token = nextToken++;
    next.address = address.trimmed().toUtf8();
    next.fileOptions = fileOptions;
    next.slot = completion.state();
    // Must be in place before issue: the command may be refused at once, and finishPending does
    // nothing without a pending open. It also owns the address bytes the command points to.
    pending = std::move(next);
    updateBuffering();
    if (waitsForRenderContext())
        renderWait.start(cfg.renderContextBound);
    // A file of an earlier open that is still held in the hook would keep libmpv from getting to
    // the new one, so it is ended first.
    endHeldFile();
    issue(*pending);
    return completion;
}

// Builds the loadfile command as a tree of nodes that point into local lists and into the pending
// open. This is enough because libmpv copies the arguments before the call returns.
void PlayerCore::issue(PendingOpen &open)
{
    MpvLibrary &mpv = MpvLibrary::api();
    const QVariantMap &fileOptions = open.fileOptions;
    QList<QByteArray> optionKeys, optionValues;
    for (auto it = fileOptions.cbegin(); it != fileOptions.cend(); ++it) {
        optionKeys.append(it.key().toUtf8());
        optionValues.append(it.value().toString().toUtf8());
    }
    // Names and values are parallel: entry i of both must describe the same option. One option
    // "user-agent" with the value "x" gives a list of length 1, with the name "user-agent" and a
    // string node "x".
    std::vector<mpv_node> optionNodes(optionKeys.size());
    std::vector<char *> optionNames(optionKeys.size());
    for (qsizetype i = 0; i < optionKeys.size(); ++i) {
        optionNodes[i].format = MPV_FORMAT_STRING;
        optionNodes[i].u.string = optionValues[i].data();
        optionNames[i] = optionKeys[i].data();
    }
    mpv_node_list optionList{int(optionNodes.size()), optionNodes.data(), optionNames.data()};

    // Named arguments: name, url, flags and the per-file options map (libmpv 0.35 has no index argument).
    char *keys[] = {const_cast<char *>(mpvname::kName), const_cast<char *>(mpvname::kUrl),
                    const_cast<char *>(mpvname::kFlags), const_cast<char *>(mpvname::kOptions)};
    mpv_node values[4];
    values[0].format = MPV_FORMAT_STRING;
    values[0].u.string = const_cast<char *>(mpvname::kLoadFile);
    values[1].format = MPV_FORMAT_STRING;
    values[1].u.string = open.address.data();
    values[2].format = MPV_FORMAT_STRING;
    values[2].u.string = const_cast<char *>(mpvname::kReplace);
    values[3].format = MPV_FORMAT_NODE_MAP;
    values[3].u.list = &optionList;
    mpv_node_list argList{4, values, keys};
    mpv_node args;
    args.format = MPV_FORMAT_NODE_MAP;
    args.u.list = &argList;
    // Token 5 goes out as 2^62 + 5, which cannot be mistaken for the 0 that command and
    // setPropertyAsync use. A negative result means that no reply will come, so the open has to
    // end here. finishPending destroys what `open` refers to: nothing may use it afterwards.
    if (const int rc = mpv.command_node_async(core.get(), kOpenTag | open.token, &args); rc < 0)
        finishPending({OpenOutcome::Status::Failed, QString::fromUtf8(mpv.error_string(rc))});
}

// Later calls do nothing. The bound is stopped before the held file goes on, and if no file is
// held yet only the readiness is noted.
void PlayerCore::renderContextReady()
{
    if (renderReady)
        return;
    renderReady = true;
    renderWait.stop();
    continueHeldFile();
}

// Just one hook is ever added, so the event needs no check of its name; the id is what releases
// it.
void PlayerCore::onHook(const mpv_event &event)
{
    const auto *hook = static_cast<const mpv_event_hook *>(event.data);
    if (!hook)
        return;
    // Tracks are selected and the video output made only once the render context exists. (A hook still
    // noted here belonged to a file that has ended: it is not released again.)
    heldHook = hook->id;
    if (!waitsForRenderContext())
        continueHeldFile();
}

// An id of 0 means that no hook is held. Clearing it here ensures that one hook is not released
// twice.
void PlayerCore::continueHeldFile()
{
    if (heldHook != 0 && core)
        MpvLibrary::api().hook_continue(core.get(), heldHook);
    heldHook = 0;
}

// True means that the stop has already been sent; the callers that need playback ended send their
// own only on false.
bool PlayerCore::endHeldFile()
{
    if (heldHook == 0 || !core)
        return false;
    // libmpv goes on from the hook only once it is released, and may then still select the file's tracks
    // and make its outputs before it heeds a stop. So the file is told to choose no track and the stop is
    // taken (both synchronously, libmpv waits in its event loop) before the hook is released.
    MpvLibrary &mpv = MpvLibrary::api();
    // The file may still report that it is loaded once the hook is released; onFileLoaded ignores
    // it by this id.
    abandonedEntry = currentEntry;
    mpv.set_property_string(core.get(), mpvname::kFileNoTrackSelection, "no");
    const char *stop[] = {mpvname::kStop, nullptr};
    mpv.command(core.get(), stop);
    continueHeldFile();
    return true;
}

// Does nothing when the open has ended or the context has arrived in the meantime.
void PlayerCore::onRenderContextBound()
{
    if (!pending || renderReady || !core)
        return;
    // Nothing may play behind the failure.
    if (!endHeldFile())
        command({mpvname::kStop});
    finishPending({OpenOutcome::Status::Failed, QStringLiteral("the video output got no render context")});
}

// Every pending open ends here, whatever the outcome. It is cleared before anything else runs, so
// that updateBuffering and whoever listens to its signal see no open under way; the slot is kept
// aside because the reset destroys its owner.
void PlayerCore::finishPending(OpenOutcome outcome)
{
    if (!pending)
        return;
    const auto slot = pending->slot;
    pending.reset();
    renderWait.stop();
    const bool ok = outcome.loaded();
    // After a success the held operations all run; after a failure the seeks are dropped, as there
    // is no file to seek in. A replaced open leaves the queue alone, so what was asked during it
    // carries over to the open that follows.
    if (outcome.status != OpenOutcome::Status::Replaced)
        flushDeferred(ok);
    updateBuffering();
    OpenCompletion::resolve(slot, std::move(outcome));
}

// Accepts only the reply to the present open: for 2^62 + 7 the tag bit is set and the rest, 7,
// must equal the pending token. Replies to other commands carry 0 and stop here.
void PlayerCore::onCommandReply(const mpv_event &event)
{
    if ((event.reply_userdata & kOpenTag) == 0 || !pending || pending->token != (event.reply_userdata & ~kOpenTag))
        return;
    if (event.error < 0) {
        finishPending({OpenOutcome::Status::Failed, QString::fromUtf8(MpvLibrary::api().error_string(event.error))});
        return;
    }
    // From here on file events may be matched to this open; before the reply they can only belong
    // to an earlier file.
    pending->replied = true;
    const auto *reply = static_cast<const mpv_event_command *>(event.data);
    if (reply) {
        if (const mpv_node *id = mapValue(reply->result, mpvname::kPlaylistEntryId); id && id->format == MPV_FORMAT_INT64)
            pending->entryId = id->u.int64;
    }
}

// Makes the entry current and not yet loaded, so that a later load or end event can be told from
// one of another entry.
void PlayerCore::onStartFile(const mpv_event &event)
{
    const auto *start = static_cast<const mpv_event_start_file *>(event.data);
    currentEntry = start ? start->playlist_entry_id : -1;
    loaded = false;
    // A reply without an entry id (or a playlist expanded into entries): the next entry started is ours.
    if (pending && pending->replied && pending->entryId < 0)
        pending->entryId = currentEntry;
}

void PlayerCore::onFileLoaded(const mpv_event &)
{
    if (currentEntry == abandonedEntry)
        return;
    loaded = true;
    updateBuffering();
    // The entry id is compared too, so that an earlier file finishing its load does not complete
    // the new open.
    if (pending && pending->replied && pending->entryId == currentEntry)
        finishPending({OpenOutcome::Status::Loaded, {}});
    // Sent after the open is finished, so the operations held back have already gone to libmpv
    // when listeners hear of the file.
    Q_EMIT fileLoaded();
}

// Settles two separate things: the state of the current file, and the outcome of a pending open. A
// successful load has already cleared the pending open, so one that reaches the switch ended
// before it was completed.
void PlayerCore::onEndFile(const mpv_event &event)
{
    const auto *end = static_cast<const mpv_event_end_file *>(event.data);
    if (!end)
        return;
    if (end->playlist_entry_id == currentEntry)
        heldHook = 0; // a file that ended in the hook: its hook is gone with it
    // A file that never finished loading ends without fileEnded.
    if (end->playlist_entry_id == currentEntry && loaded) {
        loaded = false;
        updateBuffering();
        Q_EMIT fileEnded();
    }
    if (!pending || !pending->replied || pending->entryId != end->playlist_entry_id)
        return;
    switch (end->reason) {
    case MPV_END_FILE_REASON_ERROR:
        finishPending({OpenOutcome::Status::Failed, QString::fromUtf8(MpvLibrary::api().error_string(end->error))});
        break;
    case MPV_END_FILE_REASON_REDIRECT:
        // With the id negative, onStartFile adopts the next entry: if entry 3 redirects and entry
        // 4 starts, the open now waits for 4.
        pending->entryId = -1; // a playlist: the entry that plays comes next
        break;
    case MPV_END_FILE_REASON_EOF:
        finishPending({OpenOutcome::Status::Failed, QStringLiteral("the address ended before anything could be played")});
        break;
    default:
        finishPending({OpenOutcome::Status::Replaced, {}});
        break;
    }
}

// Sends errors of the listed modules, and ffmpeg's errors that begin with "tcp:", to
// errorReported; the remaining lines go to the player's log.
void PlayerCore::onLogMessage(const mpv_event &event)
{
    const auto *msg = static_cast<const mpv_event_log_message *>(event.data);
    if (!msg || !msg->text)
        return;
    const QString text = QString::fromUtf8(msg->text).trimmed();
    const QByteArray module(msg->prefix ? msg->prefix : "");
    static const QList<QByteArray> modules{"file", "stream", "cplayer", "vd", "ad"};
    const bool isError = std::strcmp(msg->level ? msg->level : "", mpvname::kLevelError) == 0;
    // A machine without a sound device plays the picture silently: that is no playback failure, and
    // the line is only written to the console below.
    const bool noAudioDevice = module == "cplayer" && text.startsWith(QLatin1String(mpvname::kNoAudioDevice));
    if (isError && !noAudioDevice
        && (modules.contains(module) || (module == "ffmpeg" && text.startsWith(QLatin1String("tcp:"))))) {
        // The error stream's listeners write these lines themselves.
        Q_EMIT errorReported(text);
        return;
    }
    playerLogLine(QStringLiteral("libmpv [%1] %2: %3").arg(QString::fromLatin1(module), QString::fromLatin1(msg->level), text));
}

// Undoes the table's index + 1 and hands the value to that property's handler. Numbers outside the
// table are dropped before they can index it.
void PlayerCore::onPropertyChange(const mpv_event &event)
{
    const auto *prop = static_cast<const mpv_event_property *>(event.data);
    if (!prop || event.reply_userdata == 0 || event.reply_userdata > PlayerCoreTables::properties.size())
        return;
    // An unavailable property comes without a node. Handlers then get this empty one, so each
    // applies its own fallback and none has to test for null.
    mpv_node none;
    none.format = MPV_FORMAT_NONE;
    const mpv_node &value = prop->format == MPV_FORMAT_NODE && prop->data ? *static_cast<const mpv_node *>(prop->data) : none;
    (this->*PlayerCoreTables::properties[event.reply_userdata - 1].handler)(value);
}

// libmpv is ending by itself; disposing drops the core, which also ends the loop in drainEvents.
void PlayerCore::onShutdown(const mpv_event &)
{
    dispose();
}

// A repeated value is not signalled. The signal follows the pause flag alone and says nothing of
// whether a file is loaded.
void PlayerCore::onPause(const mpv_node &value)
{
    const bool now = nodeFlag(value, paused);
    if (now == paused)
        return;
    paused = now;
    Q_EMIT playingChanged(!paused);
    updateBuffering();
}

void PlayerCore::onPausedForCache(const mpv_node &value)
{
    pausedForCache = nodeFlag(value, false);
    updateBuffering();
}

void PlayerCore::onCoreIdle(const mpv_node &value)
{
    coreIdle = nodeFlag(value, true);
    updateBuffering();
}

// The position is stored each time but reported at most once per interval: at once when the
// interval has passed, otherwise by one timer set for what is left of it, so the last value is not
// lost. Without a value the old position stays.
void PlayerCore::onTimePos(const mpv_node &value)
{
    const auto seconds = nodeDouble(value);
    if (!seconds)
        return;
    // Rounds to the nearest millisecond: 1.2346 s becomes 1234.6 + 0.5, cut to 1235.
    position = qint64(*seconds * 1000.0 + 0.5);
    if (!sincePositionReport.isValid() || sincePositionReport.elapsed() >= kPositionIntervalMs) {
        reportPosition();
    } else if (!positionTimer.isActive()) {
        positionTimer.start(int(kPositionIntervalMs - sincePositionReport.elapsed()));
    }
}

// Reports the newest position, not the one that started the timer, and begins a new interval.
void PlayerCore::reportPosition()
{
    positionTimer.stop();
    sincePositionReport.start();
    Q_EMIT positionChanged(position);
}

// Unlike the position, a missing duration counts as 0 and is signalled, so the previous file's
// length does not linger.
void PlayerCore::onDuration(const mpv_node &value)
{
    const auto seconds = nodeDouble(value);
    const qint64 now = seconds ? qint64(*seconds * 1000.0 + 0.5) : 0;
    if (now == duration)
        return;
    duration = now;
    Q_EMIT durationChanged(duration);
}

void PlayerCore::onVolume(const mpv_node &value)
{
    const auto now = nodeDouble(value);
    if (!now || *now == currentVolume)
        return;
    currentVolume = *now;
    Q_EMIT volumeChanged(currentVolume);
}

// Both lists are rebuilt from scratch on each report, and a missing value empties them. Entries of
// other types, such as video, are left out.
void PlayerCore::onTrackList(const mpv_node &value)
{
    audio.clear();
    subtitles.clear();
    if (value.format == MPV_FORMAT_NODE_ARRAY && value.u.list) {
        for (int i = 0; i < value.u.list->num; ++i) {
            const mpv_node &entry = value.u.list->values[i];
            const QString type = mapString(entry, mpvname::kTrackType);
            MediaTrack track{mapString(entry, mpvname::kTrackId), mapString(entry, mpvname::kTrackTitle),
                             mapString(entry, mpvname::kTrackLang)};
            if (type == QLatin1String(mpvname::kTypeAudio))
                audio.append(track);
            else if (type == QLatin1String(mpvname::kTypeSub))
                subtitles.append(track);
        }
    }
    Q_EMIT tracksChanged();
}

void PlayerCore::onSubText(const mpv_node &value)
{
    const QString now = nodeString(value);
    if (now == subText)
        return;
    subText = now;
    Q_EMIT subtitleTextChanged(subText);
}

// Width and height arrive as separate events, so between the two the size may mix old and new. A
// missing value gives 0.
void PlayerCore::onPictureWidth(const mpv_node &value)
{
    picture.setWidth(int(nodeDouble(value).value_or(0)));
}

void PlayerCore::onPictureHeight(const mpv_node &value)
{
    picture.setHeight(int(nodeDouble(value).value_or(0)));
}

// Must be called after each change of a value it reads. An open under way counts as buffering;
// after that only a loaded file can buffer, when it waits for the cache or the core idles unasked.
// So an idle core gives true while playing, but false when the user has paused.
void PlayerCore::updateBuffering()
{
    const bool now = pending.has_value() || (loaded && (pausedForCache || (coreIdle && !paused)));
    if (now == buffering)
        return;
    buffering = now;
    Q_EMIT bufferingChanged(buffering);
}

QList<MediaTrack> PlayerCore::audioTracks() const
{
    return QList<MediaTrack>{MediaTrack::automatic(), MediaTrack::none()} + audio;
}

QList<MediaTrack> PlayerCore::subtitleTracks() const
{
    return QList<MediaTrack>{MediaTrack::automatic(), MediaTrack::none()} + subtitles;
}

// Holds the operation back while an open is pending. It may run much later, so the function must
// own its data rather than refer to the caller's.
void PlayerCore::runOrDefer(bool isSeek, std::function<void()> run)
{
    if (!core)
        return;
    if (pending) {
        deferred.append({isSeek, std::move(run)});
        return;
    }
    run();
}

void PlayerCore::flushDeferred(bool withSeeks)
{
    // The queue is taken out first, so running the operations cannot disturb the list being
    // walked.
    const QList<Deferred> queued = std::exchange(deferred, {});
    for (const Deferred &op : queued) {
        if (core && (withSeeks || !op.isSeek))
            op.run();
    }
}

// libmpv finds the end of the arguments by the closing null and copies the strings before
// returning, so they need not outlive the call. The core must exist.
void PlayerCore::command(std::initializer_list<const char *> args)
{
    std::vector<const char *> argv(args);
    argv.push_back(nullptr);
    MpvLibrary::api().command_async(core.get(), 0, argv.data());
}

void PlayerCore::setPropertyAsync(const char *name, const QByteArray &value)
{
    QByteArray copy = value;
    char *text = copy.data();
    // For the string format libmpv expects a pointer to the char pointer, hence the address of
    // `text`.
    MpvLibrary::api().set_property_async(core.get(), 0, name, MPV_FORMAT_STRING, &text);
}

// Synchronous and not held back by a pending open, unlike the operations below. False without a
// core or when libmpv refuses the value.
bool PlayerCore::setProperty(const char *name, const QString &value)
{
    if (!core)
        return false;
    return MpvLibrary::api().set_property_string(core.get(), name, value.toUtf8().constData()) >= 0;
}

// Toggles the state libmpv has when the command runs, so two toggles held during an open cancel
// out.
void PlayerCore::playOrPause()
{
    runOrDefer(false, [this] { command({mpvname::kCycle, mpvname::kPause}); });
}

void PlayerCore::setPaused(bool on)
{
    runOrDefer(false, [this, on] { setPropertyAsync(mpvname::kPause, on ? "yes" : "no"); });
}

void PlayerCore::seek(qint64 positionMs)
{
    // Seconds with three decimals: 83456 ms becomes "83.456", and a negative position "0.000".
    const QByteArray target = QByteArray::number(double(qMax<qint64>(0, positionMs)) / 1000.0, 'f', 3);
    runOrDefer(true, [this, target] { command({mpvname::kSeek, target.constData(), mpvname::kAbsoluteExact}); });
}

void PlayerCore::setVolume(double v)
{
    // Values outside the range are clamped: 130 is sent as "100.000".
    const QByteArray value = QByteArray::number(qBound(0.0, v, 100.0), 'f', 3);
    runOrDefer(false, [this, value] { setPropertyAsync(mpvname::kVolume, value); });
}

void PlayerCore::setAudioTrack(const MediaTrack &track)
{
    const QByteArray id = track.id.toUtf8();
    runOrDefer(false, [this, id] { setPropertyAsync(mpvname::kAid, id); });
}

void PlayerCore::setSubtitleTrack(const MediaTrack &track)
{
    const QByteArray id = track.id.toUtf8();
    runOrDefer(false, [this, id] { setPropertyAsync(mpvname::kSid, id); });
}

// The stop is synchronous and comes before the core is let go, and held operations are discarded
// rather than run. A second call returns at once.
void PlayerCore::dispose()
{
    if (!core)
        return;
    MpvLibrary &mpv = MpvLibrary::api();
    // After this returns no wakeup runs; the renderer may still hold the core until its context is freed,
    // so playback stops now.
    mpv.set_wakeup_callback(core.get(), nullptr, nullptr);
    if (!endHeldFile()) {
        const char *stop[] = {mpvname::kStop, nullptr};
        mpv.command(core.get(), stop);
    }
    deferred.clear();
    positionTimer.stop();
    renderWait.stop();
    // Dropped before the open is resolved and signals go out, so a listener that calls back in
    // finds no core and its call does nothing.
    core.reset();
    finishPending({OpenOutcome::Status::Replaced, {}});
    Q_EMIT disposed();
}

} // namespace qorvex
