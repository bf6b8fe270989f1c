// A Qt plugin the installation test loads into the installed desktop program
// (QT_QPA_GENERIC_PLUGINS=hmstartupprobe, QT_PLUGIN_PATH naming this build's
// plugins/ folder). It watches start-up from inside the process, without any
// hook in the program: when the main window is shown (start-up is over) it
// prints what the program found beside it and ends the program.

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGenericPlugin>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Sees every event of every object in the program, because it installs itself as a filter on the
// whole application; it only looks and never blocks anything. It collects what happens before the
// main window appears and reports it once, when that window is shown.
class StartupProbe : public QObject {
public:
    explicit StartupProbe(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only Show events of widgets matter. Returning false hands every event on unchanged, so
        // the program behaves as it would without the probe.
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        // Each message box shown counts, whether it appears before or after start-up; the total is
        // printed as "messages".
        if (qobject_cast<QMessageBox*>(widget)) {
            ++messages_;
        } else if (widget->objectName() == QLatin1String("Splash")) {
            // The splash size comes from its child label "Image1". If the label or its picture is
            // missing, splash_ stays empty and is printed as "none".
            const auto* image = widget->findChild<QLabel*>(QStringLiteral("Image1"));
            const QPixmap picture = image ? image->pixmap() : QPixmap();
            if (!picture.isNull())
                splash_ = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
        } else if (widget->objectName() == QLatin1String("Form1") && !reported_) {
            reported_ = true;
            // Deferred to the event loop with a zero timer, so the report and the exit run after
            // this Show event has been handled, not inside the filter.
            QTimer::singleShot(0, this, [this, widget] { Report(widget); });
        }
        return false;
    }

private:
    // Prints one "key=value" line per finding to stdout, then ends the event loop with status 0.
    void Report(QWidget* window)
    {
        const QString folder = QCoreApplication::applicationDirPath();
        auto line = [](const char* key, const QString& value) {
            std::printf("%s=%s\n", key, value.toLocal8Bit().constData());
        };
        line("program-folder", folder);
        line("desktop-file-name", QGuiApplication::desktopFileName());
        line("splash", splash_.isEmpty() ? QStringLiteral("none") : splash_);
        // "set" when the main window carries any style sheet that is not blank after trimming.
        line("skin", window->styleSheet().trimmed().isEmpty() ? QStringLiteral("none") : QStringLiteral("set"));
        QString cursor = QStringLiteral("none");
        // Any dynamic property holding a cursor with a picture counts. When there are several, the
        // last one found gives the printed "WxH".
        for (const QByteArray& name : window->dynamicPropertyNames()) {
            const QVariant value = window->property(name.constData());
            if (value.metaType() == QMetaType::fromType<QCursor>() && !value.value<QCursor>().pixmap().isNull())
                cursor = QStringLiteral("%1x%2").arg(value.value<QCursor>().pixmap().width())
                             .arg(value.value<QCursor>().pixmap().height());
        }
        line("cursor", cursor);
        // Checks "Samples/This one is empty 1" and "… 2" beside the program. Each prints "folder"
        // only if that path is a directory.
        for (int n : {1, 2}) {
            const QString sample = folder + QStringLiteral("/Samples/This one is empty ") + QString::number(n);
            line(n == 1 ? "sample-1" : "sample-2", QFileInfo(sample).isDir() ? QStringLiteral("folder")
                                                                            : QStringLiteral("missing"));
        }
        // Where the program folder can't be written: in the user's data folder.
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        for (const char* n : {"1", "2"}) {
            const QString sample = data + QStringLiteral("/hollowmere/Samples/This one is empty ") + QLatin1String(n);
            line(*n == '1' ? "data-sample-1" : "data-sample-2",
                 QFileInfo(sample).isDir() ? QStringLiteral("folder") : QStringLiteral("missing"));
        }
        line("messages", QString::number(messages_));
        // Flushed before exiting, so that piped output still in the buffer reaches the test.
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    QString splash_;
    int messages_ = 0;
    bool reported_ = false;
};

} // namespace

// Qt asks the plugin for an object by key. Only "hmstartupprobe", in any letter case, gets a
// probe; any other key gets nullptr.
class StartupProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startup_probe.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        return key.compare(QLatin1String("hmstartupprobe"), Qt::CaseInsensitive) == 0 ? new StartupProbe(nullptr)
                                                                                      : nullptr;
    }
};

#include "startup_probe.moc"
