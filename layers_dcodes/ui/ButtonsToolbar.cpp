#include "layers_dcodes/ui/ButtonsToolbar.h"

#include <QAction>
#include <QIconEngine>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>

#include <utility>

ButtonsToolbar::ButtonsToolbar(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

bool ButtonsToolbar::create(QMainWindow* frame, unsigned id) {
    frame_ = frame;
    setObjectName(QString("bar%1").arg(id));
    return true;
}

// The three images of one button, made from the icon source when the button first shows (or
// the lists are first asked for), so that a bar that stays hidden draws nothing.
struct ButtonsToolbar::IMAGES {
    ButtonsToolbar::ICON_SOURCE icons;
    BUTTON_RECORD record;
    int size = 0;
    bool made = false;
    QPixmap normal, disabled, hot;

    void make() {
        if (made)
            return;
        made = true;
        normal = icons(record.icon, size);
        disabled = record.disabled_icon ? icons(record.disabled_icon, size) : normal;
        hot = record.hot_icon ? icons(record.hot_icon, size) : normal;
    }
};

namespace {

// Image i of the three lists for button i: the normal one, the disabled one and the hot one
// (shown under the mouse); any other state shows the normal one.
class ButtonImageEngine : public QIconEngine {
public:
    explicit ButtonImageEngine(std::shared_ptr<ButtonsToolbar::IMAGES> images)
        : images_(std::move(images)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPixmap image = pixmap(rect.size(), mode, state);
        const QSize shown = image.size().scaled(rect.size(), Qt::KeepAspectRatio);
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2,
                                                          (rect.height() - shown.height()) / 2),
                                  shown),
                            image);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        images_->make();
        const QPixmap& image = mode == QIcon::Disabled ? images_->disabled
                               : mode == QIcon::Active ? images_->hot
                                                       : images_->normal;
        // Never larger than it was made; smaller when a smaller one is asked for.
        if (image.isNull() || (image.width() <= size.width() && image.height() <= size.height()))
            return image;
        return image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QSize made(images_->size, images_->size);
        return made.boundedTo(size);
    }
    QIconEngine* clone() const override { return new ButtonImageEngine(images_); }
    QString key() const override { return QStringLiteral("ButtonsToolbarImage"); }

private:
    std::shared_ptr<ButtonsToolbar::IMAGES> images_;
};

} // namespace

ButtonsToolbar::~ButtonsToolbar() = default;

int ButtonsToolbar::load_buttons(const BUTTON_RECORD* table, int size, const ICON_SOURCE& icons,
                                 const ACTION_SOURCE& actions) {
    setIconSize(QSize(size, size));
    images_.clear();
    normal_.clear();
    disabled_.clear();
    hot_.clear();
    for (const BUTTON_RECORD* r = table; r && r->command != 0; ++r) {
        auto images = std::make_shared<IMAGES>();
        images->icons = icons;
        images->record = *r;
        images->size = size;
        images_.push_back(images);
    }
    for (const std::shared_ptr<IMAGES>& images : images_) {
        QAction* action = actions(images->record.command);
        if (!action)
            continue;
        action->setIcon(QIcon(new ButtonImageEngine(images)));
        addAction(action);
    }
    adjustSize();
    if (frame_ && frame_->layout())
        frame_->layout()->invalidate();
    return 1;
}

void ButtonsToolbar::make_image_lists() const {
    if (normal_.size() == images_.size())
        return;
    normal_.clear();
    disabled_.clear();
    hot_.clear();
    for (const std::shared_ptr<IMAGES>& images : images_) {
        images->make();
        normal_.push_back(images->normal);
        disabled_.push_back(images->disabled);
        hot_.push_back(images->hot);
    }
}
