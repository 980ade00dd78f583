#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace qorvex {

// The hidden-key lookup of the gateway, shared by the profiles screen (reopening a key-access profile)
// and the source entry page (a newly typed key).
namespace KeyLookup {

// How long a lookup may take before it counts as a connection failure.
constexpr std::chrono::milliseconds kDefaultBound{20000};

// ApiService::verifyHiddenM3uKey, bounded: the reply, or nothing when none came within bound.
QCoro::Task<std::optional<QJsonObject>> verify(QString key, std::chrono::milliseconds bound);

bool isSuccess(const QJsonObject &reply);

// Thrown by gatewayHostOf when the reply's `data` is present but not an object.
struct MalformedReply : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The gateway host a success reply names: `data`.`gateway_host` as trimmed text; when that is missing
// or empty, `data`.`xtream_server_id` as trimmed text if it is not empty and holds a "." or equals
// "localhost"; otherwise nothing.
std::optional<QString> gatewayHostOf(const QJsonObject &reply);

// Hands a chosen host to ApiService::setGatewayHost, or logs that the default host is kept.
void applyGatewayHost(const std::optional<QString> &host);

} // namespace KeyLookup

} // namespace qorvex
