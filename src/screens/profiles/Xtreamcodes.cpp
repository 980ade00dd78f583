/*
 * Ties the account form to its controller: construction loads the record, attaching starts the
 * controller, and the back button pops the page.
 */
#include "screens/profiles/Xtreamcodes.h"

#include "platform/ConsoleLog.h"
#include "platform/ControllerRegistry.h"
#include "platform/NavigationService.h"

namespace qorvex {

Xtreamcodes::Xtreamcodes(QVariantMap record, int position, XtreamControllerSettings settings, QObject *parent)
    : Page(parent)
    , data(std::move(record))
    , index(position)
    , xtream(new XtreamController(this, settings, this))
{
    // Must precede registration in onAttached: with edit mode already on, the start hook leaves
    // the record's values in place.
    xtream->setEditingMode(index, data);
}

QUrl Xtreamcodes::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/profiles/XtreamcodesView.qml"));
}

void Xtreamcodes::onAttached()
{
    // Registering runs the controller's start hook (the remembered values).
    ControllerRegistry::instance().put(xtream);
}

void Xtreamcodes::_onBack()
{
    logLine(lcProfiles(), QStringLiteral("Back button tapped"));
    if (navigation())
        navigation()->pop();
}

} // namespace qorvex
