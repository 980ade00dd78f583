#pragma once

#include "support/FixtureServer.h"
#include "support/MediaRoutes.h"
#include "support/TestMedia.h"

#include <cstdio>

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

} // namespace qorvex::bench
