#include "platform/DeviceInfo.h"

#include <QFutureWatcher>
#include <QSysInfo>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroSignal>

namespace qorvex {

std::optional<DeviceInfo> DeviceInfoReader::readSystem()
{
    DeviceInfo info;
    info.computerName = QSysInfo::machineHostName();
    info.deviceId = QString::fromLatin1(QSysInfo::machineUniqueId());
    if (info.deviceId.isEmpty())
        return std::nullopt;
    if (info.computerName.isEmpty())
        info.computerName = QStringLiteral("Unknown Device");
    return info;
}

QCoro::Task<std::optional<DeviceInfo>> DeviceInfoReader::read(std::chrono::milliseconds bound, Reader reader)
{
    // The worker keeps running when the bound passes; its late answer is dropped.
    auto future = QtConcurrent::run([reader = std::move(reader)]() -> std::optional<DeviceInfo> {
        try {
            return reader();
        } catch (...) {
            return std::nullopt;
        }
    });
    auto *watcher = new QFutureWatcher<std::optional<DeviceInfo>>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, watcher, &QFutureWatcherBase::finished);
    watcher->setFuture(future);
    timer.start(bound);
    if (!future.isFinished())
        co_await qCoro(watcher, &QFutureWatcherBase::finished);
    watcher->deleteLater();
    if (!future.isFinished())
        co_return std::nullopt;
    co_return future.result();
}

} // namespace qorvex
