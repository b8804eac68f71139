/*
 * Gives each command an icon from one of three sources: the desktop theme, a picture drawn here,
 * or a tile with the command's initials. The icon engine picks the source when a button first
 * paints and caches the pixmaps it makes by size and mode. COMMAND_PICTURES_AHEAD can paint the
 * pictures for one size on a second thread beforehand, and the engine reaches it through a global
 * pointer and takes what matches. The table of pictures is constant, so pointers into it stay
 * valid for the whole run and may be read by both threads.
 */
#include "app/command_icons.h"

#include "app/start_thread.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// The pictures we draw ourselves.
enum class PICTURE {
    page, folder, disk, printer, scissors, two_pages, clipboard, undo, cross, magnifier,
    magnifier_plus, fit, arrow_left, arrow_right, arrow_up, arrow_down, home, rotate,
    mirror_x, mirror_y, letter_t, select_all, pointer, move, grid, clear, invert,
};

struct COMMAND_PICTURE {
    unsigned id;
    const char* theme; // freedesktop icon name
    PICTURE picture;
};

constexpr COMMAND_PICTURE k_pictures[] = {
    {57600, "document-new", PICTURE::page},
    {57601, "document-open", PICTURE::folder},
    {57603, "document-save", PICTURE::disk},
    {57607, "document-print", PICTURE::printer},
    {57635, "edit-cut", PICTURE::scissors},
    {57634, "edit-copy", PICTURE::two_pages},
    {57637, "edit-paste", PICTURE::clipboard},
    {57643, "edit-undo", PICTURE::undo},
    {32829, "edit-delete", PICTURE::cross},
    {57642, "edit-select-all", PICTURE::select_all},
    {1232, "edit-clear", PICTURE::clear},
    {1106, "edit-select-invert", PICTURE::invert},
    {32814, "edit-select", PICTURE::pointer},
    {32831, "transform-move", PICTURE::move},
    {32862, "edit-copy", PICTURE::two_pages},
    {32863, "object-rotate-right", PICTURE::rotate},
    {32892, "object-flip-horizontal", PICTURE::mirror_x},
    {32893, "object-flip-vertical", PICTURE::mirror_y},
    {32836, "insert-text", PICTURE::letter_t},
    {32811, "zoom-fit-best", PICTURE::fit},
    {32810, "zoom-fit-best", PICTURE::fit},
    {1336, "zoom-in", PICTURE::magnifier_plus},
    {32816, "zoom-select", PICTURE::magnifier},
    {32901, "go-home", PICTURE::home},
    {32894, "go-previous", PICTURE::arrow_left},
    {32896, "go-next", PICTURE::arrow_right},
    {32898, "go-up", PICTURE::arrow_up},
    {32899, "go-down", PICTURE::arrow_down},
    {32789, "view-grid", PICTURE::grid},
};

// Null means that the command has no picture of its own; callers then fall back to the initials
// tile.
const COMMAND_PICTURE* find_picture(unsigned id) {
    for (const COMMAND_PICTURE& p : k_pictures)
        if (p.id == id)
            return &p;
    return nullptr;
}

// The command's initials (or its id's last digits) for its tile.
QString tile_initials(unsigned id, const QString& text) {
    // "&Zoom In..." loses its mark and dots and gives "ZI". Words that begin with another sign are
    // passed over, and words after the second initial add nothing.
    QString initials;
    for (const QString& word :
         QString(text).remove('&').remove("...").split(' ', Qt::SkipEmptyParts))
        if (initials.size() < 2 && word[0].isLetterOrNumber())
            initials += word[0].toUpper();
    // A text without a usable word still needs a tile: id 33151 shows "51", and 32805 shows "5".
    if (initials.isEmpty())
        initials = QString::number(id % 100);
    return initials;
}

// The initials tile: the command's initials on a tile whose colour follows the id, painted on a
// transparent square of `size` pixels.
void paint_initials_tile(QPainter& painter, unsigned id, const QString& initials, int size) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The hue is a fixed function of the id, so a command keeps its colour from run to run: 33151
    // * 37 % 360 is 67. Neighbouring ids lie 37 degrees apart on the colour circle and are easy to
    // tell apart.
    painter.setBrush(QColor::fromHsv(int(id * 37 % 360), 110, 200));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont font = painter.font();
    // The letters take 9/20 of the tile, 9 pixels at size 20. At size 12 that would be 5, so the
    // lower limit of 6 applies.
    font.setPixelSize(std::max(6, size * 9 / 20));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initials);
}

QPixmap initials_tile(unsigned id, const QString& text, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint_initials_tile(painter, id, tile_initials(id, text), size);
    return pixmap;
}

