#pragma once

#include <QString>

namespace qorvex::test {

class FixtureServer;

// Media routes on a fixture server, serving the files of one folder (the clips TestMedia makes):
//   /media/<file>      with range support (Accept-Ranges, 206 answers to a Range request)
//   /plain/<file>      the whole file, chunked, without a length or range support (a stream that cannot seek)
//   /dead/<file>       404, as a dead stream id answers
void addMediaRoutes(FixtureServer &server, const QString &folder);

// The gateway's stream proxy on a fixture server: /stream/<base64url of a source address> answers with
// the file of the folder named by the source address's last path segment (404 when there is none).
void addStreamProxyRoute(FixtureServer &server, const QString &folder);

} // namespace qorvex::test
