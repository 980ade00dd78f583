// fixture-server: the test fixture HTTP server on its own, for trying a client by hand.
// Usage: fixture-server [port]   (default: any free port). Serves the built-in fault routes until killed.

#include "support/FixtureServer.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const quint16 wanted = args.size() > 1 ? args.at(1).toUShort() : 0;

    qorvex::test::FixtureServer server;
    const quint16 port = server.start(wanted);
    QTextStream out(stdout);
    if (port == 0) {
        QTextStream(stderr) << "fixture-server: cannot listen on port " << wanted << Qt::endl;
        return 1;
    }
    out << "fixture-server listening on " << server.baseUrl() << Qt::endl
        << "routes: /redirect/N /status/N /delay/MS /stall/N /trickle /endless /gzip /chunked /truncated"
           " /malformed /echo"
        << Qt::endl;
    return app.exec();
}
