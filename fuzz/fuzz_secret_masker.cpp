// Fuzzes the console's masking rule with its promise: a secret registered at run time never survives
// in a masked line, in clear, percent-encoded or as unpadded base64url, whatever the line around it;
// nor in the excerpt of a reply body that a console line shows (cut at 2 KB).
//
// Input: byte 0 gives the secret's length in bytes (3 to 32), byte 1 which of its three forms are put
// into the line (bits 0-2) and byte 2 where; then the secret's bytes (UTF-8), then the line's (UTF-8).
// Secrets shorter than the masker's minimum of 3 characters are not registered, and secrets holding the
// mask's character are left out: the mask itself, next to the text around it, can spell them.

#include "FuzzInput.h"

#include <algorithm>

#include "platform/LogExcerpt.h"
#include "platform/SecretMasker.h"

#include <QRegularExpression>
#include <QUrl>

using namespace qorvex;

namespace {

void checkGone(const QString &out, const QStringList &forms, const char *where)
{
    for (const QString &form : forms) {
        if (out.contains(form)) {
            std::fprintf(stderr, "form [%s] survives in the %s: [%s]\n", qPrintable(form), where, qPrintable(out));
            fuzzing::check(false, "a registered secret survives");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::quietConsole();
    fuzzing::Input input(data, size);
    const size_t secretBytes = 3 + input.take() % 30;
    const uint8_t placed = input.take();
    const uint8_t where = input.take();
    const QString secret = QString::fromUtf8(input.takeBytes(secretBytes));
    QString line = QString::fromUtf8(input.rest());
    if (secret.size() < 3 || secret.contains(QLatin1Char(kSecretMask[0])))
        return 0;
    // A secret of punctuation alone (`":"`) is spelt by the masked line's own syntax around the mask.
    if (std::none_of(secret.cbegin(), secret.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
        return 0;

    const QByteArray utf8 = secret.toUtf8();
    const QStringList forms{
        secret,
        QString::fromLatin1(QUrl::toPercentEncoding(secret)),
        QString::fromLatin1(utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)),
    };
    for (int i = 0; i < 3; ++i) {
        if (placed & (1 << i))
            line.insert((qsizetype(where) * (i + 1)) % (line.size() + 1), forms.at(i));
    }

    SecretMasker::clearSecrets();
    SecretMasker::addSecret(secret);
    checkGone(SecretMasker::mask(line), forms, "masked line");

    // The excerpt's own " … (N bytes)" ending is the system's text, not the body's.
    static const QRegularExpression ending(QStringLiteral(" … \\(\\d+ bytes\\)$"));
    QString excerpt = logExcerpt(line);
    excerpt.remove(ending);
    checkGone(excerpt, forms, "excerpt");
    return 0;
}
