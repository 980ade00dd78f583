/*
 * Reads a catalogue's saved category order and hidden set from Preferences and applies both to a
 * fetched category list. The two loaders turn a failure into one log line and an empty result, so
 * a caller goes on with the unsorted or unfiltered list instead of handling an exception.
 * orderAndFilter() uses neither the store nor the log: it sorts first, then drops the hidden ids,
 * and an empty order or set skips its step.
 */
#include "services/catalogue/CategoryPreferences.h"

#include "platform/ConsoleLog.h"
#include "platform/LogCategories.h"
#include "platform/Preferences.h"
#include "services/ServiceError.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>

namespace qorvex::category_preferences {

QString errorText(const std::exception &e)
{
    // The cast looks at the dynamic type, so a ServiceError caught as std::exception still gives
    // its own message.
    if (const auto *s = dynamic_cast<const ServiceError *>(&e))
        return s->message();
    return QString::fromUtf8(e.what());
}

QJsonArray loadSavedOrder(const QString &key, const QString &failureLine)
{
    try {
        const std::optional<QString> text = Preferences::instance().getString(key);
        if (!text)
            return {};
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            throw ServiceError(error.errorString());
        if (!doc.isArray())
            throw ServiceError(QStringLiteral("the saved order is not a list"));
        const QJsonArray list = doc.array();
        // One element that is not a map rejects the whole list, so orderAndFilter() gets either a
        // complete order or none.
        for (const QJsonValue &v : list) {
            if (!v.isObject())
                throw ServiceError(QStringLiteral("the saved order holds an element that is not a map"));
        }
        return list;
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), failureLine + errorText(e));
        return {};
    }
}

QSet<QString> loadHidden(const QString &key, const QString &failureLine)
{
    try {
        Preferences &store = Preferences::instance();
        const std::optional<QStringList> list = store.getStringList(key);
        if (!list) {
            // An empty optional alone cannot tell a missing key from a value of another type;
            // contains() separates them, and only the second case is logged.
            if (store.contains(key))
                throw ServiceError(QStringLiteral("the hidden categories are not a list of texts"));
            return {};
        }
        return QSet<QString>(list->cbegin(), list->cend());
    } catch (const std::exception &e) {
        logLine(lcCatalogue(), failureLine + errorText(e));
        return {};
    }
}

CategoryRecords orderAndFilter(CategoryRecords categories, const QJsonArray &savedOrder, const QSet<QString> &hidden)
{
    if (!savedOrder.isEmpty()) {
        // A value named twice takes its later position; unnamed categories come after all named ones.
        QList<QPair<QJsonValue, qsizetype>> positions;
        // For the saved ids A, B, A the loop leaves A at 2 and B at 1, so B is placed before A.
        for (qsizetype i = 0; i < savedOrder.size(); ++i) {
            const QJsonValue id = savedOrder.at(i).toObject().value(QLatin1StringView("category_id"));
            auto found = std::find_if(positions.begin(), positions.end(), [&](const auto &p) { return p.first == id; });
            if (found != positions.end())
                found->second = i;
            else
                positions.append({id, i});
        }
        // One past the last index, hence greater than any stored position: with three saved
        // entries every unnamed category gets 3.
        const qsizetype missing = savedOrder.size();
        const auto positionOf = [&](const CategoryRecord &c) {
            const QJsonValue id = c.id();
            for (const auto &p : positions) {
                if (p.first == id)
                    return p.second;
            }
            return missing;
        };
        QList<QPair<qsizetype, CategoryRecord>> keyed;
        keyed.reserve(categories.size());
        for (CategoryRecord &c : categories)
            keyed.append({positionOf(c), std::move(c)});
        // The sort must be stable: unnamed categories share one key and would otherwise lose the
        // order they were fetched in.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        categories.clear();
        for (auto &k : keyed)
            categories.append(std::move(k.second));
    }
    if (!hidden.isEmpty()) {
        // Ids are compared as they are: an id the source sends as a number matches no stored text.
        categories.removeIf([&](const CategoryRecord &c) { return c.id().isString() && hidden.contains(c.id().toString()); });
    }
    return categories;
}

} // namespace qorvex::category_preferences
