#pragma once

#include "platform/DeviceInfo.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <optional>

namespace qorvex {

class Preferences;

// Registers the installation with the maker's server (register_install.php beside the default api.php
// address) at every start until one registration has succeeded; the flag `first_launch_registered`
// records that success.
class InstallRegistration
{
public:
    struct Options
    {
        std::chrono::milliseconds postTimeout{10000};      // the whole exchange
        std::chrono::milliseconds deviceInfoBound{2000};   // reading the device information
        DeviceInfoReader::Reader deviceReader = DeviceInfoReader::readSystem;
    };

    // Never fails: every error is caught and logged.
    static QCoro::Task<void> _checkAndRegisterInstall(Preferences &store, Options options);
    static QCoro::Task<void> _checkAndRegisterInstall(Preferences &store);

    // The request body, keys in order: device_id, device_name, os, timestamp.
    static QByteArray requestBody(const std::optional<DeviceInfo> &device, const QDateTime &now);
    // The running system in lower case ("windows", "linux", "macos").
    static QString operatingSystem();
};

} // namespace qorvex
