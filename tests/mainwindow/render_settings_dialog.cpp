// Renders the settings dialog as a fresh store shows it, for the README.
//   QT_QPA_PLATFORM=offscreen render_settings_dialog docs/settings-dialog.png

#include "fakes/fake_services.h"
#include "presentation/window_helpers.h"
#include "settings/settings_dialog.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.png\n", argv[0]);
        return 2;
    }
    hm::fakes::FakeServices fakes;
    hm::Services services = fakes.services();
    hm::Form2 form(services, hm::ProgramFolder());
    form.show();
    QApplication::processEvents();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
