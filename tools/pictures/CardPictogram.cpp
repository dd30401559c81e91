/*
 * Paints the two faces of an identity-card pictogram into transparent ARGB images using only
 * filled and stroked rounded shapes. Each of front() and back() creates its own image and an
 * inactive painter and hands both to blankCard(). blankCard() begins the painter on the image and
 * leaves it clipped to the rounded card. Fields and bars are then laid out at fixed pixel
 * positions. drawBorder() must come last: it lifts the clip and strokes the edge over everything
 * else, and the caller then ends the painter.
 */
#include "CardPictogram.h"

#include <QPainter>
#include <QPainterPath>

#include <string_view>

namespace orvid::pictures {

namespace {

const QColor cardFill(0xEA, 0xF2, 0xFB);
const QColor cardBorder(0x2F, 0x5D, 0x8A);
const QColor header(0x2F, 0x6F, 0xB0);
const QColor label(0x90, 0xA4, 0xAE);
const QColor value(0x37, 0x47, 0x4F);
const QColor photoFill(0xCF, 0xD8, 0xDC);
const QColor silhouette(0x78, 0x90, 0x9C);
const QColor white(0xFF, 0xFF, 0xFF);

// Leaves a 6-pixel margin inside the 400 x 250 image, so the 4-pixel border stroke, centred on
// this edge, stays inside the image.
const QRectF cardArea(6, 6, 388, 238);

// Used for the fill, the clip and the final border, so all three line up exactly.
QPainterPath cardShape() {
    QPainterPath shape;
    shape.addRoundedRect(cardArea, 18, 18);
    return shape;
}

// The card with its coloured header band; the painter is left clipped to the card.
void blankCard(QPainter& painter, QImage& image) {
    image.fill(Qt::transparent);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(cardFill);
    painter.drawPath(cardShape());
    painter.setClipPath(cardShape());
    painter.setBrush(header);
    // Spans the full image width, but the card clip trims it to the card's rounded top, so the
    // band shows from y 6 to 44.
    painter.drawRect(QRectF(0, 0, image.width(), 44));
    painter.setBrush(white);
    // Both white bars are centred on x 200: 120 + 160 / 2 and 150 + 100 / 2.
    painter.drawRoundedRect(QRectF(120, 14, 160, 8), 4, 4);
    painter.drawRoundedRect(QRectF(150, 27, 100, 6), 3, 3);
}

void drawBar(QPainter& painter, const QColor& colour, double x, double y, double length, double thickness) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // A corner radius of half the thickness gives fully rounded ends.
    painter.drawRoundedRect(QRectF(x, y, length, thickness), thickness / 2, thickness / 2);
}

// A grey label above a dark value, as the printed fields of a card.
void drawField(QPainter& painter, double x, double y, double labelLength, double valueLength) {
    drawBar(painter, label, x, y, labelLength, 7);
    drawBar(painter, value, x, y + 12, valueLength, 11);
}

void drawBorder(QPainter& painter) {
    // With the clip still on, the card path would cut off the outer half of the stroke and the
    // border would look thinner.
    painter.setClipping(false);
    painter.setPen(QPen(cardBorder, 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(cardShape());
}

void drawPhoto(QPainter& painter) {
    const QRectF box(24, 62, 104, 136);
    painter.setPen(QPen(label, 3));
    painter.setBrush(photoFill);
    painter.drawRoundedRect(box, 8, 8);
    // save() and restore() undo the tighter intersected clip, so later drawing is clipped to the
    // card again, not to the photo box.
    painter.save();
    QPainterPath inside;
    inside.addRoundedRect(box.adjusted(2, 2, -2, -2), 6, 6);
    painter.setClipPath(inside, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    painter.setBrush(silhouette);
    painter.drawEllipse(QPointF(76, 114), 25, 29);
    // The shoulders reach y 236, below the box bottom at 198, and the inner clip cuts them at the
    // frame; both ellipses are centred on x 76, the box's middle.
    painter.drawEllipse(QPointF(76, 196), 46, 40);
    painter.restore();
}

// One character cell of the machine-readable zone: a filler chevron or a block standing for a
// letter or digit.
void drawZoneCharacter(QPainter& painter, char character, double x, double y) {
    if (character == '<') {
        painter.setPen(QPen(value, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QPointF points[] = {{x + 8, y + 2}, {x + 2, y + 8}, {x + 8, y + 14}};
        painter.drawPolyline(points, 3);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(value);
    // With narrow 3, 'I' and '1' become a block at x + 4 that is 2 wide; every other character
    // gets a block at x + 1 that is 8 wide.
    const double narrow = character == 'I' || character == '1' ? 3 : 0;
    painter.drawRoundedRect(QRectF(x + 1 + narrow, y + 1, 8 - 2 * narrow, 14), 1.5, 1.5);
}

void drawMachineZone(QPainter& painter) {
    const QRectF zone(14, 142, 372, 90);
    painter.setPen(QPen(label, 2));
    painter.setBrush(white);
    painter.drawRoundedRect(zone, 8, 8);
    constexpr std::string_view lines[] = {
        "IDMAR0123456<7<<<<<<<<<<<<<<<<",
        "9001018M3012314MAR<<<<<<<<<<<4",
        "DOE<<JANE<<<<<<<<<<<<<<<<<<<<<",
    };
    // Cells are 12 apart across and 26 down: the 30th character of the third row sits at x 22 + 12
    // * 29 = 370, y 152 + 26 * 2 = 204, inside the zone, which ends at x 386 and y 232.
    for (std::size_t row = 0; row < std::size(lines); ++row)
        for (std::size_t column = 0; column < lines[row].size(); ++column)
            drawZoneCharacter(painter, lines[row][column], 22 + 12.0 * column, 152 + 26.0 * row);
}

}  // namespace

QImage CardPictogram::front() {
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter;
    // Everything drawn from here until drawBorder() stays within the card clip.
    blankCard(painter, image);
    drawPhoto(painter);
    drawField(painter, 146, 64, 60, 150);
    drawField(painter, 146, 98, 48, 120);
    drawField(painter, 146, 132, 70, 96);
    drawField(painter, 146, 166, 40, 180);
    drawBar(painter, label, 146, 206, 220, 7);
    drawBorder(painter);
    painter.end();
    return image;
}

QImage CardPictogram::back() {
    QImage image(width, height, QImage::Format_ARGB32);
    QPainter painter;
    blankCard(painter, image);
    drawField(painter, 24, 56, 56, 170);
    drawField(painter, 24, 90, 80, 130);
    drawField(painter, 230, 90, 50, 120);
    drawBar(painter, label, 230, 60, 140, 7);
    // The zone fills y 142 to 232, below the lowest value bar above it, which ends at y 113.
    drawMachineZone(painter);
    drawBorder(painter);
    painter.end();
    return image;
}

}  // namespace orvid::pictures
