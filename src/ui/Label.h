#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace orvid {

// A text view: the text wrapped at word boundaries into at most a number of lines, the last shown
// line cut with an ellipsis when text remains, the lines centred vertically. An optional background
// with rounded corners cuts everything drawn at its corners. The font may follow the label's height,
// and the text may carry an outline that keeps it legible over any picture.
class Label : public QWidget {
public:
    explicit Label(QWidget* parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString& text);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    // Left, centre or right; the vertical placement is always centred.
    Qt::Alignment textAlignment() const { return alignment_; }
    void setTextAlignment(Qt::Alignment alignment);
    // 0: as many lines as the text needs. A new label shows one line.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    QColor backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const QColor& color);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    // The font's pixel size follows the label's height: `share` of the height of one line (the
    // height over the number of lines), at every change of size. 0 keeps the font as it is set.
    double fontShare() const { return fontShare_; }
    void setFontShare(double share);
    // A thin outline around the glyphs, black around light text and white around dark text, so
    // that the text in its own colour reads over a light document as over a dark room.
    bool isOutlined() const { return outlined_; }
    void setOutlined(bool outlined);
    QColor outlineColor() const;

    // The lines as they are drawn at the label's current width, ellipsis included.
    QStringList displayedLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitFont();
    void drawLine(QPainter& painter, const QString& line, const QRectF& box) const;

    QString text_;
    QColor textColor_{Qt::black};
    Qt::Alignment alignment_ = Qt::AlignLeft;
    int numberOfLines_ = 1;
    QColor backgroundColor_{Qt::transparent};
    double cornerRadius_ = 0;
    double fontShare_ = 0;
    bool outlined_ = false;
};

}  // namespace orvid
