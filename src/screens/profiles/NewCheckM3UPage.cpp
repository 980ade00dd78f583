#include "screens/profiles/NewCheckM3UPage.h"

#include "platform/ControllerRegistry.h"
#include "platform/NavigationService.h"

namespace qorvex {

NewCheckM3UPage::NewCheckM3UPage(QVariantMap profileData, bool isEditing, std::optional<int> profileIndex,
                                 M3UControllerSettings settings, QObject *parent)
    : Page(parent)
    , data(std::move(profileData))
    , editing(isEditing)
    , index(profileIndex)
    , m3u(new M3UController(this, settings, this))
{
    m3u->setEditingMode(editing, index.value_or(-1), data);
}

QUrl NewCheckM3UPage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/profiles/NewCheckM3UView.qml"));
}

void NewCheckM3UPage::onAttached()
{
    // Found by type while the page is shown; the page owns it and it goes with the page.
    ControllerRegistry::instance().put(m3u);
}

void NewCheckM3UPage::_onClose()
{
    if (navigation())
        navigation()->goBack();
}

void NewCheckM3UPage::_handleSubmit()
{
    m3u->submit();
}

} // namespace qorvex
