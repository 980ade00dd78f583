// The information object of a film or a series as a fuzz input gives it: the panel's reply to its info
// action, or the gateway's `data` of a successful answer.
#pragma once

#include "services/ApiService.h"
#include "services/XtreamClient.h"

#include <QJsonObject>
#include <optional>

namespace fuzzing {

inline std::optional<QJsonObject> informationReply(qorvex::XtreamAction action, bool gateway, const QByteArray &body)
{
    if (gateway) {
        const QJsonObject result = qorvex::ApiService::resultOf(200, QString::fromUtf8(body));
        if (result.value(QLatin1StringView("status")) != QJsonValue(QStringLiteral("success")))
            return std::nullopt;
        return result.value(QLatin1StringView("data")).toObject();
    }
    const qorvex::XtreamReply reply = qorvex::XtreamClient::judge(action, 200, body, "application/json");
    if (!reply.ok())
        return std::nullopt;
    return reply.object;
}

} // namespace fuzzing
