#pragma once
#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace orvid {

// A text view: the text wrapped at word boundaries into at most a number of lines, the last shown
// line cut with an ellipsis when text remains, the lines centred vertically. An optional background
// with rounded corners cuts everything drawn at its corners.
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

    // The lines as they are drawn at the label's current width, ellipsis included.
    QStringList displayedLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor textColor_{Qt::black};
    Qt::Alignment alignment_ = Qt::AlignLeft;
    int numberOfLines_ = 1;
    QColor backgroundColor_{Qt::transparent};
    double cornerRadius_ = 0;
};

}  // namespace orvid
