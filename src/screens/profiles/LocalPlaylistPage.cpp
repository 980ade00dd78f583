/*
 * Loads one profile into a controller made with the page, registers that controller once the page
 * is attached, and clears the form's focus when the page leaves.
 */
#include "screens/profiles/LocalPlaylistPage.h"

#include "platform/ConsoleLog.h"
#include "platform/ControllerRegistry.h"
#include "platform/NavigationService.h"

namespace qorvex {

LocalPlaylistPage::LocalPlaylistPage(QVariantMap profileData, int profileIndex, QObject *parent)
    : Page(parent)
    , data(std::move(profileData))
    , index(profileIndex)
    , local(new LocalPlaylistController(this, this))
{
    // Reads the members, not the parameter: profileData was moved from in the initialiser list and
    // no longer holds the record.
    local->setEditingMode(index, data);
    // Popped (or replaced): no field keeps the focus.
    connect(this, &Page::leaving, local->form(), &LocalPlaylistFocus::_clearAllFocus);
}

QUrl LocalPlaylistPage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/profiles/LocalPlaylistView.qml"));
}

void LocalPlaylistPage::onAttached()
{
    ControllerRegistry::instance().put(local);
}

void LocalPlaylistPage::_onBack()
{
    logLine(lcProfiles(), QStringLiteral("Back button tapped"));
    if (navigation())
        navigation()->pop();
}

} // namespace qorvex
