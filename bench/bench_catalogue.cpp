// The Live TV catalogue under load.
//
//   qorvex_bench_catalogue [benchmark flags]
//
// KeystrokeSearch: one search of the Live TV screen (what each keystroke in its search field runs) over
// a playlist file of 200,000 live channels in 500 groups, after the screen's one parse with every
// category in its cache. One frame is 16 ms.
//
// BigLiveStreamsReply: a get_live_streams reply of 50,000 channels (about 20 MB) from a loopback panel,
// read into records. max_stall_ms is the longest time the UI thread's event loop did not turn while the
// request ran (a 1 ms timer measures the gaps); it must stay under one frame. On a busy machine a gap
// can also be time the thread waited for a processor: max_busy_ms is the most processor time the UI
// thread itself spent between two turns, the part of a stall that is the program's own work.
// median_stall_ms is the median over the iterations of each run's longest gap. The run with argument 0
// turns the same loop for 600 ms with no request: the machine's own noise. The client has sent one
// small request before the measurement, so its one-time set-up is not counted.

#include "platform/ConsoleLog.h"
#include "services/XtreamClient.h"
#include "services/catalogue/LiveTvCatalogue.h"
#include "support/FixtureServer.h"
#include "support/XtreamPanel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

using namespace qorvex;

namespace {

bool runUntil(const std::function<bool()> &done, int boundMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

template <typename T>
void finish(QCoro::Task<T> task, int boundMs = 600000)
{
    auto done = std::make_shared<bool>(false);
    auto runner = [](QCoro::Task<T> t, std::shared_ptr<bool> d) -> QCoro::Task<> {
        co_await std::move(t);
        *d = true;
    };
    auto running = runner(std::move(task), done);
    runUntil([done] { return *done; }, boundMs);
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

QString writeLivePlaylist(const QString &path, int channels, int groups)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    static const char *const brands[] = {"beIN Sports", "Al Jazeera", "Sky News", "MBC", "Rotana Cinema", "TF1",
                                         "Antena 3", "ZDF", "Canal Sur", "Nat Geo"};
    QByteArray out = "#EXTM3U\n";
    for (int i = 0; i < channels; ++i) {
        const int g = i % groups;
        out += "#EXTINF:-1 tvg-id=\"ch" + QByteArray::number(i) + "\" tvg-logo=\"http://127.0.0.1/logo/"
            + QByteArray::number(i) + ".png\" group-title=\"Group " + QByteArray::number(g) + "\","
            + brands[i % 10] + " " + QByteArray::number(i) + (i % 3 ? " HD" : " قناة") + "\n";
        out += "http://127.0.0.1:8080/live/user/pass/" + QByteArray::number(i) + ".ts\n";
        if (out.size() > (4 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    return path;
}

struct SearchFixture
{
    QTemporaryDir dir;
    std::unique_ptr<LiveTvCatalogue> catalogue;
    qsizetype channels = 0;

    SearchFixture()
    {
        const QString path = writeLivePlaylist(dir.filePath(QStringLiteral("live.m3u")), 200000, 500);
        catalogue = std::make_unique<LiveTvCatalogue>(OpenedProfile::playlistFile(path));
        finish(catalogue->_loadInitialData());
        finish(catalogue->_performSearch(QStringLiteral("warm")));
        for (const CategoryRecord &c : catalogue->categories())
            channels += catalogue->cachedChannels(c.idText()).size();
    }
};

SearchFixture &searchFixture()
{
    static SearchFixture f;
    return f;
}

void KeystrokeSearch(benchmark::State &state, const char *text)
{
    SearchFixture &f = searchFixture();
    const QString query = QString::fromUtf8(text);
    for (auto _ : state) {
        f.catalogue->_performSearch(query);
        benchmark::DoNotOptimize(f.catalogue->searchResults().size());
    }
    state.counters["channels"] = double(f.channels);
    state.counters["results"] = double(f.catalogue->searchResults().size());
}
BENCHMARK_CAPTURE(KeystrokeSearch, no_match, "zzq")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeSearch, one_letter, "a")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeSearch, word, "sports")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeystrokeSearch, arabic, "قناة")->Unit(benchmark::kMillisecond);

void BigLiveStreamsReply(benchmark::State &state)
{
    test::FixtureServer server;
    server.start();
    test::XtreamPanel panel(server);
    QJsonArray rows;
    for (int i = 0; i < 50000; ++i)
        rows.append(QJsonObject{{QStringLiteral("num"), i + 1},
                                {QStringLiteral("name"), QStringLiteral("Channel %1 FHD | Sports Events and News").arg(i)},
                                {QStringLiteral("stream_type"), QStringLiteral("live")},
                                {QStringLiteral("stream_id"), 100000 + i},
                                {QStringLiteral("stream_icon"), QStringLiteral("http://127.0.0.1/images/logos/channels/%1.png").arg(i)},
                                {QStringLiteral("epg_channel_id"), QStringLiteral("channel%1.example.epg.identifier").arg(i)},
                                {QStringLiteral("added"), QStringLiteral("1660568200")},
                                {QStringLiteral("is_adult"), 0},
                                {QStringLiteral("category_id"), QStringLiteral("7")},
                                {QStringLiteral("category_ids"), QJsonArray{7}},
                                {QStringLiteral("custom_sid"), QJsonValue::Null},
                                {QStringLiteral("tv_archive"), 1},
                                {QStringLiteral("direct_source"), QString()},
                                {QStringLiteral("tv_archive_duration"), QStringLiteral("3")},
                                {QStringLiteral("thumbnail"), QString()},
                                {QStringLiteral("description"), QStringLiteral("Live coverage, studio shows, highlights and replays around the clock")}});
    const QByteArray body = QJsonDocument(rows).toJson(QJsonDocument::Compact);
    rows = QJsonArray();
    panel.setReply(QStringLiteral("get_live_streams"), QStringLiteral("7"), test::FixtureResponse::json(body));
    const XtreamAccount account{panel.serverUrl(), panel.username(), panel.password()};
    // The client's first use makes its network manager and connection (a one-time cost of a few ms,
    // not part of reading a reply): one small request does that before anything is measured.
    finish(XtreamClient::send(account, XtreamAction::LiveCategories, QString()));

    double worstStall = 0;
    double worstBusy = 0;
    std::vector<double> stalls;
    qsizetype records = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        qint64 lastCpu = threadCpuNs();
        qint64 longest = 0;
        qint64 busiest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 cpu = threadCpuNs();
            longest = std::max(longest, now - last);
            busiest = std::max(busiest, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
        });
        ticker.start(1);
        auto reply = std::make_shared<std::optional<XtreamReply>>();
        auto runner = [](XtreamAccount a, std::shared_ptr<std::optional<XtreamReply>> out) -> QCoro::Task<> {
            auto sending = XtreamClient::send(a, XtreamAction::LiveStreams, QStringLiteral("7"));
            *out = co_await std::move(sending);
        };
        if (state.range(0) == 1) {
            auto running = runner(account, reply);
            runUntil([reply] { return reply->has_value(); }, 120000);
        } else {
            // The baseline: the same loop and timer for the same time, with no request.
            runUntil([] { return false; }, 600);
            *reply = XtreamReply{};
        }
        ticker.stop();
        longest = std::max(longest, clock.nsecsElapsed() - last);
        busiest = std::max(busiest, threadCpuNs() - lastCpu);
        worstStall = std::max(worstStall, double(longest) / 1e6);
        worstBusy = std::max(worstBusy, double(busiest) / 1e6);
        stalls.push_back(double(longest) / 1e6);
        records = (*reply) ? (*reply)->records.size() : -1;
        state.PauseTiming();
        reply.reset();
        state.ResumeTiming();
    }
    state.counters["reply_MB"] = double(body.size()) / 1e6;
    state.counters["records"] = double(records);
    state.counters["max_stall_ms"] = worstStall;
    state.counters["max_busy_ms"] = worstBusy;
    std::sort(stalls.begin(), stalls.end());
    state.counters["median_stall_ms"] = stalls.empty() ? 0.0 : stalls[stalls.size() / 2];
}
// Argument 1: the request; argument 0: the idle baseline (what the machine alone costs the loop).
BENCHMARK(BigLiveStreamsReply)->Unit(benchmark::kMillisecond)->Iterations(5)->Arg(1)->Arg(0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ConsoleLog::setEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
