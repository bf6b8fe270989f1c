/*
 * One event filter on both lists' viewports lets folders be dropped onto the folders to scan and
 * lets found folders be dragged out of the results. A drop is taken only while no scan or removal
 * runs. Each local address is turned into its path's exact bytes and added to roots if it is an
 * existing folder; the rest are named in one message. A drag starts when a left press on a row
 * moves past the system's drag distance.
 */
#include "mainwindow/folder_drop.h"

#include "base/path_style.h"
#include "mainwindow/folder_entry.h"
#include "mainwindow/main_window.h"
#include "platform/message_box.h"
#include "base/quoted.h"
#include "platform/regular_file.h"
#include "platform/qt/utf8_text.h"
#include "presentation/error_report.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QUrl>

#include <algorithm>

namespace hm {

namespace {

#ifdef _WIN32
constexpr char kLineEnd[] = "\r\n";
#else
constexpr char kLineEnd[] = "\n";
#endif

// A local file address's path as the bytes it names. Its percent-encoded form
// keeps bytes that are not valid text, which a QString would have replaced.
std::string LocalPath(const QUrl& url)
{
#ifdef _WIN32
    // Windows names are UTF-16, so the QString path loses nothing; it gets native backslashes
    // before CorePath.
    return CorePath(QDir::toNativeSeparators(url.toLocalFile()));
#else
    // The fully encoded path is ASCII, so toLatin1 keeps it whole, and decoding the percent signs
    // gives back raw bytes: %FF becomes the single byte 0xFF.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
#endif
}

// As the folder picker answers: no trailing separator but for a root.
std::string WithoutTrailingSeparator(std::string path)
{
    const char separator = Separator(kNativeStyle);
    while (path.size() > 1 && path.back() == separator && !(kNativeStyle == PathStyle::Windows && path.size() == 3))
        path.pop_back();
    return path;
}

} // namespace

FolderDrop::FolderDrop(Form1& window) : QObject(&window), window_(window)
{
    setObjectName(QStringLiteral("FolderDrop"));
    window_.listView1()->setAcceptDrops(true);
    // The filter sits on the viewports because drag, drop and mouse events are delivered there,
    // not to the views themselves.
    window_.listView1()->viewport()->installEventFilter(this);
    window_.listView2()->viewport()->installEventFilter(this);
}

bool FolderDrop::MayAdd() const
{
    // As "Add One Folder": not while a scan reads the list or a removal runs.
    return !window_.ScanRunning() && !window_.RemovalRunning();
}

std::vector<std::string> FolderDrop::LocalPaths(const QMimeData& data, int& others)
{
    std::vector<std::string> paths;
    for (const QUrl& url : data.urls()) {
        // An address with a host names a file on another machine even under the file scheme, so it
        // is counted among the others.
        if (url.isLocalFile() && url.host().isEmpty())
            paths.push_back(WithoutTrailingSeparator(LocalPath(url)));
        else
            ++others;
    }
    return paths;
}

QString FolderDrop::LeftOutMessage(const std::vector<std::string>& leftOut, int others)
{
    const std::size_t count = leftOut.size() + static_cast<std::size_t>(others);
    // A single local path is quoted by name, and a single non-local item has no path to quote.
    // Otherwise only the count is given, e.g. two paths and one other give 3.
    if (count == 1 && others == 0)
        return DisplayText(Quoted(leftOut.front()) + " was not added: only folders on this computer can be.");
    if (count == 1)
        return QStringLiteral("What was dropped was not added: only folders on this computer can be.");
    return QStringLiteral("%1 of the dropped items were not added: only folders on this computer can be.")
        .arg(count);
}

void FolderDrop::Drop(const QMimeData& data)
{
    int others = 0;
    std::vector<std::string> leftOut;
    for (const std::string& path : LocalPaths(data, others)) {
        // Both must hold: the path must make a list entry and must still be an existing folder at
        // drop time. Otherwise it is reported, not added.
        const std::optional<std::string> entry = FolderEntryFromChoice(path, kNativeStyle);
        if (entry && IsExistingFolder(path))
            window_.roots().Add(*entry);
        else
            leftOut.push_back(path);
    }
    if (!leftOut.empty() || others > 0)
        window_.services().messages->Inform(&window_, QString::fromLatin1(kApplicationTitle),
                                            LeftOutMessage(leftOut, others));
}

QMimeData* FolderDrop::SelectedRowsData() const
{
    std::vector<std::size_t> rows;
    // The rows are sorted afterwards so the paths are dragged in list order, whatever order the
    // selection gives them in.
    for (const QModelIndex& index : window_.listView2()->selectionModel()->selectedRows())
        rows.push_back(static_cast<std::size_t>(index.row()));
    if (rows.empty())
        return nullptr;
    std::sort(rows.begin(), rows.end());
    auto* data = new QMimeData;
    std::string text;
#ifdef _WIN32
    QList<QUrl> urls;
    for (const std::size_t row : rows) {
        const std::string path = window_.results().TextAt(row);
        text += (text.empty() ? "" : kLineEnd) + path;
        // A name is UTF-16 there, spelled exactly in the core's WTF-8.
        const std::optional<std::u16string> wide = Wtf8ToUtf16(path);
        urls.push_back(QUrl::fromLocalFile(wide ? QString::fromUtf16(wide->data(), static_cast<qsizetype>(wide->size()))
                                                : ExactFromUtf8(path)));
    }
    data->setUrls(urls);
    data->setText(ExactFromUtf8(text));
#else
    // The bytes of each name, exactly: percent-encoded in the addresses, as
    // they are in the text.
    QByteArray uris;
    for (const std::size_t row : rows) {
        const std::string path = window_.results().TextAt(row);
        text += (text.empty() ? "" : kLineEnd) + path;
        uris += "file://" + QByteArray(path.data(), static_cast<qsizetype>(path.size())).toPercentEncoding("/") + "\r\n";
    }
    data->setData(QStringLiteral("text/uri-list"), uris);
    data->setData(QStringLiteral("text/plain"), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
#endif
    return data;
}

bool FolderDrop::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_.listView1()->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls() && MayAdd())
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Returning true keeps the view's own drag handling out, so only dropped addresses are
            // ever accepted here.
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // A scan or removal may have begun since the drag entered, so the check is made again,
            // and the drop is swallowed unaccepted.
            if (!MayAdd())
                return true;
            drop->acceptProposedAction();
            Drop(*drop->mimeData());
            return true;
        }
        default:
            break;
        }
    } else if (watched == window_.listView2()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* press = static_cast<QMouseEvent*>(event);
            pressedAt_ = press->position().toPoint();
            // A drag may start only from a left press on an actual row, not from the empty space
            // below the rows.
            pressedOnRow_ = press->button() == Qt::LeftButton && window_.listView2()->indexAt(pressedAt_).isValid();
        } else if (event->type() == QEvent::MouseMove && pressedOnRow_) {
            auto* move = static_cast<QMouseEvent*>(event);
            if ((move->buttons() & Qt::LeftButton) &&
                (move->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
                pressedOnRow_ = false;
                if (QMimeData* data = SelectedRowsData()) {
                    auto* drag = new QDrag(window_.listView2());
                    drag->setMimeData(data);
                    // exec blocks until the drop ends. Returning true keeps the view from also
                    // handling this move.
                    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
                    return true;
                }
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressedOnRow_ = false;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace hm
