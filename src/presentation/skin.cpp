/*
 * Turns a style-sheet file into text set on one window. LoadSkin stores the raw sheet and its
 * folder, PreparedSheet rewrites a copy under the font and URL options, and ApplyWindow sets that
 * copy. With palette tracking on, ApplyWindow also installs this object as the window's event
 * filter so eventFilter can set the sheet again. Options are read at each PreparedSheet call, so
 * they must be set before ApplyWindow to count.
 */
#include "presentation/skin.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

namespace hm {

SkinFramework::SkinFramework(QObject* parent)
    : QObject(parent)
{
}

bool SkinFramework::LoadSkin(const QString& path, const QString& packageEntry)
{
    // State is cleared first, so a failed load leaves IsLoaded false and later ApplyWindow calls
    // do nothing.
    loaded_ = false;
    sheet_.clear();
    folder_.clear();
    if (!packageEntry.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    sheet_ = QString::fromUtf8(file.readAll());
    folder_ = QFileInfo(path).absolutePath();
    loaded_ = true;
    return true;
}

QString SkinFramework::PreparedSheet() const
{
    QString text = sheet_;
    if (keepWindowFonts_) {
        // Whole declarations only: "font: ...;" and "font-size: ...;" and the like.
        static const QRegularExpression fontDecl(QStringLiteral(R"((?<![-\w])font(-[a-z]+)?\s*:[^;}]*;?)"));
        // The look-behind keeps names such as "qproperty-font" intact, while "font-size: 9pt;" is
        // removed whole.
        text.remove(fontDecl);
    }
    if (options_ & ResolveRelativeUrls) {
        static const QRegularExpression url(QStringLiteral(R"(url\(\s*(["']?)([^"')]+)\1\s*\))"));
        QString out;
        qsizetype last = 0;
        auto it = url.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            const QString target = m.captured(2).trimmed();
            out += QStringView(text).mid(last, m.capturedStart() - last);
            // A relative target such as "img/a.png" becomes url("<skin folder>/img/a.png");
            // absolute paths and ":" resource paths keep their original text.
            if (QDir::isRelativePath(target) && !target.startsWith(QLatin1Char(':')))
                out += QStringLiteral("url(\"%1\")").arg(QDir(folder_).filePath(target));
            else
                out += m.captured(0);
            last = m.capturedEnd();
        }
        out += QStringView(text).mid(last);
        text = out;
    }
    return text;
}

bool SkinFramework::ApplyWindow(QWidget* window)
{
    if (!loaded_ || window == nullptr)
        return false;
    // Only the latest window keeps the filter, so the previous one no longer follows palette
    // changes.
    if (window_ != nullptr && window_ != window)
        window_->removeEventFilter(this);
    window_ = window;
    window->setStyleSheet(PreparedSheet());
    if (trackSystemPalette_)
        window->installEventFilter(this);
    return true;
}

bool SkinFramework::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && trackSystemPalette_
        && event->type() == QEvent::ApplicationPaletteChange) {
        // A sheet resolves palette() once, when it is set: set it again.
        window_->setStyleSheet(QString());
        window_->setStyleSheet(PreparedSheet());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace hm
