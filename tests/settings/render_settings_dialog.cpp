// Renders the settings dialog as a fresh store shows it, for the README.
//   QT_QPA_PLATFORM=offscreen render_settings_dialog docs/settings-dialog.png
//   render_settings_dialog out.png --hold FILE    (keeps it on screen: render/hold_on_screen.h)

#include "fakes/fake_services.h"
#include "mainwindow/render/hold_on_screen.h"
#include "presentation/program_files.h"
#include "settings/settings_dialog.h"

#include <QApplication>
#include <QFont>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool hold = argc == 4 && QByteArray(argv[2]) == "--hold";
    if (argc != 2 && !hold) {
        std::fprintf(stderr, "usage: %s output.png [--hold FILE]\n", argv[0]);
        return 2;
    }
    // Arial's metric twin where Arial is missing, as the program does.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    hm::fakes::FakeServices fakes;
    hm::Services services = fakes.services();
    hm::Form2 form(services, hm::ProgramFolder());
    form.show();
    QApplication::processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return hold ? hm::render::HoldOnScreen(form, QString::fromLocal8Bit(argv[3])) : 0;
}
