#include "presentation/splash.h"

#include "platform/settings_store.h"
#include "presentation/splash_setting.h"
#include "presentation/center_form.h"
#include "presentation/program_files.h"
#include "presentation/twips.h"
#include "presentation/window_font.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <thread>

namespace hm {

namespace {

constexpr int kImageExtra = 300;  // strip below the picture
constexpr int kCheckLeft = 120;
constexpr int kCheckWidth = 4215;
constexpr int kCheckHeight = 375;
constexpr int kCheckGap = 20;     // between the check box and the window's bottom edge
constexpr int kLineLength = 10000;
constexpr int kLastPixel = 10;    // one pixel in from the right and bottom edges

QPointer<QWidget> g_splash;

void DeleteSplash()
{
    delete g_splash.data();
}

QRect ToPixels(QRect twips)
{
    return {Twips(twips.x()), Twips(twips.y()), Twips(twips.width()), Twips(twips.height())};
}

// The splash window. Once hidden it stays hidden for the run, so it gives up
// its native window too: nothing of it is left in the window system, and a
// screen reader no longer sees a second window of the program.
class SplashWindow final : public QWidget {
public:
    using QWidget::QWidget;
    void HideForGood()
    {
        hide();
        destroy();
    }
};

SplashWindow* BuildSplash(const SplashLayout& layout, const QPixmap& picture, SettingsStore& settings)
{
    auto* window = new SplashWindow(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    window->setObjectName(QStringLiteral("Splash"));
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Always white, so the text on it is always dark, whatever the theme.
    QPalette white = window->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    for (QPalette::ColorRole text : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        white.setColor(QPalette::Active, text, Qt::black);
        white.setColor(QPalette::Inactive, text, Qt::black);
    }
    window->setPalette(white);
    window->setAutoFillBackground(true);
    window->setFixedSize(layout.WindowPixels());

    auto* image = new QLabel(window);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(layout.ImagePixels());
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image->setPixmap(picture);

    auto* check = new QCheckBox(QStringLiteral("Hide this at next startup"), window);
    check->setObjectName(QStringLiteral("Check1"));
    check->setFont(BoldArial(9));
    check->setAutoFillBackground(true);
    check->setBackgroundRole(QPalette::Window);
    check->setGeometry(layout.CheckPixels());
    QObject::connect(check, &QCheckBox::toggled, window, [&settings](bool ticked) {
        SaveSetting(settings, keys::ShowAgain, ticked ? "1" : "0");
    });

    for (int i = 0; i < 4; ++i) {
        auto* line = new QWidget(window);
        line->setObjectName(QStringLiteral("Line%1").arg(i + 1));
        line->setBackgroundRole(QPalette::WindowText);
        line->setAutoFillBackground(true);
        line->setGeometry(layout.LinePixels(i));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return window;
}

} // namespace

QSize SplashLayout::WindowPixels() const
{
    return {Twips(window.width()), Twips(window.height())};
}

QRect SplashLayout::CheckPixels() const
{
    return ToPixels(check);
}

QRect SplashLayout::ImagePixels() const
{
    return {0, 0, Twips(image.width()), Twips(image.height())};
}

QRect SplashLayout::LinePixels(int index) const
{
    const QLine& line = lines[std::clamp(index, 0, 3)];
    const int left = Twips(std::min(line.x1(), line.x2()));
    const int top = Twips(std::min(line.y1(), line.y2()));
    const int right = Twips(std::max(line.x1(), line.x2()));
    const int bottom = Twips(std::max(line.y1(), line.y2()));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

SplashLayout ComputeSplashLayout(QSize picturePixels)
{
    SplashLayout layout;
    const int w = picturePixels.width() * 15;
    const int p = picturePixels.height() * 15;
    const int h = p + kImageExtra;
    layout.picture = QSize(w, p);
    layout.image = QSize(w, h);
    layout.window = QSize(w, h);
    layout.check = QRect(kCheckLeft, h - kCheckHeight - kCheckGap, kCheckWidth, kCheckHeight);
    layout.lines[0] = QLine(0, 0, 0, kLineLength);
    layout.lines[1] = QLine(0, 0, kLineLength, 0);
    layout.lines[2] = QLine(w - kLastPixel, 0, w - kLastPixel, kLineLength);
    layout.lines[3] = QLine(0, h - kLastPixel, kLineLength, h - kLastPixel);
    return layout;
}

QString FirstSplashPicture(const QString& programFolder)
{
    const QDir folder(programFolder + QStringLiteral("/Splash/"));
    // Files only: no folders, no hidden files; name order keeps the choice
    // the same at every start.
    const QStringList names =
        folder.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        // "name@2x.png" is the same picture for dense screens, not one of its own.
        if (IsVisibleRegularFile(path) && !QFileInfo(name).completeBaseName().endsWith(QStringLiteral("@2x")))
            return path;
    }
    return {};
}

QString DenseVariantOf(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("@2x") + suffix);
}

QWidget* LastSplashWindow()
{
    return g_splash.data();
}

void SplashShow(SettingsStore& settings, const QString& programFolder)
{
    SplashShow(settings, programFolder, 0.4);
}

void SplashShow(SettingsStore& settings, const QString& programFolder, double seconds)
{
    if (ReadNumberSetting(settings, keys::ShowAgain, defaults::ShowAgain) != 0)
        return;
    const QString path = FirstSplashPicture(programFolder);
    if (path.isEmpty() || !FileExists(path))
        return;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return;  // not a picture we can show: start without a splash
    // On a dense screen the picture drawn at twice the size, where there is one.
    QPixmap shown = QPixmap::fromImage(picture);
    if (qApp->devicePixelRatio() > 1.0) {
        const QString dense = DenseVariantOf(path);
        if (IsVisibleRegularFile(dense)) {
            QImageReader denseReader(dense);
            denseReader.setAutoTransform(true);
            const QImage sharp = denseReader.read();
            if (sharp.size() == picture.size() * 2) {
                shown = QPixmap::fromImage(sharp);
                shown.setDevicePixelRatio(2.0);
            }
        }
    }

    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        qAddPostRoutine(DeleteSplash);
        cleanupRegistered = true;
    }
    DeleteSplash();
    const SplashLayout layout = ComputeSplashLayout(picture.size());
    SplashWindow* window = BuildSplash(layout, shown, settings);
    g_splash = window;
    window->setWindowTitle(QStringLiteral("Hollowmere"));
    window->show();
    CenterForm(window);
    WaitWithEvents(seconds);
    window->HideForGood();
    // Hidden for good: the settings it writes to may not outlive this call.
    if (auto* check = window->findChild<QCheckBox*>(QStringLiteral("Check1")))
        check->disconnect(window);
}

void WaitWithEvents(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    if (!(seconds > 0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    const auto span = std::chrono::duration<double>(seconds);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto elapsed = Clock::now() - start;
        if (elapsed >= span)
            return;
        // A short nap between rounds keeps the wait from spinning a core.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(span - elapsed);
        std::this_thread::sleep_for(std::min(left, std::chrono::microseconds(5000)));
    }
}

} // namespace hm
