#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace hm {

// The skin engine of the main window. A skin file is a Qt style sheet; the
// engine loads it, prepares the text according to its options and sets it on
// one window. It lives as a child of that window and follows it.
class SkinFramework final : public QObject {
    Q_OBJECT
public:
    // Bits of Options().
    enum OptionFlag : int {
        // url(...) references in the sheet that are relative are resolved
        // against the skin file's folder, so a skin may ship its own images.
        ResolveRelativeUrls = 1,
    };

    explicit SkinFramework(QObject* parent = nullptr);

    // Reads the sheet from path. packageEntry names a sheet inside a skin
    // package; plain sheet files are the only kind read here, so it must be
    // empty. Returns false (and keeps nothing) when the file can't be read.
    bool LoadSkin(const QString& path, const QString& packageEntry);

    int Options() const { return options_; }
    void SetOptions(int options) { options_ = options; }

    // Font declarations of the sheet are dropped, so the fonts the window
    // gives its controls stay in force.
    bool KeepWindowFonts() const { return keepWindowFonts_; }
    void SetKeepWindowFonts(bool on) { keepWindowFonts_ = on; }

    // The sheet is set again when the system palette changes, so palette()
    // references in it follow the user's colour scheme.
    bool TrackSystemPalette() const { return trackSystemPalette_; }
    void SetTrackSystemPalette(bool on) { trackSystemPalette_ = on; }

    // Sets the prepared sheet on window. Does nothing when no skin is loaded.
    bool ApplyWindow(QWidget* window);

    bool IsLoaded() const { return loaded_; }
    // The sheet as it is set on the window under the current options.
    QString PreparedSheet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString sheet_;
    QString folder_;
    bool loaded_ = false;
    int options_ = 0;
    bool keepWindowFonts_ = false;
    bool trackSystemPalette_ = false;
    QWidget* window_ = nullptr;
};

} // namespace hm
