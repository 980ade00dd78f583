#include "platform/Page.h"

#include "platform/NavigationService.h"

#include <QVariantMap>

namespace qorvex {

Page::Page(QObject *parent)
    : QObject(parent)
{
}

Page::~Page() = default;

NavigationService *Page::navigation() const
{
    return nav;
}

QString Page::pageKind() const
{
    return QString::fromLatin1(metaObject()->className());
}

PlaceholderPage::PlaceholderPage(const QString &kind, const QVariantMap &arguments, QObject *parent)
    : Page(parent)
    , kind(kind)
    , args(arguments)
{
}

QUrl PlaceholderPage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/ui/PlaceholderView.qml"));
}

} // namespace qorvex
