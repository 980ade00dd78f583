/*
 * Keeps the state of a two-card chooser and turns clicks and keys into navigation. Pointer hover
 * and keyboard focus are stored apart, and a card is active when either one marks it. Keys are
 * judged by chooser_keys::onKey and carried out here, so a key choice and a click meet in
 * selectCard, which pushes the multi-view screen. The profile and the player factory are held just
 * to be handed to that screen.
 */
#include "screens/multiscreen/ScreenSelectionPage.h"

#include "l10n/Localization.h"
#include "platform/NavigationService.h"
#include "screens/multiscreen/ChooserKeys.h"
#include "screens/multiscreen/MultiScreenLayout.h"

namespace qorvex {

namespace {

QVariantMap option(const char *title, const char *icon, int screens, const char *type)
{
    return {{QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("icon"), QString::fromLatin1(icon)},
            {QStringLiteral("screens"), screens},
            {QStringLiteral("type"), QString::fromLatin1(type)}};
}

} // namespace

ScreenSelectionPage::ScreenSelectionPage(const multiview::MultiViewProfile &profile, PlayerFactory factory, QObject *parent)
    : Page(parent)
    , args(profile)
    , makePlayer(std::move(factory))
    , _layouts{option("Dual Split (V)", "vertical_split", 2, "vertical"), option("Quad Grid", "grid_view", 4, "grid")}
{
}

QUrl ScreenSelectionPage::viewSource() const
{
    return QUrl(QStringLiteral("qrc:/qorvex/screens/multiscreen/ScreenSelectionView.qml"));
}

bool ScreenSelectionPage::isCardActive(int index) const
{
    if (index < 0 || index >= _layouts.size())
        return false;
    // With the pointer on card 1 alone hovered is 2, so the test gives 2 for index 1 and 0 for
    // index 0.
    return (hovered & (1 << index)) || focused == chooser_keys::FirstCard + index;
}

void ScreenSelectionPage::setCardHovered(int index, bool on)
{
    if (index < 0 || index >= _layouts.size())
        return;
    // Changes one card's bit and leaves the other: with both set (3), leaving card 0 gives 3 & ~1
    // = 2.
    const int next = on ? hovered | (1 << index) : hovered & ~(1 << index);
    if (next == hovered)
        return;
    hovered = next;
    Q_EMIT hoverChanged();
}

void ScreenSelectionPage::setFocusedTarget(int target)
{
    // A target out of range is dropped, not clamped. An equal one returns before the signal, so a
    // view that answers focusChanged by setting the same focus starts no loop.
    if (target < chooser_keys::None || target > chooser_keys::SecondCard || target == focused)
        return;
    focused = target;
    Q_EMIT focusChanged();
}

bool ScreenSelectionPage::_onKey(int key, int modifiers, bool autoRepeat)
{
    // Without a Localization instance the layout counts as left to right.
    const bool mirrored = Localization::instance() && Localization::instance()->isRightToLeft();
    const chooser_keys::Outcome out =
        chooser_keys::onKey(focused, key, modifiers & Qt::ShiftModifier, autoRepeat, mirrored);
    switch (out.action) {
    case chooser_keys::Action::Ignored:
        return false;
    case chooser_keys::Action::Move:
        setFocusedTarget(out.next);
        return true;
    case chooser_keys::Action::Choose:
        // The outcome names a focus target, so FirstCard is taken off to get the card's index.
        selectCard(out.next - chooser_keys::FirstCard);
        return true;
    case chooser_keys::Action::Back:
        goBack();
        return true;
    }
    return false;
}

void ScreenSelectionPage::selectCard(int index)
{
    if (index < 0 || index >= _layouts.size())
        return;
    _onLayoutSelected(_layouts.at(index).toMap());
}

void ScreenSelectionPage::_onLayoutSelected(const QVariantMap &layout)
{
    // Tested before the new page is made, so none is created without a navigator to receive it.
    if (!navigation())
        return;
    NavOptions options;
    options.transition = Transition::Fade;
    options.durationMs = 300;
    navigation()->push(new MultiScreenLayout(layout.value(QStringLiteral("type")).toString(), args, makePlayer), options);
}

void ScreenSelectionPage::goBack()
{
    if (navigation())
        navigation()->goBack();
}

} // namespace qorvex
