// Draws Hollowmere's splash picture and application icons.
//   QT_QPA_PLATFORM=offscreen hm_make_artwork <resources folder>
// writes Splash/hollowmere.png, icon-256.png, icon-64.png and hollowmere.ico
// (the Windows program's icon) there, and for screens of twice the density
// Splash/hollowmere@2x.png and icon-128.png, drawn at that size.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

namespace {

const QColor kNavy(0x1d, 0x35, 0x57);
const QColor kSteel(0x45, 0x7b, 0x9d);
const QColor kAmberLight(0xff, 0xd2, 0x6f);
const QColor kAmber(0xf0, 0xa8, 0x30);
const QColor kAmberDark(0xc9, 0x82, 0x16);

// An open, empty folder in a box of the given size at origin, with a lens
// resting on its front.
void DrawFolder(QPainter& p, QRectF box, bool withLens, qreal lensScale, const QColor& rim)
{
    // Every point below is a fraction of the box's width or height measured from its top-left, so
    // the same folder draws at any size. save and restore hand the caller's painter back
    // unchanged.
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal x = box.left();
    const qreal y = box.top();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    // Back panel with its tab.
    QPainterPath back;
    // The corner radius is 4% of the width: 5.6 units for the splash's 140-wide box.
    const qreal r = w * 0.04;
    // The outline starts just after the tab's rounded corner. The tab's top runs to 0.36 of the
    // width, then slopes down to the body's top edge at 0.44.
    back.moveTo(x + r, y + h * 0.08);
    back.lineTo(x + w * 0.36, y + h * 0.08);
    back.lineTo(x + w * 0.44, y + h * 0.20);
    back.lineTo(x + w - r, y + h * 0.20);
    back.quadTo(x + w, y + h * 0.20, x + w, y + h * 0.20 + r);
    back.lineTo(x + w, y + h - r);
    back.quadTo(x + w, y + h, x + w - r, y + h);
    back.lineTo(x + r, y + h);
    back.quadTo(x, y + h, x, y + h - r);
    back.lineTo(x, y + h * 0.08 + r);
    back.quadTo(x, y + h * 0.08, x + r, y + h * 0.08);
    QLinearGradient backFill(x, y, x, y + h);
    backFill.setColorAt(0, kAmber);
    backFill.setColorAt(1, kAmberDark);
    p.setPen(Qt::NoPen);
    p.setBrush(backFill);
    p.drawPath(back);

    // The inside: a darker hollow, nothing in it.
    QRectF inside(x + w * 0.06, y + h * 0.27, w * 0.88, h * 0.60);
    // This is a translucent dark fill over the back panel; the pen is still NoPen, so it has no
    // outline.
    p.setBrush(QColor(0x8a, 0x56, 0x0c, 90));
    p.drawRoundedRect(inside, r * 0.6, r * 0.6);

    // Front panel, tilted open.
    QPainterPath front;
    // The front reaches 1.02 of the width on the right and slightly left of x at the bottom, so it
    // overhangs the back panel and reads as tilted forward.
    front.moveTo(x + w * 0.10, y + h * 0.40);
    front.lineTo(x + w * 1.02, y + h * 0.40);
    front.lineTo(x + w * 0.95, y + h - r * 0.5);
    front.quadTo(x + w * 0.94, y + h, x + w * 0.90, y + h);
    front.lineTo(x + r, y + h);
    front.quadTo(x, y + h, x - w * 0.005, y + h - r);
    front.closeSubpath();
    QLinearGradient frontFill(x, y + h * 0.40, x, y + h);
    frontFill.setColorAt(0, kAmberLight);
    frontFill.setColorAt(1, kAmber);
    p.setBrush(frontFill);
    p.drawPath(front);
    // A highlight along the front's upper edge.
    p.setPen(QPen(QColor(255, 255, 255, 150), qMax<qreal>(1.0, w * 0.012), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x + w * 0.12, y + h * 0.425), QPointF(x + w * 0.99, y + h * 0.425));

    if (withLens) {
        // The lens radius is 17% of the box width times lensScale: about 22.6 units on the splash,
        // with a rim (ring) 28% of that.
        const qreal lr = w * 0.17 * lensScale;
        const QPointF c(x + w * 0.78, y + h * 0.78);
        const qreal ring = lr * 0.28;
        // Handle.
        p.setPen(QPen(rim, ring * 1.15, Qt::SolidLine, Qt::RoundCap));
        // This is a unit vector pointing down and right at 45 degrees. The handle runs from just
        // outside the rim to 2.1 radii from the centre.
        const QPointF dir(0.7071, 0.7071);
        p.drawLine(c + dir * (lr + ring * 0.3), c + dir * (lr * 2.1));
        // Glass.
        QRadialGradient glass(c - QPointF(lr * 0.3, lr * 0.3), lr * 1.2);
        // The gradient's centre sits up and left of the lens centre, so the glass is brightest
        // there.
        glass.setColorAt(0, QColor(255, 255, 255, 235));
        glass.setColorAt(1, QColor(0xd8, 0xea, 0xf7, 220));
        p.setBrush(glass);
        p.setPen(QPen(rim, ring));
        p.drawEllipse(c, lr, lr);
        // Glint.
        p.setPen(QPen(QColor(255, 255, 255, 230), ring * 0.45, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree. The glint arc starts at 100 degrees and spans 60,
        // counterclockwise from three o'clock, which puts it on the upper left of the glass.
        p.drawArc(QRectF(c.x() - lr * 0.6, c.y() - lr * 0.6, lr * 1.2, lr * 1.2), 100 * 16, 60 * 16);
    }
    p.restore();
}

// The splash picture, scale times as many pixels each way: drawn in the same
// logical units, so both densities show the same picture.
QImage Splash(int scale)
{
    // Everything is drawn in 480 by 280 units. p.scale maps those onto the larger image, so scale
    // 2 gives 960 by 560 pixels of the same layout.
    const int w = 480;
    const int h = 280;
    QImage image(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);

    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(0xfb, 0xfd, 0xff));
    sky.setColorAt(1, QColor(0xdc, 0xea, 0xf7));
    p.fillRect(QRect(0, 0, w, h), sky);

    // Soft circles behind the motif.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x45, 0x7b, 0x9d, 28));
    // These circles run past the right and top edges; the image clips them.
    p.drawEllipse(QPointF(388, 128), 116, 116);
    p.setBrush(QColor(0x45, 0x7b, 0x9d, 22));
    p.drawEllipse(QPointF(440, 40), 70, 70);

    // Motif: a soft shadow, then the folder.
    QRadialGradient shadow(QPointF(388, 204), 95);
    shadow.setColorAt(0, QColor(0x1d, 0x35, 0x57, 60));
    shadow.setColorAt(1, QColor(0x1d, 0x35, 0x57, 0));
    p.setBrush(shadow);
    p.save();
    // The vertical scale of 0.16 flattens the circle of radius 95 into an ellipse about 15 units
    // tall. It is centred 10 units below the folder's bottom edge at y 194.
    p.translate(388, 204);
    p.scale(1.0, 0.16);
    p.drawEllipse(QPointF(0, 0), 95, 95);
    p.restore();
    // The box spans x 318 to 458 and y 74 to 194. The front panel's overhang reaches about x 461.
    DrawFolder(p, QRectF(318, 74, 140, 120), true, 0.95, kNavy);

    // Name and tagline.
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(44);
    title.setBold(true);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    p.setFont(title);
    p.setPen(kNavy);
    // A point given to drawText is the left end of the text's baseline, not its top.
    p.drawText(QPointF(30, 112), QStringLiteral("Hollowmere"));

    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    // The radius is half of the bar's height of 5, so both ends are fully round.
    p.drawRoundedRect(QRectF(32, 128, 56, 5), 2.5, 2.5);

    QFont tagline(QStringLiteral("Liberation Sans"));
    tagline.setPixelSize(17);
    p.setFont(tagline);
    p.setPen(kSteel);
    p.drawText(QPointF(31, 164), QStringLiteral("Finds empty folders."));
    p.drawText(QPointF(31, 187), QStringLiteral("Keeps your files."));

    QFont small(QStringLiteral("Liberation Sans"));
    small.setPixelSize(11);
    p.setFont(small);
    p.setPen(QColor(0x6b, 0x86, 0x9c));
    p.drawText(QPointF(31, 232), QStringLiteral("Version 0.1  \u00b7  Starting up\u2026"));
    // Painting is ended before the image is returned, so every stroke is in it.
    p.end();
    return image;
}

QImage Icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The rounded tile leaves its corners unpainted, so they must start transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // The tile keeps a 3% margin with corners at 20% of the size: at 16 pixels, a tile of about 14
    // pixels.
    const QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, QColor(0x3a, 0x6f, 0x9e));
    fill.setColorAt(1, kNavy);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);
    // The lens is drawn larger than on the splash, with a light rim so it shows against the dark
    // tile.
    DrawFolder(p, QRectF(s * 0.16, s * 0.20, s * 0.62, s * 0.56), true, 1.15, QColor(0xf4, 0xf8, 0xfc));
    p.end();
    return image;
}

