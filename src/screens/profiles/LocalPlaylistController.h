#pragma once

#include "screens/profiles/LocalPlaylistFocus.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace qorvex {

class Page;

// The controller of the local playlist file page: the profile name, the chosen file, the busy flag,
// the edit state and the error box, and the save (clean the file into the application's playlists
// folder, store the record, open the home hub).
class LocalPlaylistController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its page")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString selectedFilePath READ selectedFilePath NOTIFY selectedFilePathChanged)
    Q_PROPERTY(QString selectedFileName READ selectedFileName NOTIFY selectedFilePathChanged)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY isProcessingChanged)
    Q_PROPERTY(bool isEditing READ isEditing NOTIFY editStateChanged)
    Q_PROPERTY(int editingIndex READ editingIndex NOTIFY editStateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(qorvex::LocalPlaylistFocus *form READ form CONSTANT)

public:
    static constexpr const char *kCurrentProfileNameKey = "current_profile_name";

    explicit LocalPlaylistController(Page *page = nullptr, QObject *parent = nullptr);

    QString name() const { return nameText; }
    // Typing clears the error box.
    void setName(const QString &text);
    QString selectedFilePath() const { return filePath; }
    // The part after the last slash or backslash.
    QString selectedFileName() const;
    bool isProcessing() const { return processing; }
    bool isEditing() const { return editing; }
    int editingIndex() const { return editIndex; }
    QString errorMessage() const { return error; }
    // The form's focus and scroll table.
    LocalPlaylistFocus *form() const { return formFocus; }
    // The id of the record being edited (its own `profileId`); a new `local_` id when it has none.
    QString profileId() const { return editedId; }

    // Runs once when the page opens.
    void setEditingMode(int position, const QVariantMap &record);

    // The open-file dialog's choice (a local path or a file: URL); cancelling hands nothing.
    Q_INVOKABLE void pickM3UFile(const QString &chosen);
    // The save button.
    Q_INVOKABLE void _onSaveTap();
    QCoro::Task<void> processAndNavigate();

    // The cleaned copy of path in the application's playlists folder, named after the profile id;
    // nothing on failure.
    std::optional<QString> _processAndOptimizePlaylist(const QString &path);
    // <documents>/playlists/<file stem of the profile id>_optimized.m3u
    static QString copyPathFor(const QString &profileId);
    // The profile id as one file name: itself when it holds only ASCII letters, digits, "_" and "-";
    // otherwise those characters of it (or "profile"), "_" and 12 hexadecimal digits of its digest.
    static QString copyFileStem(const QString &profileId);
    static QString _generateUniqueProfileId();

    Q_INVOKABLE void onInit() {}
    Q_INVOKABLE void onClose() {}

Q_SIGNALS:
    void nameChanged();
    void selectedFilePathChanged();
    void isProcessingChanged();
    void editStateChanged();
    void errorMessageChanged();

private:
    // Inserts or replaces the record (by id) in the page's own list, and updates the edited record in
    // the profile list when it is there. Returns an error text, empty on success.
    QString _saveProfile(const QString &profileName, const QString &url, const QString &id);
    void setProcessing(bool on);
    void setError(const QString &text);
    void showError(const QString &message);
    void closeProgress();

    QPointer<Page> page;
    QString nameText;
    QString filePath;
    bool processing = false;
    bool editing = false;
    int editIndex = -1;
    QString editedId;
    QString error;
    QPointer<class ProgressDialog> progress;
    LocalPlaylistFocus *formFocus;
};

} // namespace qorvex
