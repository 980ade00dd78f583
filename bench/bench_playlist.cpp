// Throughput of the playlist parser and cleaner.
//
//   qorvex_bench_playlist [PLAYLIST] [benchmark flags]     benchmarks on PLAYLIST (or $QORVEX_BENCH_PLAYLIST);
//                                                          without either, on generated playlists of
//                                                          200,000 and 1,000,000 entries in a temporary folder
//   qorvex_bench_playlist generate ENTRIES PATH            only writes a generated playlist
//   qorvex_bench_playlist parse-once PATH [THREADS [CHUNK_BYTES]]
//                                                          one parseFile of PATH in this fresh process:
//                                                          prints its time, MB/s and peak memory
//                                                          (bench/parse-fresh.sh runs it five times)
//
// Bytes per second are playlist bytes (the file's size); items per second are playlist entries.
//
// On a virtual machine the first use of fresh memory costs what the host makes it cost, and a single
// parse of a big file swings by a factor of two from run to run: compare medians of
// --benchmark_repetitions=5 (--benchmark_min_time=0.001 measures one parse in a fresh process).

#include "PlaylistGenerator.h"

#include "platform/ConsoleLog.h"
#include "playlist/M3UChunkedReader.h"
#include "playlist/M3UParser.h"
#include "playlist/PlaylistCleaner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace qorvex;

namespace {

struct Playlist
{
    QString path;
    qint64 bytes = 0;
    qint64 entries = 0;  // #EXTINF: lines
    std::string label;
};

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

double currentRssMiB()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

qint64 countEntries(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 n = 0;
    std::string carry;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        carry.append(chunk.constData(), size_t(chunk.size()));
        size_t start = 0;
        for (size_t nl; (nl = carry.find('\n', start)) != std::string::npos; start = nl + 1) {
            size_t b = start;
            while (b < nl && (carry[b] == ' ' || carry[b] == '\t'))
                ++b;
            if (carry.compare(b, 8, "#EXTINF:") == 0)
                ++n;
        }
        carry.erase(0, start);
    }
    return n;
}

void setCounters(benchmark::State &state, const Playlist &p)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * p.bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * p.entries);
    state.counters["file_MiB"] = double(p.bytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = peakRssMiB();
}

void parseFile(benchmark::State &state, const Playlist &p)
{
    qsizetype channels = 0;
    for (auto _ : state) {
        QList<M3UChannel> list = M3UParser::parseFile(p.path);
        channels = list.size();
        benchmark::DoNotOptimize(list.data());
        state.PauseTiming();  // freeing the records is not part of parsing
        list = {};
        state.ResumeTiming();
    }
    setCounters(state, p);
    state.counters["channels"] = double(channels);
}

void parseContent(benchmark::State &state, const Playlist &p)
{
    QFile file(p.path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the playlist");
        return;
    }
    const QString text = QString::fromUtf8(file.readAll());
    qsizetype channels = 0;
    for (auto _ : state) {
        QList<M3UChannel> list = M3UParser::parseContent(text);
        channels = list.size();
        benchmark::DoNotOptimize(list.data());
        state.PauseTiming();
        list = {};
        state.ResumeTiming();
    }
    setCounters(state, p);
    state.counters["channels"] = double(channels);
}

void clean(benchmark::State &state, const Playlist &p)
{
    const QString target = PlaylistCleaner::optimizedPathFor(p.path);
    for (auto _ : state) {
        const QString out = PlaylistCleaner::processAndOptimizePlaylist(p.path);
        if (out != target) {
            state.SkipWithError("cleaning failed");
            return;
        }
    }
    setCounters(state, p);
    state.counters["output_MiB"] = double(QFileInfo(target).size()) / (1024.0 * 1024.0);
    QFile::remove(target);
}

// The figures a home screen would show from the parser's output: entries per group.
void countByGroup(benchmark::State &state, const Playlist &p)
{
    qsizetype groups = 0, channels = 0;
    for (auto _ : state) {
        const QList<M3UChannel> list = M3UParser::parseFile(p.path);
        const M3UChannelGroups grouped = M3UParser::groupChannelsByCategory(list);
        groups = grouped.size();
        channels = 0;
        for (const M3UChannelGroups::Group &g : grouped)
            channels += g.channels.size();
        benchmark::DoNotOptimize(channels);
    }
    setCounters(state, p);
    state.counters["groups"] = double(groups);
    state.counters["channels"] = double(channels);
}

void registerAll(const Playlist &p)
{
    benchmark::RegisterBenchmark(("M3UParser_parseFile/" + p.label).c_str(), parseFile, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("M3UParser_parseContent/" + p.label).c_str(), parseContent, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PlaylistCleaner_clean/" + p.label).c_str(), clean, p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("M3UParser_countByGroup/" + p.label).c_str(), countByGroup, p)->Unit(benchmark::kMillisecond);
}

} // namespace