// A Windows icon file of the icon at the sizes Explorer and the Start menu
// ask for, each image stored as PNG (which Windows reads since Vista).
bool SaveIco(const QString& path)
{
    // The directory below reads sizes[i] next to images[i], so both lists must stay in the same
    // order.
    const int sizes[] = {16, 24, 32, 48, 64, 256};
    QList<QByteArray> images;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // One failed PNG abandons the whole icon file.
        if (!Icon(size).save(&buffer, "PNG"))
            return false;
        images.append(png);
    }
    QByteArray ico;
    // ICO fields are little-endian, so the low byte goes first.
    const auto put16 = [&ico](unsigned value) {
        ico.append(static_cast<char>(value & 0xFF)).append(static_cast<char>((value >> 8) & 0xFF));
    };
    const auto put32 = [&put16](unsigned value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    // The header is 6 bytes: a reserved zero, the type, and the image count.
    put16(0);
    put16(1); // an icon, not a cursor
    put16(static_cast<unsigned>(images.size()));
    // Image data starts after the header and one 16-byte directory entry per image. With six
    // sizes, the first image is at 102.
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // The width field holds a single byte, so 256 cannot be written as itself.
        const unsigned side = sizes[i] == 256 ? 0 : static_cast<unsigned>(sizes[i]); // 0 stands for 256
        // Width and height are followed by a palette count and a reserved byte, both zero.
        ico.append(static_cast<char>(side)).append(static_cast<char>(side)).append('\0').append('\0');
        put16(1);  // planes
        put16(32); // bits a pixel
        put32(static_cast<unsigned>(images[i].size()));
        put32(offset);
        // Each image lies directly after the one before it.
        offset += static_cast<unsigned>(images[i].size());
    }
    // Images are appended in directory order, so each offset written above points at its own
    // image.
    for (const QByteArray& image : images)
        ico.append(image);
    QFile file(path);
    // Comparing the written count with the size catches a short write as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(ico) == ico.size();
}

} // namespace