// An arrow head at `tip` pointing along (dx, dy), of length `len`.
void arrow_head(QPainter& p, QPointF tip, double dx, double dy, double len) {
    const double n = std::hypot(dx, dy);
    // A zero direction has no head to draw, and dividing by its length would give invalid
    // coordinates.
    if (n == 0)
        return;
    dx /= n;
    dy /= n;
    const QPointF back(tip.x() - dx * len, tip.y() - dy * len);
    // The side vector is perpendicular to the direction, so the base is 1.2 times as wide as the
    // head is long. Tip (12, 2), direction (0, -1) and length 5 give the base corners (15, 7) and
    // (9, 7).
    const QPointF side(-dy * len * 0.6, dx * len * 0.6);
    p.drawPolygon(QPolygonF({tip, back + side, back - side}));
}

// Draws the picture in a 24-unit square (scaled to the size).
void draw_picture(QPainter& p, PICTURE picture) {
    // The cases change the pen, brush and font without restoring them. That works because both
    // callers' painters are made for a single picture; a painter shared by several would carry the
    // changes over.
    const QColor ink(40, 40, 40), paper(250, 250, 250), blue(60, 110, 190), yellow(230, 190, 70),
        red(200, 50, 50);
    QPen pen(ink, 1.6);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // A sheet with its top right corner cut by 4 units: for the rectangle (5, 2, 14, 20) the cut
    // runs from (15, 2) to (19, 6).
    const auto page = [&](QRectF r) {
        QPainterPath path;
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right() - 4, r.top());
        path.lineTo(r.right(), r.top() + 4);
        path.lineTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.closeSubpath();
        p.setBrush(paper);
        p.drawPath(path);
    };
    switch (picture) {
    case PICTURE::page:
        page(QRectF(5, 2, 14, 20));
        break;
    case PICTURE::folder:
        p.setBrush(yellow);
        p.drawPolygon(QPolygonF({{2, 6}, {9, 6}, {11, 8}, {22, 8}, {22, 20}, {2, 20}}));
        break;
    case PICTURE::disk:
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.drawRect(QRectF(6, 14, 12, 7));
        break;
    case PICTURE::printer:
        p.setBrush(paper);
        p.drawRect(QRectF(7, 2, 10, 7));
        p.setBrush(QColor(150, 150, 150));
        p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 15, 10, 7));
        break;
    case PICTURE::scissors:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 15, 6, 6));
        p.drawEllipse(QRectF(15, 15, 6, 6));
        p.drawLine(QPointF(8, 16), QPointF(17, 3));
        p.drawLine(QPointF(16, 16), QPointF(7, 3));
        break;
    case PICTURE::two_pages:
        page(QRectF(3, 2, 12, 15));
        // Drawn second, so its paper fill covers part of the first sheet and the two look stacked.
        page(QRectF(9, 7, 12, 15));
        break;
    case PICTURE::clipboard:
        p.setBrush(QColor(180, 140, 90));
        p.drawRoundedRect(QRectF(4, 4, 16, 18), 2, 2);
        p.setBrush(paper);
        p.drawRect(QRectF(7, 8, 10, 11));
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(9, 2, 6, 4));
        break;
    case PICTURE::undo: {
        p.setBrush(Qt::NoBrush);
        QPainterPath path;
        path.moveTo(7, 9);
        path.cubicTo(12, 4, 21, 7, 20, 14);
        path.cubicTo(19, 19, 14, 20, 11, 19);
        p.drawPath(path);
        // The curve needed an empty brush, or its path would have been filled; the head is a solid
        // shape and needs the ink back.
        p.setBrush(ink);
        arrow_head(p, QPointF(4, 11), -1, 1, 6);
        break;
    }
    case PICTURE::cross:
        p.setPen(QPen(red, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(19, 19));
        p.drawLine(QPointF(19, 5), QPointF(5, 19));
        break;
    case PICTURE::magnifier:
    case PICTURE::magnifier_plus:
        p.setBrush(paper);
        p.drawEllipse(QRectF(3, 3, 13, 13));
        p.setPen(QPen(ink, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(14.5, 14.5), QPointF(21, 21));
        // Both magnifiers share the lens and handle. The plus is centred on (9.5, 9.5), the middle
        // of the lens, and needs the thin pen again after the thick handle.
        if (picture == PICTURE::magnifier_plus) {
            p.setPen(QPen(ink, 1.6));
            p.drawLine(QPointF(6, 9.5), QPointF(13, 9.5));
            p.drawLine(QPointF(9.5, 6), QPointF(9.5, 13));
        }
        break;
    case PICTURE::fit:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(6, 6, 12, 12));
        p.setBrush(ink);
        // Each tuple is a corner and the outward diagonal towards it; arrow_head scales the
        // diagonal to unit length, so 1 and -1 are enough here.
        for (const auto& [tip, dx, dy] :
             {std::tuple{QPointF(2, 2), -1.0, -1.0}, std::tuple{QPointF(22, 2), 1.0, -1.0},
              std::tuple{QPointF(2, 22), -1.0, 1.0}, std::tuple{QPointF(22, 22), 1.0, 1.0}})
            arrow_head(p, tip, dx, dy, 5);
        break;
    case PICTURE::arrow_left:
    case PICTURE::arrow_right:
    case PICTURE::arrow_up:
    case PICTURE::arrow_down: {
        // One drawing serves four directions, with y growing downwards. For the right arrow (1, 0)
        // the shaft runs from (5, 12) to (15, 12) and the head from 13 to its tip at 21, so the
        // two overlap without a gap.
        const double dx = picture == PICTURE::arrow_left ? -1 : picture == PICTURE::arrow_right ? 1 : 0;
        const double dy = picture == PICTURE::arrow_up ? -1 : picture == PICTURE::arrow_down ? 1 : 0;
        p.setPen(QPen(blue, 3.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12 - 7 * dx, 12 - 7 * dy), QPointF(12 + 3 * dx, 12 + 3 * dy));
        // The wide shaft pen would otherwise outline the head too and make it larger.
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        arrow_head(p, QPointF(12 + 9 * dx, 12 + 9 * dy), dx, dy, 8);
        break;
    }
    case PICTURE::home:
        p.setBrush(paper);
        p.drawPolygon(QPolygonF({{12, 3}, {21, 11}, {19, 11}, {19, 21}, {5, 21}, {5, 11}, {3, 11}}));
        p.setBrush(blue);
        p.drawRect(QRectF(10, 14, 4, 7));
        break;
    case PICTURE::rotate: {
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree. The arc starts at 90 degrees, the top,
        // and the negative span takes it 270 degrees clockwise to the left side.
        p.drawArc(QRectF(4, 4, 16, 16), 90 * 16, -270 * 16);
        p.setBrush(ink);
        arrow_head(p, QPointF(12, 4), 1, 0, 6);
        break;
    }
    case PICTURE::mirror_x:
    case PICTURE::mirror_y: {
        const bool x = picture == PICTURE::mirror_x;
        p.setPen(QPen(ink, 1.2, Qt::DashLine));
        if (x)
            p.drawLine(QPointF(12, 2), QPointF(12, 22));
        else
            p.drawLine(QPointF(2, 12), QPointF(22, 12));
        // The dashed pen was for the mirror axis only; the shapes are outlined with the solid one.
        p.setPen(pen);
        p.setBrush(blue);
        if (x) {
            p.drawPolygon(QPolygonF({{10, 5}, {10, 19}, {3, 19}}));
            p.setBrush(Qt::NoBrush);
            // The hollow triangle is the filled one reflected about 12: x becomes 24 - x, so 10
            // turns into 14 and 3 into 21. The other mirror does the same with y.
            p.drawPolygon(QPolygonF({{14, 5}, {14, 19}, {21, 19}}));
        } else {
            p.drawPolygon(QPolygonF({{5, 10}, {19, 10}, {19, 3}}));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygonF({{5, 14}, {19, 14}, {19, 21}}));
        }
        break;
    }
    case PICTURE::letter_t: {
        QFont font = p.font();
        // In the units of the 24-unit square; the painter's scale brings the letter to the real
        // size.
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, "T");
        break;
    }
    case PICTURE::select_all:
        p.setPen(QPen(ink, 1.4, Qt::DashLine));
        p.setBrush(QColor(190, 210, 240));
        p.drawRect(QRectF(3, 3, 18, 18));
        break;
    case PICTURE::pointer:
        p.setBrush(paper);
        p.drawPolygon(QPolygonF({{6, 3}, {6, 19}, {10, 15}, {13, 21}, {15, 20}, {12, 14}, {18, 14}}));
        break;
    case PICTURE::move:
        p.setBrush(ink);
        p.drawLine(QPointF(12, 4), QPointF(12, 20));
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        arrow_head(p, QPointF(12, 2), 0, -1, 5);
        arrow_head(p, QPointF(12, 22), 0, 1, 5);
        arrow_head(p, QPointF(2, 12), -1, 0, 5);
        arrow_head(p, QPointF(22, 12), 1, 0, 5);
        break;
    case PICTURE::grid:
        p.setPen(QPen(ink, 1.0));
        // Five lines each way, at 4, 8, 12, 16 and 20.
        for (int k = 4; k <= 20; k += 4) {
            p.drawLine(QPointF(k, 3), QPointF(k, 21));
            p.drawLine(QPointF(3, k), QPointF(21, k));
        }
        break;
    case PICTURE::clear:
        p.setPen(QPen(ink, 1.4, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setPen(QPen(red, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(16, 16));
        p.drawLine(QPointF(16, 8), QPointF(8, 16));
        break;
    case PICTURE::invert:
        p.setBrush(QColor(190, 210, 240));
        p.drawRect(QRectF(3, 3, 9, 18));
        p.setBrush(paper);
        p.drawRect(QRectF(12, 3, 9, 18));
        break;
    }
}

void paint_own_picture(QPainter& painter, PICTURE picture, int size) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale applies to pen widths as well: at size 48 the factor is 2 and the 1.6 pen draws
    // 3.2 pixels wide.
    painter.scale(size / 24.0, size / 24.0);
    draw_picture(painter, picture);
}

