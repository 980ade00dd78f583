// Fuzzes the judge of a panel's replies and the records made from them. A reply of any action, status,
// content type and body must be judged without a crash; the judge over the body in the pieces it was
// read in (what a worker does with a big reply) must give the same verdict; a list's records must be
// its objects, each made into a catalogue record that reads back as the object, with the name index
// agreeing with each record's own name search, and the stream addresses of the account built from it.
//
// Input: byte 0 picks the action (bits 0-2), the content type (bits 3-4) and whether the status is 200
// (bits 5-7 all set: the status comes from byte 1 instead); byte 1 picks the size of the pieces; the
// rest is the body.

#include "FuzzInput.h"

#include "models/CatalogueRecord.h"
#include "services/XtreamClient.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace qorvex;
using fuzzing::check;

namespace {

const QByteArray kContentTypes[] = {
    "application/json",
    "",
    "text/html; charset=ISO-8859-1",
    "application/json; charset=\"utf-8\"",
};

bool sameReply(const XtreamReply &a, const XtreamReply &b)
{
    return a.outcome == b.outcome && a.status == b.status && a.error == b.error && a.records == b.records
        && a.object == b.object && a.elements == b.elements;
}

void makeRecords(const XtreamReply &reply)
{
    const XtreamAccount account{QStringLiteral("http://panel.test:8080"), QStringLiteral("user"), QStringLiteral("pass word")};
    QList<StreamRecord> records;
    records.reserve(reply.records.size());
    for (const QJsonObject &row : reply.records) {
        const StreamRecord record(row);
        check(record.toJson() == row, "a record does not read back as its object");
        (void)record.text({QLatin1StringView("stream_id"), QLatin1StringView("series_id")});
        (void)record.text(QLatin1StringView("category_id"));
        if (const std::optional<QString> film = XtreamClient::movieStreamUrl(account, row))
            check(film->contains(QStringLiteral("/movie/user/pass%20word/")), "film address without the account");
        if (const std::optional<QString> episode = XtreamClient::episodeStreamUrl(account, row))
            check(!XtreamClient::episodeId(row).isEmpty(), "episode address without an id");
        check(!XtreamClient::movieExtension(row).trimmed().isEmpty(), "blank film extension");
        check(!XtreamClient::episodeExtension(row).isEmpty(), "blank episode extension");
        records.append(record);
    }
    const std::shared_ptr<const NameIndex> index = NameIndex::build(records);
    check(index->size() == records.size(), "name index size");
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString lower = records.at(i).name().toLower();
        // A key from this record's own name, and one from the next record's, tried on both.
        const QString keys[] = {lower.mid(lower.size() / 3, 3), records.at((i + 1) % records.size()).name().toLower().left(2)};
        for (const QString &key : keys)
            check(index->matches(i, key) == records.at(i).nameContains(key), "name index and name search disagree");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::quietConsole();
    fuzzing::Input input(data, size);
    const uint8_t options = input.take();
    const uint8_t second = input.take();
    const auto action = XtreamAction(options & 7);
    const QByteArray contentType = kContentTypes[(options >> 3) & 3];
    const int status = (options >> 5) == 7 ? 100 + second * 2 : 200;
    const QByteArray body = input.rest();

    const XtreamReply reply = XtreamClient::judge(action, status, body, contentType);
    const XtreamReply fromPieces
        = XtreamClient::judgeChunks(action, status, fuzzing::pieces(body, 1 + second * 37), contentType);
    check(sameReply(reply, fromPieces), "the body in pieces is judged differently");

    check(reply.status == status, "status");
    check(reply.ok() == reply.error.isEmpty(), "an error text exactly when the reply is refused");
    if (status != 200)
        check(reply.outcome == XtreamReply::Outcome::BadStatus, "a status other than 200 accepted");
    if (!reply.ok()) {
        check(reply.records.isEmpty() && reply.object.isEmpty(), "a refused reply carries records");
        return 0;
    }
    if (XtreamClient::isListAction(action)) {
        check(reply.records.size() <= reply.elements, "more records than elements");
        check(reply.object.isEmpty(), "a list reply carries an object");
        makeRecords(reply);
    } else {
        check(reply.records.isEmpty() && reply.elements == 0, "an information reply carries records");
    }
    return 0;
}
