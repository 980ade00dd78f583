#pragma once

#include <QString>

namespace qorvex {

// Which addresses a player opens. Addresses come from untrusted catalogues, so only network addresses
// (http, https, rtmp and its variants, rtsp, rtp, udp, mms and its variants), file:// URLs and plain file
// paths open; libmpv's own pseudo-protocols (av://, lavfi://, edl://, fd://, memory:// and every other
// scheme) are refused.
class PlaybackAddress
{
public:
    // True when the (trimmed) address may be handed to libmpv.
    static bool isOpenable(const QString &address);
    // The scheme of an address written scheme://..., lower-case; empty for a plain path.
    static QString schemeOf(const QString &address);
    // The error text of a refused address.
    static QString refusalText(const QString &address);
};

} // namespace qorvex
