#pragma once

#include "platform/Page.h"
#include "screens/profiles/XtreamController.h"

#include <QVariantMap>

namespace qorvex {

// The Xtream-codes account page: edits one stored account (user name, password, server URL), checks it
// against the panel before storing it, and then replaces itself by the home hub. The record is loaded
// into the form once, when the page is made; a later rebuild of the view keeps what was typed.
class Xtreamcodes : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(qorvex::XtreamController *controller READ controller CONSTANT)

public:
    Xtreamcodes(QVariantMap record, int position, XtreamControllerSettings settings = {}, QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("Xtreamcodes"); }
    QUrl viewSource() const override;

    XtreamController *controller() const { return xtream; }
    QVariantMap record() const { return data; }
    int position() const { return index; }

    Q_INVOKABLE void _onBack();

protected:
    void onAttached() override;

private:
    QVariantMap data;
    int index;
    XtreamController *xtream;
};

} // namespace qorvex
