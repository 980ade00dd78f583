#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace qorvex {

struct DeviceInfo
{
    QString computerName;
    QString deviceId;
};

// Reads the computer name and the machine id off the UI thread. A reader that fails, answers nothing
// or takes longer than the bound gives no result; the caller then uses its own fallbacks.
class DeviceInfoReader
{
public:
    using Reader = std::function<std::optional<DeviceInfo>()>;

    static std::optional<DeviceInfo> readSystem();
    static QCoro::Task<std::optional<DeviceInfo>> read(std::chrono::milliseconds bound, Reader reader = readSystem);
};

} // namespace qorvex