int main(int argc, char** argv)
{
    // The application object must exist before fonts and text drawing can be used.
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: hm_make_artwork <resources folder>\n";
        return 2;
    }
    // The folder name comes from the command line in the local 8-bit encoding.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // If this fails, the saves into Splash fail too and are reported below.
    out.mkpath(QStringLiteral("Splash"));
    // The splash is opaque, since the sky gradient covers all of it, so dropping alpha loses
    // nothing.
    bool ok = Splash(1).convertToFormat(QImage::Format_RGB32).save(out.filePath(QStringLiteral("Splash/hollowmere.png")));
    // ok sits on the right of &&, so every file is still attempted after an earlier one fails.
    ok = Splash(2).convertToFormat(QImage::Format_RGB32).save(out.filePath(QStringLiteral("Splash/hollowmere@2x.png"))) &&
         ok;
    ok = Icon(128).save(out.filePath(QStringLiteral("icon-128.png"))) && ok;
    ok = Icon(256).save(out.filePath(QStringLiteral("icon-256.png"))) && ok;
    ok = Icon(64).save(out.filePath(QStringLiteral("icon-64.png"))) && ok;
    ok = SaveIco(out.filePath(QStringLiteral("hollowmere.ico"))) && ok;
    // There is a single message for any failure; it does not say which file could not be written.
    if (!ok)
        err << "could not write the artwork\n";
    return ok ? 0 : 1;
}
