// Draws the program's pictures. Run from the repository root after changing a drawing:
//   g++ -std=c++20 -fPIC images/draw_images.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw
//   QT_QPA_PLATFORM=offscreen /tmp/draw
//   convert /tmp/side.png resources/side.gif     (ImageMagick: Qt reads GIF but cannot write it)
// The program icon for the desktop goes to images/icons/ in every size the menus ask for, and
// as SVG written from the same shapes.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace
{

// The SVG writes blue and orange again as hex colours, so a change here must be made there too.
const QColor kBlue(0x1f, 0x3a, 0x68);
const QColor kLight(0x4a, 0x90, 0xd9);
const QColor kOrange(0xf0, 0x8a, 0x24);

QImage canvas(int w, int h)
{
    // A transparent canvas, so icons keep their shapes' edges over any background.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A rounded rectangle with corner radius 0.3 of its height, plus a tail reaching 0.35 of the
// height below it. The tail starts 1 unit above the bottom, so the united path has no seam. For
// the icon's (4, 8, 42, 34) the tail points are (14.5, 41), (10.3, 53.9) and (22.9, 41).
void bubble(QPainter &p, const QRectF &r, const QColor &fill)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() * 0.3, r.height() * 0.3);
    QPainterPath tail;
    tail.moveTo(r.left() + r.width() * 0.25, r.bottom() - 1);
    tail.lineTo(r.left() + r.width() * 0.15, r.bottom() + r.height() * 0.35);
    tail.lineTo(r.left() + r.width() * 0.45, r.bottom() - 1);
    tail.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(path.united(tail));
}

