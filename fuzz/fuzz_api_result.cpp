// Fuzzes the mapping of a gateway reply (status and body text) to its result: never a crash, always an
// object; a status other than 200 or a body that is not a JSON object gives an error result with its
// message, any other body is the result as it came.
//
// Input: byte 0 picks the status (200 unless its top three bits are all set; then 100 + 2 * byte 1);
// the rest is the body.

#include "FuzzInput.h"

#include "services/ApiService.h"

#include <QJsonDocument>

using namespace qorvex;
using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::quietConsole();
    fuzzing::Input input(data, size);
    const int status = input.takeStatus();
    const QString body = QString::fromUtf8(input.rest());

    const QJsonObject result = ApiService::resultOf(status, body);
    const bool error = result.value(QLatin1StringView("status")) == QJsonValue(QStringLiteral("error"));
    if (status != 200) {
        check(error && result.value(QLatin1StringView("message")) == QJsonValue(QStringLiteral("HTTP %1").arg(status)),
              "a status other than 200 is not an HTTP error");
        check(result.size() == 2, "an HTTP error carries more than its status and message");
        return 0;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8(), &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isObject()) {
        check(result == doc.object(), "an object reply is not kept as it came");
    } else {
        check(error, "a body that is no JSON object is not an error");
        check(!result.value(QLatin1StringView("message")).toString().isEmpty(), "an error without a message");
    }
    return 0;
}
