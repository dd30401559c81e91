/*
 * Draws one frame of the spinner for a given step and lists the flat colours a frame is built
 * from. A spoke's shade depends only on how many steps it trails the step's leading spoke, running
 * from the lead colour at 0 to the faint colour at 6 or more. That is why colours() returns the
 * plate, the border and the seven shades at sixths between lead and faint.
 */
#include "LoadingSpinner.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace orvid::pictures {

namespace {

const QColor plate(0xFF, 0xFF, 0xFF);
const QColor border(0xCF, 0xD8, 0xDC);
const QColor lead(0x1E, 0x88, 0xE5);
const QColor faint(0xE3, 0xF2, 0xFD);

QColor between(const QColor& from, const QColor& to, double share) {
    const auto mix = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

}  // namespace

QImage LoadingSpinner::draw(int step) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 3));
    painter.setBrush(plate);
    // Inset by 2 so the 3-pixel border stays inside the image.
    painter.drawRoundedRect(QRectF(2, 2, width - 4, height - 4), 20, 20);

    const QPointF centre(width / 2.0, height / 2.0);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // How many steps behind the leading spoke this one is: the trail fades out.
        const int behind = ((step - spoke) % spokes + spokes) % spokes;
        // Spoke 0 points up; because y grows downward, rising angles run clockwise.
        const double angle = 2 * std::numbers::pi * spoke / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.setPen(
            QPen(between(lead, faint, std::min(1.0, behind / 6.0)), 7, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + direction * 17, centre + direction * 32);
    }
    return image;
}

std::vector<QRgb> LoadingSpinner::colours() {
    std::vector<QRgb> palette{plate.rgb(), border.rgb()};
    for (int share = 0; share <= 6; ++share) palette.push_back(between(lead, faint, share / 6.0).rgb());
    return palette;
}

}  // namespace orvid::pictures
