// Fuzzes the reading of the matches reply: never a crash; either a failure with a message, or one match
// per object of `matches`, in order, each with exactly one of the live, upcoming and finished states or
// none, and the labels of its state.
//
// Input: byte 0 picks the status (200 unless its top three bits are all set; then 100 + 2 * byte 1);
// the rest is the body.

#include "FuzzInput.h"

#include "services/ApiService.h"
#include "services/ServiceError.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace qorvex;
using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::quietConsole();
    fuzzing::Input input(data, size);
    const int status = input.takeStatus();
    const QString body = QString::fromUtf8(input.rest());

    QList<MatchItem> matches;
    try {
        matches = ApiService::matchesOf(status, body);
    } catch (const ServiceError &e) {
        check(!e.message().isEmpty(), "a failure without a message");
        return 0;
    }
    check(status == 200, "matches read from a status other than 200");
    const QJsonArray listed = QJsonDocument::fromJson(body.toUtf8()).object().value(QLatin1StringView("matches")).toArray();
    qsizetype next = 0;
    for (const QJsonValue &v : listed) {
        if (!v.isObject())
            continue;
        check(next < matches.size(), "a match lost");
        const MatchItem &m = matches.at(next++);
        const QJsonValue home = v.toObject().value(QLatin1StringView("home_team"));
        check(m.home_team == (home.isString() ? home.toString() : QString()), "home team out of order");
        const int states = int(m.isLive()) + int(m.isUpcoming()) + int(m.isFinished());
        check(states <= 1, "a match in more than one state");
        check(m.displayStatusLabel().isEmpty() == !(m.isLive() || m.isFinished()), "status label");
        check(m.statusSubtitleText().isEmpty() == m.displayStatusLabel().isEmpty(), "status subtitle");
    }
    check(next == matches.size(), "more matches than objects");
    return 0;
}
