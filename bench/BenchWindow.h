#pragma once

#include "BenchWait.h"
#include "app/ApplicationRoot.h"
#include "platform/Page.h"
#include "ui/Fonts.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>

namespace qorvex::bench {

// Starts the application's root window (with the bundled fonts) over a placeholder page, at that size,
// and waits until it is shown and active, then `settleMs` more; false, with the reason on stderr, when it
// cannot be made or its scene graph does not draw with OpenGL.
inline bool startRootWindow(ApplicationRoot &root, QSize size, int settleMs)
{
    loadBundledFonts();
    if (!root.start([] { return new PlaceholderPage(QStringLiteral("Below")); })) {
        std::fprintf(stderr, "the root window could not be made\n");
        return false;
    }
    QQuickWindow *window = root.window();
    window->resize(size);
    waitUntil([&] { return window->isExposed() && window->size() == size; }, 10000);
    window->requestActivate();
    waitUntil([&] { return window->isActive(); }, 5000);
    spin(settleMs);
    if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::OpenGL) {
        std::fprintf(stderr, "the scene graph does not use OpenGL\n");
        return false;
    }
    return true;
}

} // namespace qorvex::bench
