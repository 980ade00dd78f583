/*
 * Keeps a list of controllers and ties a non-permanent one to the page shown when it is put, if
 * there is one. put() adopts a parentless object, records it and then runs its onInit(). When the
 * page emits leaving, release() drops that page's entries and deletes the controllers the registry
 * had adopted.
 */
#include "platform/ControllerRegistry.h"

#include "platform/NavigationService.h"

#include <QMetaMethod>

namespace qorvex {

ControllerRegistry &ControllerRegistry::instance()
{
    static ControllerRegistry registry;
    return registry;
}

ControllerRegistry::ControllerRegistry(QObject *parent)
    : QObject(parent)
{
}

void ControllerRegistry::setNavigation(NavigationService *navigation)
{
    nav = navigation;
}

void ControllerRegistry::put(QObject *controller, bool permanent)
{
    if (!controller)
        return;
    Page *owner = (!permanent && nav) ? nav->currentPage() : nullptr;
    const bool owned = controller->parent() == nullptr;
    if (owned)
        controller->setParent(this);
    // Recorded before onInit() runs, so the hook can already find() its own controller.
    entries.append({controller, owner, owned});
    // One connection per page, however many controllers it owns (a unique connection needs a member).
    if (owner)
        connect(owner, &Page::leaving, this, &ControllerRegistry::onPageLeaving, Qt::UniqueConnection);
    const int hook = controller->metaObject()->indexOfMethod("onInit()");
    if (hook >= 0)
        controller->metaObject()->method(hook).invoke(controller, Qt::DirectConnection);
}

int ControllerRegistry::count() const
{
    // Entries whose controller was deleted elsewhere stay listed until the next release(), so they
    // are skipped here.
    int n = 0;
    for (const Entry &e : entries)
        n += e.controller ? 1 : 0;
    return n;
}

void ControllerRegistry::onPageLeaving()
{
    if (auto *page = qobject_cast<Page *>(sender()))
        release(page);
}

void ControllerRegistry::release(Page *page)
{
    // Backwards, so that removeAt(i) does not shift entries still to be visited.
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const Entry e = entries.at(i);
        if (!e.controller) {
            entries.removeAt(i);
            continue;
        }
        if (e.owner == page) {
            entries.removeAt(i);
            if (e.owned)
                e.controller->deleteLater();
        }
    }
}

} // namespace qorvex
