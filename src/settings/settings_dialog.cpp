#include "settings/settings_dialog.h"

#include "platform/services.h"
#include "platform/qt/utf8_text.h"
#include "presentation/app_icon.h"
#include "presentation/error_report.h"
#include "presentation/center_form.h"
#include "presentation/click_on_enter.h"
#include "presentation/light_palette.h"
#include "presentation/pointer.h"
#include "presentation/program_files.h"
#include "presentation/twips.h"
#include "presentation/window_font.h"
#include "settings/options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>

namespace hm {

namespace {

QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

// A stored switch or position the dialog cannot show stands for its default.
int Shown(std::int64_t stored, int defaultValue)
{
    return stored == 0 || stored == 1 ? static_cast<int>(stored) : defaultValue;
}

// The dialog closes by its button or its close box only, not by Escape.
class EscapeFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString StoredTextToEditor(const QString& stored)
{
    QString shown = stored;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString EditorTextToStored(const QString& shown)
{
    QString stored = shown;
    stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return stored;
}

Form2::Form2(Services& services, const QString& programFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      services_(services), programFolder_(programFolder)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(Twips(8040), Twips(5085));
    setFont(BoldArial(9));

    Frame1 = new QGroupBox(QStringLiteral("General Options"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(TwipsRect(120, 120, 7800, 1935));

    Label1 = new QLabel(QStringLiteral("Delete Mode:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(TwipsRect(240, 360, 1095, 225));

    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    Combo1->setGeometry(TwipsRect(1440, 300, 6100, 345));
    // A screen reader names the list by its label, not by the choice it shows.
    Label1->setBuddy(Combo1);

    Check1 = new QCheckBox(QStringLiteral("Directories with files that are 0 KB count as empty"), Frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(TwipsRect(240, 720, 4695, 255));
    Check2 = new QCheckBox(QStringLiteral("Skip system directories (recommended)"), Frame1);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(TwipsRect(240, 1080, 4695, 255));
    Check3 = new QCheckBox(QStringLiteral("Ignore hidden folders"), Frame1);
    Check3->setObjectName(QStringLiteral("Check3"));
    Check3->setGeometry(TwipsRect(240, 1440, 4695, 255));

    Frame2 = new QGroupBox(QStringLiteral("Ignore these directory names when searching"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(TwipsRect(120, 2160, 7800, 2295));

    Text1 = new QPlainTextEdit(Frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(TwipsRect(240, 360, 7300, 1695));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTabChangesFocus(true);
    Text1->setPlainText(StoredTextToEditor(QString::fromLatin1(kInitialIgnoreText)));

    PushButton7 = new QPushButton(QStringLiteral("OK"), this);
    PushButton7->setObjectName(QStringLiteral("PushButton7"));
    PushButton7->setGeometry(TwipsRect(120, 4560, 7800, 405));
    PushButton7->setFont(BoldArial(11.25));
    PushButton7->setAutoDefault(false);

    setTabOrder(Combo1, Check1);
    setTabOrder(Check1, Check2);
    setTabOrder(Check2, Check3);
    setTabOrder(Check3, Text1);
    setTabOrder(Text1, PushButton7);
    installEventFilter(new EscapeFilter(this));

    connect(Combo1, &QComboBox::currentIndexChanged, this, &Form2::Combo1_Click);
    connect(Check1, &QCheckBox::toggled, this, [this] { Check_Click(Check1, "Check1"); });
    connect(Check2, &QCheckBox::toggled, this, [this] { Check_Click(Check2, "Check2"); });
    connect(Check3, &QCheckBox::toggled, this, [this] { Check_Click(Check3, "Check3"); });
    connect(Text1, &QPlainTextEdit::textChanged, this, &Form2::Text1_Change);
    connect(PushButton7, &QPushButton::clicked, this, &Form2::PushButton7_Click);

    Form_Load();
    InstallPointerFeedback(this, {Frame1, Frame2});
    CenterForm(this);
}

void Form2::Form_Load()
{
    UseButtonFaceColors(this);
    setWindowIcon(ApplicationIcon());

    {
        // Filling the list selects nothing yet, so that selecting the stored
        // position below always counts as a change and is written.
        const QSignalBlocker quiet(Combo1);
        Combo1->addItem(QStringLiteral("Delete to recycle bin"));
        Combo1->addItem(QStringLiteral("Delete directly"));
        Combo1->setCurrentIndex(-1);
    }
    const SettingsStore& store = *services_.settings;
    Combo1->setCurrentIndex(Shown(ReadIntegerSetting(store, keys::Combo1, defaults::Combo1), defaults::Combo1));

    // A box changes, and writes, only when the stored value ticks it.
    Check1->setChecked(Shown(ReadIntegerSetting(store, keys::Check1, defaults::Check1), defaults::Check1) == 1);
    Check2->setChecked(Shown(ReadIntegerSetting(store, keys::Check2, defaults::Check2), defaults::Check2) == 1);
    Check3->setChecked(Shown(ReadIntegerSetting(store, keys::Check3, defaults::Check3), defaults::Check3) == 1);

    // The edit box writes the loaded text unless it is the text it starts with.
    const QString stored = ExactFromUtf8(GetSetting(store, keys::Text1, kDefaultIgnoreList));
    loadedText_ = stored;
    if (stored != QLatin1String(kInitialIgnoreText)) {
        loading_ = true;
        Text1->setPlainText(StoredTextToEditor(stored));
        loading_ = false;
    }
    loadedShown_ = ShownText();

    LoadHandCursor(this, programFolder_);
    ClickOnEnter(this);
}

void Form2::Combo1_Click(int position)
{
    if (position >= 0)
        SaveSetting(*services_.settings, keys::Combo1, std::to_string(position));
}

void Form2::Check_Click(QCheckBox* box, const char* key)
{
    SaveSetting(*services_.settings, key, box->isChecked() ? "1" : "0");
}

QString Form2::ShownText() const
{
    // The raw text keeps no-break spaces as they are; blocks are separated by
    // paragraph separators and a Shift+Enter break is a line separator.
    QString shown = Text1->document()->toRawText();
    shown.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return shown;
}

void Form2::Text1_Change()
{
    // The box can't show a lone CR or LF apart from CR LF; writing its own
    // form back would change the list the search reads. While it shows what
    // was loaded, the loaded text is written as it was.
    if (loading_ || ShownText() == loadedShown_) {
        SaveSetting(*services_.settings, keys::Text1, loadedText_.toStdString());
        return;
    }
    SaveSetting(*services_.settings, keys::Text1, EditorTextToStored(ShownText()).toStdString());
}

void Form2::PushButton7_Click()
{
    NumberedHandler handler(*services_.messages, this, QStringLiteral("Form2"), QStringLiteral("PushButton7_Click"));
    handler.Step(100, [&] { accept(); });
}

void PushButton8_Click(Services& services, QWidget* parent)
{
    NumberedHandler handler(*services.messages, parent, QStringLiteral("Form1"), QStringLiteral("PushButton8_Click"));
    // Modal and without an owner window; the settings take effect where they
    // are read, so nothing follows the close.
    handler.Step(100, [&] {
        Form2 dialog(services, ProgramFolder());
        dialog.exec();
    });
}

} // namespace hm
