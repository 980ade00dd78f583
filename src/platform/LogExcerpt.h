#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace qorvex {

// The part of a reply body that a console line shows, masked (SecretMasker): a body of at most 2 KB
// (UTF-8) whole; a longer one as its first 2 KB followed by " … (N bytes)", N being the size of the
// whole body. The cut never leaves the start of a secret behind: a JSON value, text or word that
// straddles it is kept to its end (or, when that end is far away, dropped whole), and so is a
// registered secret. The cost is bounded whatever the size of the body, except for one pass that
// counts its bytes.
QString logExcerpt(QStringView body);
// The same for a body whose text is `utf8` (valid UTF-8, as HttpClient::utf8Body reads a reply) and that
// came as `bodyBytes` bytes: N is bodyBytes, and only the head of the text that the cut can reach is
// decoded, ending on a character boundary.
QString utf8LogExcerpt(const QByteArray &utf8, qsizetype bodyBytes);

// The size in bytes of text encoded as UTF-8.
qsizetype utf8Size(QStringView text);

} // namespace qorvex
