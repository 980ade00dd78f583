/*
 * Builds a fixed live catalogue from constants, interface texts and DemoMedia. liveCategories()
 * assembles the categories with their channels already inside, and categories() and items() both
 * answer from a new copy of it, so the calls share no state. The two are coroutines to fit the
 * CatalogueSource interface but await nothing.
 */
#include "services/catalogue/DemoCatalogueSource.h"

#include "l10n/AppLocalizations.h"
#include "platform/DemoMedia.h"

namespace qorvex {

namespace {

// index counts from 0 and picks the logo and the stream, while the id counts from 1: index 0 gives
// demo_1.
StreamRecord demoChannel(int index, const QString &name, const QString &categoryId)
{
    return StreamRecord(QJsonObject{{QStringLiteral("name"), name},
                                    {QStringLiteral("stream_icon"), DemoMedia::logo(index)},
                                    {QStringLiteral("stream_url"), DemoMedia::channelStream(index)},
                                    {QStringLiteral("stream_id"), QStringLiteral("demo_%1").arg(index + 1)},
                                    {QStringLiteral("category_id"), categoryId}});
}

CategoryRecord demoCategory(const QString &id, const QString &name, StreamRecords channels)
{
    CategoryRecord c;
    c.fields = QJsonObject{{QStringLiteral("category_id"), id}, {QStringLiteral("category_name"), name}};
    c.channels = std::move(channels);
    return c;
}

} // namespace

CategoryRecords DemoCatalogueSource::liveCategories()
{
    const AppLocalizations &texts = AppLocalizations::current();
    const QString c1 = QStringLiteral("demo_cat_1");
    const QString c2 = QStringLiteral("demo_cat_2");
    const QString c3 = QStringLiteral("demo_cat_3");
    // The channel index runs on across the categories, 0 to 5, so the ids demo_1 to demo_6 stay
    // distinct in the whole catalogue.
    return CategoryRecords{
        demoCategory(c1, texts.demoCategory1(),
                     {demoChannel(0, QStringLiteral("Qorvex News"), c1), demoChannel(1, QStringLiteral("Qorvex Sports"), c1),
                      demoChannel(2, QStringLiteral("Qorvex Music"), c1)}),
        demoCategory(c2, texts.demoCategory2(),
                     {demoChannel(3, QStringLiteral("Qorvex Nature"), c2), demoChannel(4, QStringLiteral("Qorvex Kids"), c2)}),
        demoCategory(c3, texts.demoCategory3(), {demoChannel(5, QStringLiteral("Qorvex Cinema"), c3)}),
    };
}

QCoro::Task<CategoryRecords> DemoCatalogueSource::categories(CatalogueKind kind)
{
    co_return kind == CatalogueKind::Live ? liveCategories() : CategoryRecords();
}

QCoro::Task<StreamRecords> DemoCatalogueSource::items(CatalogueKind kind, QString categoryId)
{
    if (kind != CatalogueKind::Live)
        co_return StreamRecords();
    // The category ids are constants, so an id taken from an earlier call still matches after a
    // change of language. An unknown id falls through to the empty list.
    for (const CategoryRecord &c : liveCategories()) {
        if (c.idText() == categoryId)
            co_return c.channels.value_or(StreamRecords());
    }
    co_return StreamRecords();
}

} // namespace qorvex
