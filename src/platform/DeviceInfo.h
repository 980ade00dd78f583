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

// The device information, or the reason there is none.
struct DeviceInfoRead
{
    std::optional<DeviceInfo> info;
    QString error; // set when info is not

    static DeviceInfoRead of(DeviceInfo info) { return {std::move(info), {}}; }
    static DeviceInfoRead failure(QString why) { return {std::nullopt, std::move(why)}; }
};

// Reads the computer name and the machine id off the UI thread. A reader that fails, throws or takes
// longer than the bound gives no information, and says why: its own error, the exception's text, or the
// bound that ran out. The caller then uses its own fallbacks.
class DeviceInfoReader
{
public:
    using Reader = std::function<DeviceInfoRead()>;

    static DeviceInfoRead readSystem();
    // What the system reader makes of the host name and the machine id it read.
    static DeviceInfoRead fromSystem(const QString &hostName, const QByteArray &machineId);
    static QCoro::Task<DeviceInfoRead> read(std::chrono::milliseconds bound, Reader reader = readSystem);
};

} // namespace qorvex