// One parse, timed, in a process that has parsed nothing before (what opening a profile costs).
int parseOnce(const QString &path, int threads, qint64 chunkBytes)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        std::fprintf(stderr, "no playlist at %s\n", qPrintable(path));
        return 2;
    }
    const double rssBefore = currentRssMiB();
    rusage usageBefore{};
    getrusage(RUSAGE_SELF, &usageBefore);
    QElapsedTimer timer;
    timer.start();
    QList<M3UChannel> list;
    if (threads > 0 || chunkBytes > 0) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            return 2;
        }
        playlist::FileByteSource source(file.handle());
        playlist::ChunkedReadOptions options;
        options.threads = threads;
        if (chunkBytes > 0)
            options.chunkBytes = chunkBytes;
        list = playlist::parseChunked(source, file.size(), options);
    } else {
        list = M3UParser::parseFile(path);
    }
    const qint64 ns = timer.nsecsElapsed();
    benchmark::DoNotOptimize(list.data());
    const double peak = peakRssMiB();
    rusage usageAfter{};
    getrusage(RUSAGE_SELF, &usageAfter);
    const double fileMiB = double(info.size()) / (1024.0 * 1024.0);
    const double ms = double(ns) / 1e6;
    std::printf("parse-once %s: %lld records, %.1f ms, %.0f MB/s (%.0f MiB/s), peak RSS %.1f MiB = %.2fx the file "
                "(%.1f MiB), %.1f MiB before the parse, %ld page faults\n",
                qPrintable(info.fileName()), (long long)list.size(), ms, double(info.size()) / 1e6 / (ms / 1e3),
                fileMiB / (ms / 1e3), peak, peak / fileMiB, fileMiB, rssBefore,
                long(usageAfter.ru_minflt + usageAfter.ru_majflt - usageBefore.ru_minflt - usageBefore.ru_majflt));
    std::fflush(stdout);
    std::_Exit(list.isEmpty() ? 1 : 0);  // the records are not freed: the time of interest is over
}

int main(int argc, char **argv)
{
    ConsoleLog::setEchoToStderr(true);

    if (argc >= 2 && std::strcmp(argv[1], "parse-once") == 0) {
        if (argc < 3 || argc > 5) {
            std::fprintf(stderr, "usage: %s parse-once PATH [THREADS [CHUNK_BYTES]]\n", argv[0]);
            return 2;
        }
        return parseOnce(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::atoi(argv[3]) : 0,
                         argc > 4 ? std::atoll(argv[4]) : 0);
    }

    if (argc >= 2 && std::strcmp(argv[1], "generate") == 0) {
        if (argc != 4) {
            std::fprintf(stderr, "usage: %s generate ENTRIES PATH\n", argv[0]);
            return 2;
        }
        const bench::GeneratedPlaylist g = bench::generatePlaylist(QString::fromLocal8Bit(argv[3]), std::atoll(argv[2]));
        std::printf("%s: %lld bytes, %lld entries, %lld distinct addresses\n", argv[3], (long long)g.bytes,
                    (long long)g.entries, (long long)g.distinctAddresses);
        return g.ok ? 0 : 1;
    }

    // A first argument that is not a flag names the playlist.
    QString given = qEnvironmentVariable("QORVEX_BENCH_PLAYLIST");
    std::vector<char *> args(argv, argv + argc);
    if (args.size() >= 2 && args[1][0] != '-') {
        given = QString::fromLocal8Bit(args[1]);
        args.erase(args.begin() + 1);
    }
    // --keep-heap: freed memory stays with the process (as in a long-running application that parsed
    // before), so that the figures show the parser rather than the kernel handing out fresh pages.
    for (auto it = args.begin() + 1; it != args.end(); ++it) {
        if (std::strcmp(*it, "--keep-heap") == 0) {
            mallopt(M_MMAP_THRESHOLD, 1 << 30);
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
            args.erase(it);
            break;
        }
    }

    QTemporaryDir temp;
    std::vector<Playlist> playlists;
    if (!given.isEmpty()) {
        QFileInfo info(given);
        if (!info.isFile()) {
            std::fprintf(stderr, "no playlist at %s\n", qPrintable(given));
            return 2;
        }
        // The cleaner writes beside its input; work on a copy so that nothing is written next to the file.
        const QString copy = temp.filePath(QStringLiteral("given.m3u"));
        if (!QFile::copy(given, copy)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(given));
            return 2;
        }
        playlists.push_back({copy, info.size(), countEntries(copy), info.fileName().toStdString()});
    } else {
        for (qint64 entries : {200000LL, 1000000LL}) {
            const QString path = temp.filePath(QStringLiteral("generated_%1.m3u").arg(entries));
            const bench::GeneratedPlaylist g = bench::generatePlaylist(path, entries);
            if (!g.ok) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            playlists.push_back({g.path, g.bytes, g.entries, std::to_string(entries)});
        }
    }
    for (const Playlist &p : playlists)
        registerAll(p);

    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
