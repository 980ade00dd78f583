#pragma once

#include <QObject>

namespace qorvex {

// Layout scaling against the 1920 x 1080 design: horizontal sizes and fonts by width / 1920, vertical
// sizes by max(height, 700) / 1080, radii by the smaller of the two. Recomputed when the window resizes.
class Scaling : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal windowWidth READ windowWidth NOTIFY changed)
    Q_PROPERTY(qreal windowHeight READ windowHeight NOTIFY changed)
    Q_PROPERTY(qreal sh READ sh NOTIFY changed)
    Q_PROPERTY(qreal sv READ sv NOTIFY changed)
    Q_PROPERTY(qreal sr READ sr NOTIFY changed)
    Q_PROPERTY(qreal sp READ sp NOTIFY changed)
    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)

public:
    static constexpr qreal kDesignWidth = 1920;
    static constexpr qreal kDesignHeight = 1080;
    static constexpr qreal kMinScaledHeight = 700;
    static constexpr qreal kNarrowWidth = 600;

    explicit Scaling(QObject *parent = nullptr);

    Q_INVOKABLE void setWindowSize(qreal width, qreal height);

    qreal windowWidth() const { return width; }
    qreal windowHeight() const { return height; }
    qreal sh() const { return width / kDesignWidth; }
    qreal sv() const { return qMax(height, kMinScaledHeight) / kDesignHeight; }
    qreal sr() const { return qMin(sh(), sv()); }
    qreal sp() const { return sh(); }
    bool narrow() const { return width < kNarrowWidth; }

    Q_INVOKABLE qreal w(qreal designUnits) const { return designUnits * sh(); }
    Q_INVOKABLE qreal h(qreal designUnits) const { return designUnits * sv(); }
    Q_INVOKABLE qreal r(qreal designUnits) const { return designUnits * sr(); }
    Q_INVOKABLE qreal font(qreal designUnits) const { return designUnits * sp(); }
    // A font size that never shrinks below 60 % of its design size (the matches and plans pages).
    Q_INVOKABLE qreal legibleFont(qreal designUnits) const { return qMax(designUnits * 0.6, font(designUnits)); }

Q_SIGNALS:
    void changed();

private:
    qreal width = kDesignWidth;
    qreal height = kDesignHeight;
};

} // namespace qorvex
