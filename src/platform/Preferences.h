#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

namespace qorvex {

// The per-user key-value preferences store: texts, lists of texts and booleans in one INI file.
// Each type keeps its own section, so a value reads back with the type it was written with; keys are
// stored escaped, so any text (URLs with "/" and ":" included) is a key. Every write is flushed to disk.
class Preferences
{
public:
    explicit Preferences(const QString &filePath);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // The process-wide store over AppPaths::preferencesFile().
    static Preferences &instance();
    // Drops the process-wide store so that the next instance() opens the file again (tests).
    static void resetInstance();

    QString filePath() const;

    std::optional<QString> getString(const QString &key) const;
    QString stringOr(const QString &key, const QString &fallback = {}) const;
    bool setString(const QString &key, const QString &value);

    std::optional<QStringList> getStringList(const QString &key) const;
    bool setStringList(const QString &key, const QStringList &value);

    std::optional<bool> getBool(const QString &key) const;
    bool setBool(const QString &key, bool value);

    bool contains(const QString &key) const;
    bool remove(const QString &key);
    QStringList keys() const;

    // False when the file could not be read (the store then starts empty and says so once).
    bool readable() const;

private:
    bool write(const QString &section, const QString &key, const QVariant &value);
    std::optional<QVariant> read(const QString &section, const QString &key) const;

    mutable QMutex mutex;
    std::unique_ptr<QSettings> settings;
    bool fileReadable = true;
};

} // namespace qorvex
