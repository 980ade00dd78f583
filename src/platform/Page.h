#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

namespace qorvex {

class NavigationService;

// A page of the navigation history: a C++ object holding the screen's state and decisions, shown by the
// QML view at viewSource(), which receives the page as its `page` property.
class Page : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QString pageKind READ pageKind CONSTANT)
    Q_PROPERTY(QUrl viewSource READ viewSource CONSTANT)

public:
    explicit Page(QObject *parent = nullptr);
    ~Page() override;

    // Two pages of one kind are "the same page" for the duplicate-push rule. Defaults to the class name.
    virtual QString pageKind() const;
    virtual QUrl viewSource() const = 0;

    // False when the page refuses the window's own back action; the navigation service then calls
    // onBackRefused() instead of closing it (the "Exit app?" question, for example).
    virtual bool allowsWindowBack() const { return true; }
    virtual void onBackRefused() {}

    // The service this page lives in, once pushed; null once that service has gone.
    NavigationService *navigation() const;

Q_SIGNALS:
    // The page is about to leave the history for good.
    void leaving();
    // The page is the top of the history again: the page above it was closed.
    void shownAgain();

protected:
    // Called once the page is in the history.
    virtual void onAttached() {}

private:
    friend class NavigationService;
    QPointer<NavigationService> nav;
};

// A page that only names itself: a stand-in for a screen that is not there yet.
class PlaceholderPage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantMap arguments READ arguments CONSTANT)

public:
    PlaceholderPage(const QString &kind, const QVariantMap &arguments = {}, QObject *parent = nullptr);

    QString pageKind() const override { return kind; }
    QUrl viewSource() const override;
    QString title() const { return kind; }
    QVariantMap arguments() const { return args; }

private:
    QString kind;
    QVariantMap args;
};

} // namespace qorvex
