#pragma once

#include "services/catalogue/CatalogueSource.h"

#include <QJsonArray>

namespace qorvex {

// A gateway profile's catalogue through the gateway API (ApiService), which is handed the account's
// user name and password before each request. Live rows become channel records: `name` (else
// "Unknown"), `stream_icon` from `logo` (else ""), `stream_url` from `url` (else ""), `stream_id` (else
// the stable id of `url`), `num` (else "") and the asked `category_id`.
class GatewayCatalogueSource : public CatalogueSource
{
public:
    GatewayCatalogueSource(std::optional<QString> username, std::optional<QString> password);

    OpenedProfile::Kind profileKind() const override { return OpenedProfile::Kind::Gateway; }
    QCoro::Task<CategoryRecords> categories(CatalogueKind kind) override;
    QCoro::Task<StreamRecords> items(CatalogueKind kind, QString categoryId) override;
    // The whole live list of the account in one request, with the credentials the gateway client
    // holds; its records carry no `category_id`.
    QCoro::Task<StreamRecords> allLiveChannels();

    static StreamRecord liveChannel(const QJsonObject &row, const std::optional<QString> &categoryId);
    static QString streamType(CatalogueKind kind);

private:
    std::optional<QString> username;
    std::optional<QString> password;
};

} // namespace qorvex
