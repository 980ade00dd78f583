// Fuzzes the playlist cleaner: the streaming cleaner must never crash, must refuse ill-formed UTF-8,
// and must write exactly what the whole-text model of the cleaning rules writes.
//
// Input: the first byte picks the chunk size of the reader, the rest is the playlist.

#include "playlist/PlaylistCleaner.h"

#include "PlaylistReference.h"

#include <QBuffer>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qorvex;

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype chunk = 1 + data[0] % 97;
    QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    QString error;
    const bool ok = PlaylistCleaner::clean(in, out, &error, chunk);

    QStringDecoder strict(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = strict.decode(input);
    if (strict.hasError()) {
        check(!ok && error.startsWith(QLatin1String("invalid UTF-8 text at byte ")), "ill-formed UTF-8 accepted");
        return 0;
    }
    check(ok, "well-formed text refused");
    check(output == reference::clean(text).toUtf8(), "output differs from the model");
    check(!output.endsWith('\n') && !output.startsWith('\n') && !output.contains("\n\n"), "blank line written");
    return 0;
}