QPixmap own_picture(PICTURE picture, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined, so it must be filled before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint_own_picture(painter, picture, size);
    return pixmap;
}

} // namespace

const char* command_theme_icon_name(unsigned id) {
    const COMMAND_PICTURE* p = find_picture(id);
    return p ? p->theme : nullptr;
}

bool has_own_command_picture(unsigned id) {
    return find_picture(id) != nullptr;
}

namespace {

// The pictures drawn ahead while they are there.
COMMAND_PICTURES_AHEAD* g_pictures_ahead = nullptr;

// Whether the desktop names an icon theme of its own. Without one Qt looks in "hicolor", the
// freedesktop fallback that holds the applications' own icons, not the actions' ones: reading
// its index costs the window's first picture some 5 ms and finds none of our commands.
bool desktop_icon_theme() {
    const QString theme = QIcon::themeName();
    return !theme.isEmpty() && theme != QLatin1String("hicolor");
}

// A command's picture, drawn when a button first shows it and at the size it shows it: the
// theme's icon where the desktop has one (looked up then), else our own picture or the initials
// tile. The bars that stay hidden cost nothing at start-up. The other modes are made from the
// normal picture as the style makes them for any pixmap icon.
class CommandIconEngine : public QIconEngine {
public:
    CommandIconEngine(unsigned id, const QString& text, const COMMAND_PICTURE* picture)
        : id_(id), text_(text), picture_(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The theme comes first at every call, so the caches below are filled only for commands
        // without a theme icon.
        if (const QIcon* theme = theme_icon())
            return theme->pixmap(size, mode, state);
        // Our pictures are square and follow the shorter side. At least 1, since a pixmap without
        // area is null and would count as not drawn yet at each call.
        const int side = std::max(1, std::min(size.width(), size.height()));
        // The first access for a side inserts a null pixmap, which marks it as still to be drawn.
        // The reference stays valid, as a std::map does not move its entries.
        QPixmap& normal = normal_[side];
        // The picture painted ahead is tried first; take() gives a null pixmap for another size or
        // an unknown command, and the picture is then drawn here.
        if (normal.isNull() && g_pictures_ahead)
            normal = g_pictures_ahead->take(id_, text_, side);
        if (normal.isNull())
            normal =
                picture_ ? own_picture(picture_->picture, side) : initials_tile(id_, text_, side);
        // The normal picture is also the answer when there is no style to derive the other modes
        // from. The state makes no difference to our own pictures.
        if (mode == QIcon::Normal || !QApplication::style())
            return normal;
        // Keyed by side and mode, so a disabled picture of 16 pixels and one of 24 are kept apart.
        QPixmap& made = made_[{side, int(mode)}];
        if (made.isNull()) {
            QStyleOption option;
            made = QApplication::style()->generatedIconPixmap(mode, normal, &option);
        }
        return made;
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        if (const QIcon* theme = theme_icon())
            return theme->actualSize(size, mode, state);
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    // The copy takes the cached pixmaps along; Qt shares their data until one is changed, so this
    // is cheap.
    QIconEngine* clone() const override { return new CommandIconEngine(*this); }
    QString key() const override { return QStringLiteral("QuillonCommandIcon"); }

private:
    // The theme's icon of the command, or null when the theme has none.
    const QIcon* theme_icon() {
        if (!picture_)
            return nullptr;
        // The flag is set before the search, so a failed search is remembered too and is not
        // repeated at each paint. A later change of the desktop's theme does not reach an engine
        // that has already looked.
        if (!theme_looked_up_) {
            theme_looked_up_ = true;
            const QString name = QString::fromLatin1(picture_->theme);
            if (desktop_icon_theme() && QIcon::hasThemeIcon(name))
                theme_ = QIcon::fromTheme(name);
        }
        // Points into this engine, so the result must not outlive it.
        return theme_.isNull() ? nullptr : &theme_;
    }

    unsigned id_;
    QString text_;
    const COMMAND_PICTURE* picture_;
    bool theme_looked_up_ = false;
    QIcon theme_;
    std::map<int, QPixmap> normal_;
    std::map<std::pair<int, int>, QPixmap> made_;
};

} // namespace

QIcon command_icon(unsigned id, const QString& text, int) {
    // QIcon takes ownership of the engine. The picture may be null here, which the engine treats
    // as a command with an initials tile.
    return QIcon(new CommandIconEngine(id, text, find_picture(id)));
}

// Inside COMMAND_PICTURES_AHEAD this name hides the enum PICTURE of the drawing code. The id and
// text together identify an entry, and the thread paints only into its image.
struct COMMAND_PICTURES_AHEAD::PICTURE {
    unsigned id;
    QString text;
    QString initials;           // for an initials tile
    const COMMAND_PICTURE* own; // else our own picture
    QImage image;
};

// Everything but the painting happens here on the caller's thread: choosing the commands, working
// out the initials and making the images. The list must be complete before the thread starts,
// because growing it later could move the images being painted.
COMMAND_PICTURES_AHEAD::COMMAND_PICTURES_AHEAD(const std::vector<COMMAND>& commands, int size)
    : size_(size) {
    if (size <= 0)
        return;
    const bool themed = desktop_icon_theme();
    for (const COMMAND& command : commands) {
        const COMMAND_PICTURE* own = find_picture(command.id);
        // The theme's icon is looked up when the button shows it.
        if (own && themed)
            continue;
        bool drawn = false;
        // The text counts as well as the id, since one id with two texts can have different
        // initials. Only an exact repeat is skipped.
        for (const PICTURE& p : pictures_)
            drawn = drawn || (p.id == command.id && p.text == command.text);
        if (drawn)
            continue;
        // Made here, painted there: the image's making asks the screen for its resolution.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        pictures_.push_back({command.id, command.text,
                             own ? QString() : tile_initials(command.id, command.text), own,
                             std::move(image)});
    }
    if (pictures_.empty())
        return;
    // The thread works on this object through a plain pointer, so the object must stay in place
    // until the join.
    running_ = start_thread_off_this_processor(
        thread_,
        [](void* self) -> void* {
            auto* ahead = static_cast<COMMAND_PICTURES_AHEAD*>(self);
            for (PICTURE& p : ahead->pictures_) {
                // The painter ends with each round of the loop, which completes its image before
                // the next one begins.
                QPainter painter(&p.image);
                if (p.own)
                    paint_own_picture(painter, p.own->picture, ahead->size_);
                else
                    paint_initials_tile(painter, p.id, p.initials, ahead->size_);
            }
            return nullptr;
        },
        this);
    // Without the thread the images stay blank. Dropping them makes take() return nothing, so the
    // engine draws the pictures itself.
    if (!running_) {
        pictures_.clear();
        return;
    }
    // Set last, when the list is complete and the thread runs; the early returns leave the pointer
    // alone.
    g_pictures_ahead = this;
}

COMMAND_PICTURES_AHEAD::~COMMAND_PICTURES_AHEAD() {
    // Only our own entry is withdrawn, as a later object may have replaced it. The join that
    // follows must come before the members go, because the thread still writes to the images.
    if (g_pictures_ahead == this)
        g_pictures_ahead = nullptr;
    wait();
}

void COMMAND_PICTURES_AHEAD::wait() {
    // A thread may be joined only once, so the flag is cleared afterwards and further calls return
    // at once.
    if (running_)
        pthread_join(thread_, nullptr);
    running_ = false;
}

QPixmap COMMAND_PICTURES_AHEAD::take(unsigned id, const QString& text, int size) {
    // Tested before the wait, so a button of another size is not held up by the thread.
    if (size != size_)
        return {};
    // The images may still be in work until the join. The first matching request therefore waits
    // for all of them, and later ones find them ready.
    wait();
    for (const PICTURE& p : pictures_)
        if (p.id == id && p.text == text)
            return QPixmap::fromImage(p.image);
    return {};
}

size_t COMMAND_PICTURES_AHEAD::count() const {
    // Needs no wait, since the thread changes the images but not the length of the list. It is 0
    // after a failed start.
    return pictures_.size();
}
