#pragma once

#include "models/ProfileRecord.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <optional>

namespace qorvex {

class Page;

struct XtreamControllerSettings
{
    std::chrono::milliseconds probeTimeout{10000}; // bounds the whole login probe exchange
};

// The controller of the Xtream-codes account page: the three field texts, the remember flag, the
// checking flag, the edit state, the error text, the login probe and the save.
class XtreamController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its page")
    Q_PROPERTY(bool rememberMe READ rememberMe NOTIFY rememberMeChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY textsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY textsChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl WRITE setServerUrl NOTIFY textsChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(bool isEditMode READ isEditMode NOTIFY editStateChanged)
    Q_PROPERTY(int editIndex READ editIndex NOTIFY editStateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    static constexpr const char *kRememberMeKey = "rememberMe";
    static constexpr const char *kUsernameKey = "username";
    static constexpr const char *kPasswordKey = "password";
    static constexpr const char *kServerUrlKey = "serverUrl";
    static constexpr const char *kCurrentProfileNameKey = "current_profile_name";

    explicit XtreamController(Page *page = nullptr, XtreamControllerSettings settings = {}, QObject *parent = nullptr);

    bool rememberMe() const { return remember; }
    QString username() const { return userText; }
    // Typing clears the error text.
    void setUsername(const QString &text);
    QString password() const { return passText; }
    void setPassword(const QString &text);
    QString serverUrl() const { return serverText; }
    void setServerUrl(const QString &text);
    bool isChecking() const { return checking; }
    bool isEditMode() const { return editMode; }
    int editIndex() const { return editPosition; }
    QString errorText() const { return error; }

    // The record's values into the fields (`serverUrl`, else `url`); runs once when the page opens.
    void setEditingMode(int position, const QVariantMap &record);
    // The stored record being edited, as the profiles screen read it. Saving finds it afresh in the
    // stored list (by its id, else by its content) and replaces it there; when it is no longer stored,
    // nothing is saved. Without it, the record at the edit position is replaced.
    void setEditedRecord(const std::optional<ProfileRecord> &record) { edited = record; }
    // Raises the remember flag when the store holds rememberMe true; fills the fields from the
    // remembered values only when no record is being edited.
    QCoro::Task<void> _loadSavedCredentials();

    // The save button.
    Q_INVOKABLE void _onSaveTap();
    QCoro::Task<void> saveProfile();
    QCoro::Task<bool> verifyXtreamConnection();
    void _showServerErrorDialog();
    Q_INVOKABLE qreal scrollTargetFor(int index) const;

    // The probe's address: the typed scheme (http when none; https keeps its default port 443),
    // host and port of the server text, then /player_api.php with the percent-encoded user name and
    // password. Nothing when the server text names no host.
    static std::optional<QUrl> probeAddress(const QString &serverUrl, const QString &username, const QString &password);
    static QString _generateUniqueProfileId();

    Q_INVOKABLE void onInit();
    Q_INVOKABLE void onClose() {}

Q_SIGNALS:
    void rememberMeChanged();
    void textsChanged();
    void isCheckingChanged();
    void editStateChanged();
    void errorTextChanged();

private:
    void setChecking(bool on);
    void setError(const QString &text);
    void setText(QString &field, const QString &text);
    QString savedPassword() const;

    QPointer<Page> page;
    XtreamControllerSettings settings;
    bool remember = false;
    QString userText, passText, serverText;
    bool checking = false;
    bool editMode = false;
    int editPosition = -1;
    std::optional<ProfileRecord> edited;
    QString error;
    QPointer<class ProgressDialog> progress;
};

} // namespace qorvex
