/*
 * Skins the main window from a skin file beside the program: button-face colours first, then one
 * skin object, found again by its object name, is loaded from the file and applied.
 */
#include "presentation/window_skin.h"

#include "presentation/light_palette.h"
#include "presentation/program_files.h"
#include "presentation/skin.h"

#include <QString>
#include <QWidget>

namespace hm {

void ApplySkin(QWidget* mainWindow, const QString& programFolder)
{
    if (mainWindow == nullptr)
        return;
    const QString path = programFolder + QStringLiteral("/x/o.cjs");
    if (!IsVisibleRegularFile(path))
        return;
    UseButtonFaceColors(mainWindow);
    // Looking the skin up by name among direct children lets a second call reuse the object made
    // by the first instead of adding another.
    auto* skin = mainWindow->findChild<SkinFramework*>(QStringLiteral("SkinFramework1"), Qt::FindDirectChildrenOnly);
    if (skin == nullptr) {
        skin = new SkinFramework(mainWindow);
        skin->setObjectName(QStringLiteral("SkinFramework1"));
    }
    // An unreadable skin leaves the window as it is: the calls below then do nothing.
    skin->LoadSkin(path, QString());
    skin->SetOptions(skin->Options() | SkinFramework::ResolveRelativeUrls);
    skin->SetKeepWindowFonts(true);
    skin->SetTrackSystemPalette(true);
    skin->ApplyWindow(mainWindow);
}

} // namespace hm
