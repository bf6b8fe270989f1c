#pragma once

#include "settings/options.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace hm {

struct Services;

// The ignore list as the edit box starts: the five default names, each
// followed by CR LF (the store's default has no line end after the last).
inline constexpr const char* kInitialIgnoreText = kDefaultIgnoreLines;

// Between the store's text and the edit box: the store separates lines by CR
// LF, the edit box by "\n". A lone CR or LF in the store is shown as a line
// break too; the dialog keeps the stored text as it was until the user
// changes the box, which then writes CR LF.
QString StoredTextToEditor(const QString& stored);
QString EditorTextToStored(const QString& shown);

// The settings dialog. It has no Apply step: every change of a control is
// written to the settings store at once, including the changes the load
// makes, and "OK" only closes it.
class Form2 : public QDialog {
    Q_OBJECT
public:
    explicit Form2(Services& services, const QString& programFolder, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* PushButton7 = nullptr;

private:
    void Form_Load();
    void Combo1_Click(int position);
    void Check_Click(QCheckBox* box, const char* key);
    void Text1_Change();
    void PushButton7_Click();
    QString ShownText() const;

    Services& services_;
    QString programFolder_;
    // The stored text the box was loaded from and how the box showed it:
    // while the box shows that, the stored text is what it stands for, line
    // ends and all.
    QString loadedText_;
    QString loadedShown_;
    bool loading_ = false;
};

// "Settings": shows the dialog modally and returns when it has closed.
void PushButton8_Click(Services& services, QWidget* parent);

} // namespace hm
