#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace qorvex {

class NavigationService;
class Page;

// Long-lived controllers found by type. A controller put while a page is shown belongs to that page and
// is deleted when the page leaves the history, unless it was put as permanent; one put before the first
// page stays for the whole run. Putting a controller runs its start hook: an invokable `onInit()`.
class ControllerRegistry : public QObject
{
    Q_OBJECT

public:
    static ControllerRegistry &instance();
    explicit ControllerRegistry(QObject *parent = nullptr);

    void setNavigation(NavigationService *navigation);

    // Takes ownership unless the object already has a parent.
    void put(QObject *controller, bool permanent = false);

    template <typename T>
    T *find() const
    {
        for (const Entry &e : entries) {
            if (auto *t = qobject_cast<T *>(e.controller.data()))
                return t;
        }
        return nullptr;
    }

    int count() const;

private:
    struct Entry
    {
        QPointer<QObject> controller;
        QPointer<Page> owner;
        bool owned;
    };
    void onPageLeaving();
    void release(Page *page);

    QList<Entry> entries;
    QPointer<NavigationService> nav;
};

} // namespace qorvex
