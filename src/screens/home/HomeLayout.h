#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qorvex {

// The layout decisions of the home hub screen, worked out from the window size and the size of the tile
// area that the view measured. Sizes are logical pixels; design sizes are scaled like the Scaling object
// does (horizontal by width / 1920, vertical by max(height, 700) / 1080).
class HomeLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its page")
    Q_PROPERTY(qreal sh READ sh NOTIFY windowChanged)
    Q_PROPERTY(qreal sv READ sv NOTIFY windowChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY windowChanged)
    Q_PROPERTY(qreal marginH READ marginH NOTIFY windowChanged)
    Q_PROPERTY(qreal marginV READ marginV NOTIFY windowChanged)
    Q_PROPERTY(qreal headerWidth READ headerWidth NOTIFY windowChanged)
    Q_PROPERTY(bool headerOnOneLine READ headerOnOneLine NOTIFY windowChanged)
    Q_PROPERTY(qreal bannerGap READ bannerGap NOTIFY windowChanged)
    Q_PROPERTY(bool scrollTiles READ scrollTiles NOTIFY changed)
    Q_PROPERTY(bool tilesInOneRow READ tilesInOneRow NOTIFY changed)
    Q_PROPERTY(qreal tileWidth READ tileWidth NOTIFY changed)
    Q_PROPERTY(qreal tileHeight READ tileHeight NOTIFY changed)
    Q_PROPERTY(qreal tileSpacing READ tileSpacing NOTIFY changed)
    Q_PROPERTY(qreal tileRunSpacing READ tileRunSpacing NOTIFY changed)

public:
    static constexpr qreal kCompactWidth = 600;
    static constexpr qreal kHeaderOneLineWidth = 760;
    static constexpr qreal kTilesOneRowWidth = 900;
    static constexpr qreal kScrollBelowHeight = 900;

    explicit HomeLayout(QObject *parent = nullptr);

    Q_INVOKABLE void setWindowSize(qreal width, qreal height);
    // The width and height that the view gives the tile area (below the header, banner and gap).
    Q_INVOKABLE void setTileArea(qreal width, qreal height);

    bool compact() const { return window.width < kCompactWidth; }
    qreal marginH() const { return w(compact() ? 20 : 40); }
    qreal marginV() const { return h(20); }
    qreal headerWidth() const { return window.width - 2 * marginH(); }
    bool headerOnOneLine() const { return headerWidth() >= kHeaderOneLineWidth; }
    qreal bannerGap() const { return h(compact() ? 8 : 12); }
    bool scrollTiles() const { return compact() && area.height < kScrollBelowHeight; }
    bool tilesInOneRow() const { return area.width >= kTilesOneRowWidth; }
    qreal tileWidth() const;
    qreal tileHeight() const;
    qreal tileSpacing() const { return tilesInOneRow() ? w(30) : w(45); }
    qreal tileRunSpacing() const { return h(18); }

    // Horizontal and vertical scale factors against the design size.
    qreal sh() const { return w(1); }
    qreal sv() const { return h(1); }
    Q_INVOKABLE qreal w(qreal design) const;
    Q_INVOKABLE qreal h(qreal design) const;

Q_SIGNALS:
    // The window size changed (every property may change).
    void windowChanged();
    // The window or the tile area changed (the tile decisions may change).
    void changed();

private:
    struct Size
    {
        qreal width = 0;
        qreal height = 0;
    };
    Size window{1920, 1080};
    Size area{1840, 880};
};

} // namespace qorvex