// Draws count arcs of radii step, 2 step and so on around centre. Qt measures angles in sixteenths
// of a degree, counter-clockwise from three o'clock, so -50 to +50 degrees opens the arcs to the
// right.
void waves(QPainter &p, QPointF centre, double step, int count, const QColor &color, double width)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    for (int i = 1; i <= count; ++i) {
        const double r = step * i;
        p.drawArc(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
}

void save(const QImage &image, const char *path)
{
    // Fails at once when images/ is not below the working folder, for instance when the program is
    // run outside the repository root.
    if (!image.save(QString::fromLatin1(path)))
        qFatal("cannot write %s", path);
}

QImage icon24(void (*draw)(QPainter &))
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// A sheet with a folded top right corner: the outline cuts the corner from (14, 2) to (19, 7), and
// the two lines draw the fold.
void page(QPainter &p)
{
    QPainterPath sheet;
    sheet.moveTo(5, 2);
    sheet.lineTo(14, 2);
    sheet.lineTo(19, 7);
    sheet.lineTo(19, 22);
    sheet.lineTo(5, 22);
    sheet.closeSubpath();
    p.setPen(QPen(kBlue, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawLine(QPointF(14, 2), QPointF(14, 7));
    p.drawLine(QPointF(14, 7), QPointF(19, 7));
}

// The program icon on a 64 x 64 grid: a speech bubble with three lines of text and two sound
// waves. The SVG below repeats these shapes.
void programIcon(QPainter &p)
{
    // The waves are centred at the bubble's right edge (4 + 42) and near its vertical middle.
    bubble(p, QRectF(4, 8, 42, 34), kBlue);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(12, 17 + i * 8), QPointF(i == 2 ? 28 : 38, 17 + i * 8));
    waves(p, QPointF(46, 26), 7, 2, kOrange, 3.5);
}

QImage programIconImage(int size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // One drawing serves every size: for 16 pixels the scale is 0.25, so the 64-unit grid fills
    // the image.
    p.scale(size / 64.0, size / 64.0);
    programIcon(p);
    return image;
}

void writeProgramIconSvg(const QString &path)
{
    // bubble(): a rounded rectangle of radius 0.3 h with its tail; waves(): arcs of +-50 degrees.
    const double x = 4, y = 8, w = 42, h = 34, r = h * 0.3;
    QString arcs;
    for (int i = 1; i <= 2; ++i) {
        const double radius = 7.0 * i;
        // Each arc runs from its lower end to its upper end with sweep flag 0, through the
        // rightmost point. For radius 7 this gives "M 50.50 31.36 A 7 7 0 0 0 50.50 20.64".
        const double dx = radius * std::cos(50 * M_PI / 180);
        const double dy = radius * std::sin(50 * M_PI / 180);
        arcs += QStringLiteral("<path d=\"M %1 %2 A %3 %3 0 0 0 %1 %4\" fill=\"none\" "
                               "stroke=\"#f08a24\" stroke-width=\"3.5\" "
                               "stroke-linecap=\"round\"/>\n")
                    .arg(46 + dx, 0, 'f', 2)
                    .arg(26 + dy, 0, 'f', 2)
                    .arg(radius, 0, 'f', 2)
                    .arg(26 - dy, 0, 'f', 2);
    }
    // Each arg() fills the lowest remaining placeholder, so the values follow %1 to %11 in order;
    // %7 stands twice because both ends of the tail's base lie at y = 41. The rectangle and tail
    // are drawn as two shapes, which look the same as the united path because both are filled
    // opaque without a pen.
    const QString svg =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
            "viewBox=\"0 0 64 64\">\n"
            "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"#1f3a68\" "
            "stroke=\"none\"/>\n"
            "<path d=\"M %6 %7 L %8 %9 L %10 %7 Z\" fill=\"#1f3a68\" stroke=\"none\"/>\n"
            "<path d=\"M 12 17 H 38 M 12 25 H 38 M 12 33 H 28\" fill=\"none\" stroke=\"#ffffff\" "
            "stroke-width=\"3\" stroke-linecap=\"round\"/>\n"
            "%11"
            "</svg>\n")
            .arg(x)
            .arg(y)
            .arg(w)
            .arg(h)
            .arg(r, 0, 'f', 1)
            .arg(x + w * 0.25, 0, 'f', 2)
            .arg(y + h - 1, 0, 'f', 2)
            .arg(x + w * 0.15, 0, 'f', 2)
            .arg(y + h + h * 0.35, 0, 'f', 2)
            .arg(x + w * 0.45, 0, 'f', 2)
            .arg(arcs);
    QFile file(path);
    // Truncate keeps a shorter file from ending with stale bytes of an older one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(svg.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    // A GUI application is needed for fonts and text drawing; the offscreen platform in the build
    // notes lets it run without a screen.
    QGuiApplication app(argc, argv);

    // Window icon, and the desktop's icons of the same drawing.
    save(programIconImage(64), "images/parlora.png");
    // mkpath creates any missing folders for each size, so a fresh checkout needs no preparation.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("images/icons/%1x%1").arg(size);
        QDir().mkpath(folder);
        save(programIconImage(size), qPrintable(folder + QStringLiteral("/parlora.png")));
    }
    QDir().mkpath(QStringLiteral("images/icons/scalable"));
    writeProgramIconSvg(QStringLiteral("images/icons/scalable/parlora.svg"));

    save(icon24([](QPainter &p) {
             page(p);
             p.setPen(QPen(kOrange, 2));
             p.drawLine(QPointF(9, 15), QPointF(15, 15));
             p.drawLine(QPointF(12, 12), QPointF(12, 18));
         }),
         "images/new.png");
    // A folder: the back as a rectangle and a lighter, slanted front over its lower part.
    save(icon24([](QPainter &p) {
             p.setPen(QPen(kBlue, 1.2));
             p.setBrush(QColor(0xf5, 0xc8, 0x5c));
             p.drawRect(QRectF(2, 6, 18, 14));
             p.setBrush(QColor(0xfb, 0xdd, 0x8e));
             QPolygonF lid({QPointF(5, 11), QPointF(22, 11), QPointF(19, 20), QPointF(2, 20)});
             p.drawPolygon(lid);
         }),
         "images/open.png");
    save(icon24([](QPainter &p) {
             p.setPen(QPen(kBlue, 1.2));
             p.setBrush(kLight);
             p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
             p.setBrush(Qt::white);
             p.drawRect(QRectF(7, 3.5, 10, 6));
             p.setBrush(kBlue);
             p.drawRect(QRectF(7, 14, 10, 7));
         }),
         "images/save.png");
    // The waves start at the speaker's front edge, x = 12.
    save(icon24([](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             QPolygonF speaker({QPointF(3, 9), QPointF(7, 9), QPointF(12, 4), QPointF(12, 20),
                                QPointF(7, 15), QPointF(3, 15)});
             p.drawPolygon(speaker);
             waves(p, QPointF(12, 12), 4, 2, kOrange, 1.8);
         }),
         "images/speak.png");
    save(icon24([](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0xc0, 0x39, 0x2b));
             p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
         }),
         "images/stop.png");
    save(icon24([](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(6, 5, 4, 14), 1, 1);
             p.drawRoundedRect(QRectF(14, 5, 4, 14), 1, 1);
         }),
         "images/pause.png");
    // Five bars alternating 4 and 7 units tall, centred on y = 15, two units apart from x = 8.
    save(icon24([](QPainter &p) {
             page(p);
             p.setPen(QPen(kOrange, 1.6, Qt::SolidLine, Qt::RoundCap));
             for (int i = 0; i < 5; ++i) {
                 const double h = (i % 2 ? 7 : 4);
                 p.drawLine(QPointF(8 + i * 2, 15 - h / 2), QPointF(8 + i * 2, 15 + h / 2));
             }
         }),
         "images/export.png");

    // Logo for the start-up window.
    {
        QImage image(350, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // The waves are centred at the bubble's right edge (10 + 84) and its vertical middle (14 +
        // 30).
        bubble(p, QRectF(10, 14, 84, 60), kBlue);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(26, 30 + i * 14), QPointF(i == 2 ? 56 : 78, 30 + i * 14));
        waves(p, QPointF(94, 44), 12, 2, kOrange, 5);
        // When DejaVu Sans is not installed, Qt substitutes another font and the logo's text
        // changes look.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(54);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kBlue);
        p.drawText(QRectF(128, 8, 222, 70), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Parlora"));
        // The lower part stays empty: the start-up window shows its slogan there.
        save(image, "images/logo.png");
    }

    // Three animation frames: one, two, three sound waves.
    for (int frame = 0; frame < 3; ++frame) {
        QImage image = canvas(32, 32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        QPolygonF speaker({QPointF(3, 12), QPointF(8, 12), QPointF(14, 6), QPointF(14, 26),
                           QPointF(8, 20), QPointF(3, 20)});
        p.drawPolygon(speaker);
        // Frame 0 draws one wave, frame 2 three, all with the same radii, so each frame adds the
        // next ring outward.
        waves(p, QPointF(14, 16), 5, frame + 1, kOrange, 2.2);
        save(image, qPrintable(QStringLiteral("images/anim%1.png").arg(frame)));
    }

    // The About box's animation: a black disc, a dark blue square, a red triangle.
    for (int frame = 0; frame < 3; ++frame) {
        QImage image = canvas(32, 32);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        if (frame == 0) {
            p.setBrush(Qt::black);
            p.drawEllipse(QRectF(5, 5, 22, 22));
        } else if (frame == 1) {
            p.setBrush(kBlue);
            p.drawRect(QRectF(6, 6, 20, 20));
        } else {
            p.setBrush(QColor(0xc0, 0x39, 0x2b));
            p.drawPolygon(QPolygonF({QPointF(16, 4), QPointF(28, 27), QPointF(4, 27)}));
        }
        save(image, qPrintable(QStringLiteral("images/about%1.png").arg(frame)));
    }

    // Side picture at the right end of the toolbar, 113 x 57.
    {
        // Opaque format, since the picture is converted to GIF afterwards.
        QImage image(113, 57, QImage::Format_RGB32);
        image.fill(QColor(0xf0, 0xf0, 0xf0));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fade(0, 0, 113, 0);
        fade.setColorAt(0, QColor(0xf0, 0xf0, 0xf0));
        fade.setColorAt(1, QColor(0xd6, 0xe4, 0xf5));
        p.fillRect(image.rect(), fade);
        bubble(p, QRectF(6, 14, 26, 19), kBlue);
        waves(p, QPointF(32, 24), 4, 2, kOrange, 2);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        font.setBold(true);
        p.setFont(font);
        p.setPen(kBlue);
        p.drawText(QRectF(44, 8, 69, 34), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Parlora"));
        // Written to /tmp, from which ImageMagick converts it to resources/side.gif as the build
        // notes show.
        save(image, "/tmp/side.png");
    }
    return 0;
}
