#pragma once

#include "support/FixtureServer.h"
#include "support/MediaRoutes.h"
#include "player/MpvLibrary.h"
#include "support/TestMedia.h"

#include <QSize>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qorvex::bench {

// Makes a clip of that kind in the folder with ffmpeg and serves the folder's media from the server on
// the loopback; false, with the reason on stderr, when either cannot be done.
inline bool serveClip(test::TestMedia::Kind kind, const QString &folder, test::FixtureServer &server)
{
    if (test::TestMedia::make(kind, folder).isEmpty()) {
        std::fprintf(stderr, "the clip could not be made\n");
        return false;
    }
    test::addMediaRoutes(server, folder);
    if (!server.start()) {
        std::fprintf(stderr, "the clip server could not start\n");
        return false;
    }
    return true;
}

// The command line of the player benchmarks, [SECONDS] [ROUNDS] [WIDTHxHEIGHT]: SECONDS a state (1 to 8),
// ROUNDS (3) rounds, the window's size (1920x1080). False, with the usage on stderr, when libmpv or ffmpeg
// is missing.
struct PlayerBenchArgs
{
    int seconds = 5;
    int rounds = 3;
    QSize size{1920, 1080};
};

inline bool readPlayerBenchArgs(int argc, char **argv, PlayerBenchArgs &args)
{
    if (!MpvLibrary::load() || !test::TestMedia::ffmpegAvailable()) {
        std::fprintf(stderr, "usage: %s [SECONDS] [ROUNDS] [WIDTHxHEIGHT] (libmpv and ffmpeg needed)\n", argv[0]);
        return false;
    }
    if (argc > 1)
        args.seconds = std::max(1, std::min(8, std::atoi(argv[1])));
    if (argc > 2)
        args.rounds = std::max(1, std::atoi(argv[2]));
    if (argc > 3)
        std::sscanf(argv[3], "%dx%d", &args.size.rwidth(), &args.size.rheight());
    return true;
}

} // namespace qorvex::bench
