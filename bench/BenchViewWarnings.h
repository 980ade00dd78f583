#pragma once

#include "support/ViewProbe.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace qorvex::bench {

// From now on, the first warning of a view (a line naming a QML file, such as a binding's TypeError)
// ends the benchmark with status 3 and says so on stderr: a run whose views fail measures a broken
// screen, and the fault shows where it is written.
inline void stopOnViewWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (previous)
            previous(type, context, text);
        if (!test::isViewWarning(type, text))
            return;
        std::fflush(stdout);
        std::fprintf(stderr, "a view printed a warning; the benchmark stops: %s\n", qPrintable(text));
        std::fflush(stderr);
        std::_Exit(3);
    });
}

} // namespace qorvex::bench
