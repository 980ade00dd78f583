#pragma once

#include "platform/Page.h"
#include "screens/multiscreen/MultiViewRules.h"
#include "screens/multiscreen/StreamPlayerSlot.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace qorvex {

// The layout chooser of the multi-view mode: two cards, "Dual Split (V)" (two slots side by side) and
// "Quad Grid" (2 x 2); choosing one opens the multi-view screen with its type and the profile values
// the settings page handed over, unchanged. A card is active (drawn large and lit) while the pointer is
// on it or it has the keyboard focus; nothing has the focus when the page opens.
class ScreenSelectionPage : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QVariantList layouts READ layouts CONSTANT)
    Q_PROPERTY(int focusedTarget READ focusedTarget NOTIFY focusChanged)
    Q_PROPERTY(int hoveredCards READ hoveredCards NOTIFY hoverChanged)

public:
    using PlayerFactory = StreamPlayerSlot::PlayerFactory;

    explicit ScreenSelectionPage(const multiview::MultiViewProfile &profile, PlayerFactory makePlayer = {},
                                 QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("ScreenSelectionPage"); }
    QUrl viewSource() const override;

    // {title, icon, screens, type} per option, in order.
    QVariantList layouts() const { return _layouts; }
    // chooser_keys::Target: the element with the keyboard focus, -1 for none.
    int focusedTarget() const { return focused; }
    // Bit i set while the pointer is on card i.
    int hoveredCards() const { return hovered; }
    const multiview::MultiViewProfile &profile() const { return args; }

    Q_INVOKABLE bool isCardActive(int index) const;
    Q_INVOKABLE void setCardHovered(int index, bool on);
    // The view's focus follows this (a click on an element focuses it as the toolkit does).
    Q_INVOKABLE void setFocusedTarget(int target);
    // A key-down event; true when handled.
    Q_INVOKABLE bool _onKey(int key, int modifiers, bool autoRepeat);
    // A click on a card.
    Q_INVOKABLE void selectCard(int index);
    Q_INVOKABLE void goBack();

    void _onLayoutSelected(const QVariantMap &layout);

Q_SIGNALS:
    void focusChanged();
    void hoverChanged();

private:
    multiview::MultiViewProfile args;
    PlayerFactory makePlayer;
    QVariantList _layouts;
    int focused = -1;
    int hovered = 0;
};

} // namespace qorvex
