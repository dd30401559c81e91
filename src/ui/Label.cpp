/*
 * Draws word-wrapped, optionally outlined text, centred vertically in a rounded, filled box. The
 * text is laid out with QTextLayout at the widget's width; displayedLines caps the lines at
 * numberOfLines (0 means no cap) and elides the last line shown when text remains. A positive font
 * share makes fitFont size the font from the height on each resize and whenever the share or the
 * line count changes. paintEvent fills the background, then drawLine writes each line either as
 * plain text or as stroked and filled glyph shapes.
 */
#include "ui/Label.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <cmath>
#include <QTextLayout>

namespace orvid {

namespace {
struct LineBreak {
    int start;
    int length;
};

// Where the text breaks into lines of at most `width`, as a text layout wraps it.
std::vector<LineBreak> wrap(const QString& text, const QFont& font, double width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<LineBreak> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.push_back({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    return lines;
}
}  // namespace

Label::Label(QWidget* parent) : QWidget(parent) {}

void Label::setText(const QString& text) {
    text_ = text;
    update();
}

void Label::setTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

void Label::setTextAlignment(Qt::Alignment alignment) {
    // Only the horizontal flags are kept; drawLine always adds vertical centring.
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Label::setNumberOfLines(int lines) {
    numberOfLines_ = std::max(0, lines);
    fitFont();
    update();
}

void Label::setFontShare(double share) {
    fontShare_ = std::max(0.0, share);
    fitFont();
    update();
}

void Label::setOutlined(bool outlined) {
    outlined_ = outlined;
    update();
}

QColor Label::outlineColor() const {
    // Light text gets a dark outline and dark text a light one: lightness 0.8 gives black at alpha
    // 220.
    return textColor_.lightnessF() > 0.5 ? QColor(0, 0, 0, 220) : QColor(255, 255, 255, 220);
}

void Label::resizeEvent(QResizeEvent* event) {
    fitFont();
    QWidget::resizeEvent(event);
}

void Label::fitFont() {
    // A share of 0 leaves the font as it was set.
    if (fontShare_ <= 0 || height() <= 0) return;
    const int lines = std::max(1, numberOfLines_);
    QFont fitted = font();
    // Worked example: share 0.8, height 60 and 2 lines give 0.8 * 60 / 2 = 24 px; the size never
    // drops below 1.
    fitted.setPixelSize(std::max(1, static_cast<int>(std::lround(fontShare_ * height() / lines))));
    setFont(fitted);
}

void Label::setBackgroundColor(const QColor& color) {
    backgroundColor_ = color;
    update();
}

void Label::setCornerRadius(double radius) {
    cornerRadius_ = std::max(0.0, radius);
    update();
}

QStringList Label::displayedLines() const {
    QString text = text_;
    // Newlines become line separators so the layout breaks there; they are turned back into spaces
    // for display.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The width is at least 1, so a label with no size yet still lays out.
    const double width = std::max(1, this->width());
    const std::vector<LineBreak> breaks = wrap(text, font(), width);
    const std::size_t shown =
        numberOfLines_ == 0 ? breaks.size() : std::min<std::size_t>(breaks.size(), numberOfLines_);
    QStringList lines;
    for (std::size_t i = 0; i < shown; ++i) {
        // Only the last line shown is cut, and only when more lines follow: with 5 laid-out lines
        // and a limit of 2, the second line carries the rest of the text, elided.
        const bool cut = i + 1 == shown && shown < breaks.size();
        // The last line shown takes the whole rest of the text, shortened to the width.
        const QString line = cut ? text.mid(breaks[i].start) : text.mid(breaks[i].start, breaks[i].length);
        QString plain = line;
        plain.replace(QChar::LineSeparator, QLatin1Char(' '));
        lines << (cut ? QFontMetricsF(font()).elidedText(plain, Qt::ElideRight, width) : plain).trimmed();
    }
    return lines;
}

void Label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    // Clipping to the rounded outline keeps text and strokes inside the corners.
    painter.setClipPath(outline);
    painter.fillPath(outline, backgroundColor_);

    const QStringList lines = displayedLines();
    const QFontMetricsF metrics(font());
    const double lineHeight = metrics.height();
    // The block of lines is centred; when it is taller than the label, top goes negative and the
    // clip trims both ends.
    double top = (height() - lineHeight * lines.size()) / 2;
    painter.setPen(textColor_);
    painter.setFont(font());
    for (const QString& line : lines) {
        drawLine(painter, line, QRectF(0, top, width(), lineHeight));
        top += lineHeight;
    }
}

void Label::drawLine(QPainter& painter, const QString& line, const QRectF& box) const {
    if (!outlined_) {
        painter.drawText(box, static_cast<int>(alignment_ | Qt::AlignVCenter), line);
        return;
    }
    // The glyphs as one shape, stroked under their fill: the outline's inner half is covered.
    const QFontMetricsF metrics(font());
    const double advance = metrics.horizontalAdvance(line);
    double x = box.left();
    if (alignment_ & Qt::AlignHCenter) x += (box.width() - advance) / 2;
    else if (alignment_ & Qt::AlignRight) x += box.width() - advance;
    // The font's height is centred in the box, and the ascent then places the baseline.
    const double baseline = box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent();
    QPainterPath glyphs;
    glyphs.addText(QPointF(x, baseline), font(), line);
    // The outline is 8% of the pixel size, at least 1.5: a 30 px font gives 2.4. The pen is twice
    // that, so after the fill, about 2.4 px shows outside the glyphs.
    const double outline = std::max(1.5, QFontInfo(font()).pixelSize() * 0.08);
    painter.strokePath(glyphs, QPen(outlineColor(), 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(glyphs, textColor_);
}

}  // namespace orvid
