/*
 * Paints a face pictogram on a round badge into a transparent ARGB image, shaped by a pose and
 * optionally marked with a curved arrow. draw() paints the badge, head, features and arrow in that
 * order, each over the previous. Head and features both read the pose's turn, and the features
 * also read eyesOpen and smile, so the same values bend the outline, hair, eyes, nose and mouth
 * together. The geometry hangs off the fixed head centre (100, 94) and the arrow height 176.
 */
#include "FacePictogram.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orvid::pictures {

namespace {

const QColor outline(0x26, 0x32, 0x38);
const QColor skin(0xF6, 0xC8, 0x9F);
const QColor hair(0x5D, 0x40, 0x37);
const QColor badge(0xFF, 0xFF, 0xFF);
const QColor ring(0x90, 0xCA, 0xF9);
const QColor accent(0x1E, 0x88, 0xE5);
const QColor mouth(0xC6, 0x28, 0x28);

constexpr double centreX = 100;
constexpr double centreY = 94;
constexpr double headHeight = 114;
constexpr double lineWidth = 6;

// Round caps and joins soften the ends and corners of the thick strokes; the width defaults to
// lineWidth.
QPen thickPen(const QColor& colour, double width = lineWidth) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawBadge(QPainter& painter) {
    painter.setPen(thickPen(ring, 5));
    painter.setBrush(badge);
    painter.drawEllipse(QPointF(100, 100), 95, 95);
}

// The head narrows as it turns; the features slide towards the side it turns to.
double headWidth(double turn) { return 94 - 12 * std::abs(turn); }

void drawHead(QPainter& painter, const FacePose& pose) {
    const double width = headWidth(pose.turn);
    const QRectF head(centreX - width / 2, centreY - headHeight / 2, width, headHeight);
    // The ear on the side turned away from the viewer shows.
    if (std::abs(pose.turn) > 0.2) {
        // A positive turn shows the ear on the left (side -1): at turn 0.5 the head is 88 wide and
        // the ear sits at x 100 - 42 = 58.
        const double side = pose.turn > 0 ? -1 : 1;
        painter.setPen(thickPen(outline));
        painter.setBrush(skin);
        // Drawn before the head so the head ellipse covers the ear's inner half.
        painter.drawEllipse(QPointF(centreX + side * (width / 2 - 2), centreY + 4), 10, 16);
    }
    painter.setPen(thickPen(outline));
    painter.setBrush(skin);
    painter.drawEllipse(head);

    // Hair: the top of the head, parted towards the side the face turns to.
    QPainterPath cap;
    cap.moveTo(head.left() + 4, centreY - 14);
    cap.cubicTo(head.left() + 2, head.top() - 6, head.right() - 2, head.top() - 6, head.right() - 4,
                centreY - 14);
    // The return curve dips to head.top() + 22 under a control point moved 24 pixels per unit of
    // turn, so the hair's lower edge bows off-centre like a parting; at turn 0 the control sits at
    // x 100.
    cap.quadTo(centreX + pose.turn * 24, head.top() + 22, head.left() + 4, centreY - 14);
    painter.setBrush(hair);
    // Still uses the outline pen set for the head, so the hair gets the same 6-pixel edge.
    painter.drawPath(cap);
}

void drawEye(QPainter& painter, QPointF centre, double widthScale, double open) {
    const double halfWidth = 8 * widthScale;
    if (open < 0.2) {
        painter.setPen(thickPen(outline, 5));
        painter.drawLine(QPointF(centre.x() - halfWidth - 1, centre.y() + 2),
                         QPointF(centre.x() + halfWidth + 1, centre.y() + 2));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(outline);
    // The height follows openness: open 0.5 gives a vertical radius of 5, against 8 across at full
    // width.
    painter.drawEllipse(centre, halfWidth, 10 * open);
}

void drawFeatures(QPainter& painter, const FacePose& pose) {
    // Turn 0.5 gives shift 9, spread 15.3 and a right-eye scale of 0.8, so the eyes sit at x 93.7
    // and 115.3.
    const double shift = pose.turn * 18;
    const double eyeY = centreY + 2;
    const double eyeSpread = 18 * (1 - 0.3 * std::abs(pose.turn));
    const double leftScale = 1 - 0.4 * std::max(0.0, -pose.turn);  // the far eye looks narrower
    const double rightScale = 1 - 0.4 * std::max(0.0, pose.turn);
    drawEye(painter, QPointF(centreX - eyeSpread + shift, eyeY), leftScale, pose.eyesOpen);
    drawEye(painter, QPointF(centreX + eyeSpread + shift, eyeY), rightScale, pose.eyesOpen);

    // Nose: a short hook pointing the way the face turns.
    const double noseX = centreX + shift * 1.3;
    // Only a turn below -0.05 flips the hook left, so a face held nearly straight keeps its nose
    // pointing right.
    const double direction = pose.turn < -0.05 ? -1 : 1;
    QPainterPath nose;
    nose.moveTo(noseX, eyeY + 8);
    // The hook is 4 pixels across at turn 0 and 10 at turn ±1.
    nose.lineTo(noseX + direction * (4 + 6 * std::abs(pose.turn)), eyeY + 22);
    nose.lineTo(noseX, eyeY + 24);
    painter.setPen(thickPen(outline, 4));
    // Clearing the brush here also leaves the mouth path unfilled unless the smile branch below
    // sets a brush.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(nose);

    // Mouth: a straight line that bends into a smile and opens.
    const double mouthX = centreX + shift * 1.1;
    const double mouthY = centreY + 38;
    // At turn 0 the half-width is 15 with no smile and 23 at smile 1; turn ±1 narrows it by a
    // quarter.
    const double halfWidth = (15 + 8 * pose.smile) * (1 - 0.25 * std::abs(pose.turn));
    QPainterPath lips;
    lips.moveTo(mouthX - halfWidth, mouthY - 4 * pose.smile);
    // With smile 0 both ends and the control point lie on mouthY, giving a straight line; at smile
    // 1 the ends rise to mouthY - 4 and the control drops to mouthY + 22, bending the line into a
    // smile.
    lips.quadTo(mouthX, mouthY + 22 * pose.smile, mouthX + halfWidth, mouthY - 4 * pose.smile);
    if (pose.smile > 0.6) {
        // A broad smile closes the path back along a shallower upper lip and fills it red, showing
        // an open mouth.
        lips.quadTo(mouthX, mouthY + 2, mouthX - halfWidth, mouthY - 4 * pose.smile);
        painter.setBrush(mouth);
    }
    painter.setPen(thickPen(outline, 5));
    painter.drawPath(lips);
}

// Below the chin: the head ends at y 94 + 57 = 151.
constexpr double arrowY = 176;

void drawArrowHead(QPainter& painter, double direction, double tipX) {
    QPainterPath head;
    // The three corners form a filled triangle whose tip lies 6 pixels past tipX in the arrow's
    // direction.
    head.moveTo(tipX + direction * 6, arrowY - 10);
    head.lineTo(tipX - direction * 10, arrowY - 20);
    head.lineTo(tipX - direction * 6, arrowY + 4);
    head.closeSubpath();
    painter.setPen(thickPen(accent, 3));
    painter.setBrush(accent);
    painter.drawPath(head);
}

// A curved arrow under the chin from `fromX` to `toX`, with a head at the end and, when asked,
// at the start too.
void drawArrow(QPainter& painter, double fromX, double toX, bool bothEnds) {
    QPainterPath shaft;
    shaft.moveTo(fromX, arrowY - 8);
    // The control point at arrowY + 10 makes the shaft sag between its ends.
    shaft.quadTo((fromX + toX) / 2, arrowY + 10, toX, arrowY - 8);
    painter.setPen(thickPen(accent, 6));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shaft);
    // The left hint runs from 112 to 48, so direction is -1 and the head points left.
    const double direction = toX > fromX ? 1 : -1;
    drawArrowHead(painter, direction, toX);
    // The start head faces the opposite way, back past fromX.
    if (bothEnds) drawArrowHead(painter, -direction, fromX);
}

}  // namespace

QImage FacePictogram::draw(const FacePose& pose, TurnHint hint) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBadge(painter);
    drawHead(painter, pose);
    drawFeatures(painter, pose);
    // A hint other than these three adds no arrow.
    if (hint == TurnHint::left) drawArrow(painter, 112, 48, false);
    if (hint == TurnHint::right) drawArrow(painter, 88, 152, false);
    if (hint == TurnHint::both) drawArrow(painter, 48, 152, true);
    return image;
}

// Each drawing colour appears once as an opaque QRgb, in the fixed order of this list.
std::vector<QRgb> FacePictogram::colours() {
    std::vector<QRgb> palette;
    for (const QColor& colour : {badge, outline, skin, hair, ring, accent, mouth})
        palette.push_back(colour.rgb());
    return palette;
}

}  // namespace orvid::pictures
