#pragma once
#include <QImage>
#include <QWidget>
#include <memory>
#include <mutex>

#include "platform/image/Image.h"

namespace orvid {

// Shows one picture, for example the latest camera frame under the screens' overlays. Its child
// widgets are drawn over the picture.
class ImageView : public QWidget {
public:
    enum class ContentMode {
        ScaleToFill,  // stretched to the view's bounds
        AspectFill,   // scaled to cover the bounds, proportions kept, the overflow cut off (a preview)
    };

    // The handle a capture thread keeps to show its frames: post from any thread; the latest frame
    // is shown on the GUI thread and frames posted faster than that are skipped. Posting after the
    // view is gone does nothing.
    class Feed {
    public:
        void post(Image frame);

    private:
        friend class ImageView;
        void deliver();

        std::mutex mutex_;
        ImageView* view_ = nullptr;
        Image pending_;
        bool scheduled_ = false;
        std::weak_ptr<Feed> self_;
    };

    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    // GUI thread only.
    const Image& image() const { return image_; }
    void setImage(const Image& image);
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode);
    std::shared_ptr<Feed> feed() const { return feed_; }

    // A Qt picture over the image's pixels (no copy: it is valid while the image lives).
    static QImage toQImage(const Image& image);
    // A copy of a Qt picture with its transparency, as blue, green, red and alpha bytes.
    static Image fromQImage(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image image_;
    ContentMode contentMode_ = ContentMode::AspectFill;
    std::shared_ptr<Feed> feed_;
};

}  // namespace orvid
