/*
 * Works out the application's folders and creates them on request. Each method reads the override
 * anew and, when it is empty, takes the platform's standard location instead.
 */
#include "platform/AppPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace qorvex {

namespace {
QString ensured(const QString &path)
{
    QDir().mkpath(path);
    return QDir::cleanPath(path);
}
} // namespace

QString AppPaths::dataDirOverride()
{
    // An unset variable and one of only blanks both give an empty text, which the callers take as
    // no override.
    return qEnvironmentVariable(kDataDirVariable).trimmed();
}

QString AppPaths::appDataDir()
{
    const QString root = dataDirOverride();
    if (!root.isEmpty())
        return ensured(root + QStringLiteral("/data"));
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString AppPaths::documentsDir()
{
    const QString root = dataDirOverride();
    if (!root.isEmpty())
        return ensured(root + QStringLiteral("/Documents"));
    return ensured(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString AppPaths::preferencesFile()
{
    const QString root = dataDirOverride();
    if (!root.isEmpty())
        return ensured(root + QStringLiteral("/config")) + QStringLiteral("/preferences.ini");
    // Only the folder is created here, not the INI file. With an override of /tmp/q the result is
    // /tmp/q/config/preferences.ini.
    return ensured(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        + QStringLiteral("/preferences.ini");
}

} // namespace qorvex
