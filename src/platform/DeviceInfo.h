#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace qorvex {

// Emits opened() the first time open() is called and never again: a safe signal to co_await when several
// events may end one wait.
class OneShotGate : public QObject
{
    Q_OBJECT
public:
    explicit OneShotGate(QObject *parent = nullptr);
    void open();
    bool isOpened() const { return isOpen; }
Q_SIGNALS:
    void opened();

private:
    bool isOpen = false;
};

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
