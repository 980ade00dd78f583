/*
 * Pure rules of the multi-view screen, without state of their own: the layout type decides slots,
 * rows, columns and picture fit, and a channel row plus the account decides a slot's identity,
 * name and stream address. An unknown type falls back to a single slot.
 */
#include "screens/multiscreen/MultiViewRules.h"

#include "models/CatalogueRecord.h"
#include "services/ApiService.h"
#include "services/XtreamClient.h"

namespace qorvex::multiview {

QList<int> slotsForType(const QString &type)
{
    if (type == QLatin1String("vertical") || type == QLatin1String("horizontal"))
        return {1, 2};
    if (type == QLatin1String("grid"))
        return {1, 2, 3, 4};
    return {1};
}

MultiViewProfile MultiViewProfile::fromArguments(const QVariantMap &arguments)
{
    // Keeps absent apart from empty: a missing or null argument gives no value, while an empty
    // string stays a value.
    const auto text = [&](const char *key) -> std::optional<QString> {
        const QVariant v = arguments.value(QString::fromLatin1(key));
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        return v.toString();
    };
    MultiViewProfile p;
    p.username = text("username");
    p.password = text("password");
    p.serverUrl = text("serverUrl");
    p.isDemo = arguments.value(QStringLiteral("isDemo")).toBool();
    p.profileId = arguments.value(QStringLiteral("profileId")).toString();
    p.isGateway = arguments.value(QStringLiteral("isGateway")).toBool();
    return p;
}

// Columns times rows must equal the slot count: vertical is 2 by 1, horizontal 1 by 2, grid 2 by
// 2, anything else 1 by 1.
int columnsForType(const QString &type)
{
    return type == QLatin1String("vertical") || type == QLatin1String("grid") ? 2 : 1;
}

int rowsForType(const QString &type)
{
    return type == QLatin1String("horizontal") || type == QLatin1String("grid") ? 2 : 1;
}

Fit fitForType(const QString &type)
{
    return type == QLatin1String("vertical") ? Fit::Contain : Fit::Cover;
}

QString slotName(const QJsonObject &row)
{
    const QJsonValue name = row.value(QLatin1StringView("name"));
    if (!name.isUndefined() && !name.isNull())
        return recordValueText(name);
    return slotId(row);
}

QString slotId(const QJsonObject &row)
{
    return recordValueText(row.value(QLatin1StringView("stream_id")), QStringLiteral("null"));
}

// The row's own stream_url wins, then its url; only when both are empty is an address built from
// the account and the channel id. The gateway's proxy wraps whichever was found, so it has to come
// last.
QString slotAddress(const QJsonObject &row, const SlotAccount &account)
{
    QString address = recordValueText(row.value(QLatin1StringView("stream_url")));
    if (address.isEmpty())
        address = recordValueText(row.value(QLatin1StringView("url")));
    if (address.isEmpty()) {
        const QString null = QStringLiteral("null");
        // An absent account field goes into the built address as the text null.
        const XtreamAccount panel{account.serverUrl.value_or(null), account.username.value_or(null),
                                  account.password.value_or(null)};
        address = XtreamClient::multiViewStreamUrl(panel, slotId(row));
    }
    if (account.isGateway && !address.isEmpty())
        address = ApiService::proxyStreamUrl(address);
    return address;
}

bool backButtonCovers(int slot, SlotSide side, bool mirrored)
{
    return slot == 1 && side == (mirrored ? SlotSide::Right : SlotSide::Left);
}

void applyPickAudio(QMap<int, bool> &audio, int slot)
{
    // Read before the insert, which would make the map non-empty. Picking slot 2 first gives it
    // sound; slot 1 picked next starts muted, and slot 2 keeps its flag.
    const bool first = audio.isEmpty();
    audio.insert(slot, first);
}

} // namespace qorvex::multiview
