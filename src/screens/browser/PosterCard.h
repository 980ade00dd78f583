#pragma once

#include <QJsonValue>
#include <QString>

#include <initializer_list>

namespace qorvex::poster_card {

// The first usable text among values: a text gives its trimmed form unless that is empty; a number its
// decimal text (0 included); a non-empty list the first usable text of its elements; a map the first
// usable text under cover_big, movie_image, stream_icon, logo, poster, thumbnail and backdrop_path;
// anything else (an absent value, null, a boolean) is passed over. "" when none gives a text.
QString firstNonEmptyString(std::initializer_list<QJsonValue> values);
QString firstNonEmptyString(const QJsonValue &value);

// A poster address as the picture view takes it: trimmed, and "https:" before one that begins with "//".
QString normalizeImageUrl(const QString &text);

// A rating as the chip shows it: the text read as a decimal number (0 when it is not one), at most 10,
// with exactly one decimal.
QString ratingText(const QString &text);

} // namespace qorvex::poster_card
