#pragma once

#include "platform/Page.h"
#include "screens/profiles/M3UController.h"

#include <QVariantMap>

#include <optional>

namespace qorvex {

// The source entry page: adds a playlist source (an M3U URL or access key, or an Xtream-codes account)
// and edits a stored M3U URL or access-key profile. Its controller holds the state and the flows; the
// edited record is loaded into the form once, when the page is made.
class NewCheckM3UPage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(qorvex::M3UController *controller READ controller CONSTANT)
    Q_PROPERTY(bool isEditing READ isEditing CONSTANT)

public:
    explicit NewCheckM3UPage(QVariantMap profileData = {}, bool isEditing = false,
                             std::optional<int> profileIndex = std::nullopt, M3UControllerSettings settings = {},
                             QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("NewCheckM3UPage"); }
    QUrl viewSource() const override;

    M3UController *controller() const { return m3u; }
    bool isEditing() const { return editing; }
    QVariantMap profileData() const { return data; }
    std::optional<int> profileIndex() const { return index; }

    // The close button.
    Q_INVOKABLE void _onClose();
    // The submit button.
    Q_INVOKABLE void _handleSubmit();

protected:
    void onAttached() override;

private:
    QVariantMap data;
    bool editing;
    std::optional<int> index;
    M3UController *m3u;
};

} // namespace qorvex
