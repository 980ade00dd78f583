#pragma once

#include "models/ProfileRecord.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>
#include <utility>

namespace qorvex {

class Page;

struct M3UControllerSettings
{
    std::chrono::milliseconds checkBound{5000};      // the URL check: status line and headers within this
    std::chrono::milliseconds keyLookupBound{20000}; // the key lookup
};

// The controller of the source entry page: the four field texts, the mode, the busy flag, the edit
// state and the form's error line, and the submit flows (an M3U URL with or without credentials, an
// Xtream-codes account, an access key resolved by the gateway).
class M3UController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its page")
    Q_PROPERTY(QString m3uUrl READ m3uUrl WRITE setM3uUrl NOTIFY textsChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl WRITE setServerUrl NOTIFY textsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY textsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY textsChanged)
    Q_PROPERTY(bool isXtreamMode READ isXtreamMode NOTIFY isXtreamModeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isEditMode READ isEditMode NOTIFY editStateChanged)
    Q_PROPERTY(int editingIndex READ editingIndex NOTIFY editStateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    static constexpr const char *kWithCredentials = "m3u_with_credentials";
    static constexpr const char *kWithoutCredentials = "m3u_without_credentials";

    explicit M3UController(Page *page = nullptr, M3UControllerSettings settings = {}, QObject *parent = nullptr);

    QString m3uUrl() const { return m3uText; }
    void setM3uUrl(const QString &text);
    QString serverUrl() const { return serverText; }
    void setServerUrl(const QString &text);
    QString username() const { return userText; }
    void setUsername(const QString &text);
    QString password() const { return passText; }
    void setPassword(const QString &text);
    bool isXtreamMode() const { return xtreamMode; }
    bool isLoading() const { return loading; }
    bool isEditMode() const { return editMode; }
    int editingIndex() const { return editIndex; }
    QString errorMessage() const { return error; }

    // A tap on a toggle segment: the mode, an empty error line, no field focused.
    Q_INVOKABLE void setXtreamMode(bool on);
    // The submit button.
    Q_INVOKABLE void submit();
    // The form's scroll offset (design units of height) that brings a field position into view.
    Q_INVOKABLE qreal scrollTargetFor(int position) const;

    void setEditingMode(bool isEditing, int index, const QVariantMap &profileData);
    // The stored record being edited, as the profiles screen read it. Saving finds it afresh in the
    // stored list (by its id, else by its content) and replaces it there; when it is no longer stored,
    // nothing is saved and the error line says so. Without it, the record at the editing index is used.
    void setEditedRecord(const std::optional<ProfileRecord> &record) { edited = record; }

    QCoro::Task<void> checkM3UAndProceed();
    QCoro::Task<void> createXtreamProfile();
    QCoro::Task<void> _loadServerFromFirestoreByKey(QString key);

    // GET url, waiting only for the status line and headers (at most bound after sending; up to 5
    // redirects): true exactly when the final status is 200. The body is never read.
    static QCoro::Task<bool> isM3UValid(QString url, std::chrono::milliseconds bound = std::chrono::milliseconds(5000));
    // Splits an http M3U URL that carries an account in its query; nothing when it cannot be parsed.
    static std::optional<QVariantMap> parseM3UToXtream(const QString &url);
    static QString _generateUniqueProfileId();

    Q_INVOKABLE void onInit() {}
    Q_INVOKABLE void onClose() {}

Q_SIGNALS:
    void textsChanged();
    void isXtreamModeChanged();
    void isLoadingChanged();
    void editStateChanged();
    void errorMessageChanged();
    // The view takes the focus from every field and scrolls to the top.
    void clearFocusRequested();

private:
    // Where the record being edited is in records: -1 outside edit mode (or with an editing index outside
    // the list), nothing when the edited record is no longer stored.
    std::optional<int> editedPosition(const QList<ProfileRecord> &records) const;
    // Name and id of the record to save: the edited record's in edit mode, else new ones; nothing when
    // the edited record is no longer stored.
    std::optional<std::pair<QString, QString>> nameAndId() const;
    // The address the edited record has in the store now; nothing outside edit mode.
    std::optional<QString> storedAddress() const;
    // Saves through the store's upsert, or over the edited record; false when that has gone (the error
    // line then says so and isLoading is cleared).
    bool save(const QString &name, const QString &url, const QString &username, const QString &password,
              const QString &id, const QString &type, const std::optional<QString> &key = std::nullopt,
              bool isKeyAccess = false, bool isHiddenKey = false);
    void reportEditedRecordGone();
    void setLoading(bool on);
    void setError(const QString &text);
    void openHubAlone(Page *hub);

    QPointer<Page> page;
    M3UControllerSettings settings;
    QString m3uText, serverText, userText, passText;
    bool xtreamMode = false;
    bool loading = false;
    bool editMode = false;
    int editIndex = -1;
    std::optional<ProfileRecord> edited;
    QString error;
};

} // namespace qorvex
