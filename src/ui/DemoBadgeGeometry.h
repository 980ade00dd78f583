#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

namespace qorvex {

class Scaling;

// Where the drifting "DEMO" badge sits for a drift progress v in [0, 1]: a circle of 100 design units
// (the smaller of the horizontally and vertically scaled sizes), its top edge 100 + 200 v vertical
// design units below the top of its layout and its right edge 50 + 100 v horizontal design units left
// of the layout's right edge. The view binds `progress` to its animation and places itself by
// `diameter`, `topMargin` and `rightMargin`.
class DemoBadgeGeometry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(qorvex::Scaling *scaling READ scaling WRITE setScaling NOTIFY scalingChanged)
    Q_PROPERTY(qreal diameter READ diameter NOTIFY geometryChanged)
    Q_PROPERTY(qreal topMargin READ topMargin NOTIFY geometryChanged)
    Q_PROPERTY(qreal rightMargin READ rightMargin NOTIFY geometryChanged)

public:
    static constexpr qreal kDesignDiameter = 100;
    static constexpr qreal kDesignTopStart = 100;
    static constexpr qreal kDesignTopTravel = 200;
    static constexpr qreal kDesignRightStart = 50;
    static constexpr qreal kDesignRightTravel = 100;

    struct Placement
    {
        qreal diameter = 0;
        qreal top = 0;   // from the layout's top edge to the badge's top edge
        qreal right = 0; // from the layout's right edge to the badge's right edge
    };

    // The placement at progress v (clamped to [0, 1]; not-a-number counts as 0).
    static Placement placement(qreal v, const Scaling &scaling);
    // The badge's rectangle inside a layout of the given width.
    static QRectF rect(qreal v, const Scaling &scaling, qreal layoutWidth);

    explicit DemoBadgeGeometry(QObject *parent = nullptr);

    qreal progress() const { return v; }
    void setProgress(qreal value);
    Scaling *scaling() const { return scale; }
    void setScaling(Scaling *scaling);

    qreal diameter() const { return current.diameter; }
    qreal topMargin() const { return current.top; }
    qreal rightMargin() const { return current.right; }

    // Makes the type creatable in QML as Qorvex 1.0 DemoBadgeGeometry.
    static void registerQml();

Q_SIGNALS:
    void progressChanged();
    void scalingChanged();
    void geometryChanged();

private:
    void update();

    qreal v = 0;
    QPointer<Scaling> scale;
    QMetaObject::Connection scaleConnection;
    Placement current;
};

} // namespace qorvex
