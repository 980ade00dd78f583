#pragma once

#include "platform/Page.h"

#include <QVariantList>
#include <QVariantMap>

namespace qorvex {

class Preferences;

// The language page's sizes for a window, in logical pixels (design units already scaled).
struct LanguagePageLayout
{
    bool narrow = false;      // window narrower than 600
    qreal sideMargin = 0;     // 20, scaled horizontally
    qreal discDiameter = 0;   // 520 narrow / 1000, scaled horizontally
    qreal discBlur = 100;     // Gaussian deviation of the discs, unscaled
    qreal discOverhang = 0;   // 16 % of the diameter, past the corner
    qreal logoSize = 0;       // 240 narrow / 300, scaled horizontally
    qreal logoGap = 0;        // 64 narrow / 80, scaled vertically
    qreal titleDesignSize = 0; // 28 narrow / 40
    qreal titleFontSize = 0;  // titleDesignSize scaled as a font
    qreal titleLetterSpacing = 1.5;
    qreal titleGap = 0;       // 40 narrow / 80, scaled vertically
    qreal tileSpacing = 0;    // 36 narrow / 50 between tiles and rows, scaled horizontally
    qreal tileSideSpace = 0;  // 24 narrow / 50 at each side of a tile, scaled horizontally
    qreal tileWidth = 0;      // 46 % of the window width when narrow, else 240 scaled horizontally
    qreal flagAreaHeight = 0; // 0.72 x tile width
    qreal flagCircle = 0;     // 0.92 x flag area height
    qreal flagBorder = 0;     // 2, scaled horizontally
    qreal shadowBlur = 0;     // 12, scaled as a radius
    qreal shadowOffset = 0;   // 6 down, scaled vertically
    qreal labelGap = 0;       // 12, scaled vertically
    qreal labelFontSize = 0;  // 18 narrow / 20, scaled as a font
    int tilesPerRow = 1;      // how many tiles (with their side space) fit in one row of the column

    static LanguagePageLayout forWindow(qreal windowWidth, qreal windowHeight, int tileCount = 4);
    QVariantMap toMap() const;
};

// The page on which the user picks the interface language. Choosing one stores it, switches the
// interface language at once and opens the profiles screen with an empty history.
class Choselang : public Page
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pages are made in C++")
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)

public:
    // store: the preferences to write (the process-wide store when null).
    explicit Choselang(Preferences *store = nullptr, QObject *parent = nullptr);

    QString pageKind() const override { return QStringLiteral("Choselang"); }
    QUrl viewSource() const override;

    // The fixed table, in the order shown: records with `name`, `native` (the label), `code` (the
    // language stored and switched to) and `flag` (ISO 3166-1 alpha-2 code of the flag).
    static QVariantList languageTable();
    QVariantList languages() const { return languageTable(); }

    // Stores `code` under selected_language, then true under has_seen_language_page; switches the
    // interface language; clears the history into the profiles screen (fade, 800 ms). When storing
    // fails it logs "Error saving language: " and the error, and the page stays.
    Q_INVOKABLE void _onLanguageSelected(const QVariantMap &language);

    Q_INVOKABLE QVariantMap layoutFor(qreal windowWidth, qreal windowHeight) const;
    // The bundled flag image of an ISO 3166-1 alpha-2 code (any case).
    Q_INVOKABLE QUrl flagSource(const QString &flag) const;

    static constexpr int kProfilesFadeMs = 800;

private:
    Preferences &store() const;

    Preferences *preferences;
};

} // namespace qorvex
