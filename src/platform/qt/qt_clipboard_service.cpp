#include "platform/qt/qt_clipboard_service.h"

#include "base/utf8_bytes.h"
#include "platform/qt/utf8_text.h"

#include <string_view>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace hm {

void QtClipboardService::SetText(const QByteArray& text)
{
    const std::string_view bytes(text.constData(), static_cast<std::size_t>(text.size()));
    if (!IsUtf8(bytes)) {
        // Not valid text: offered as the plain bytes, which a QString
        // would have turned into other characters.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("text/plain"), text);
        QApplication::clipboard()->setMimeData(data);
        return;
    }
    QApplication::clipboard()->setText(ExactFromUtf8(bytes));
}

QString QtClipboardService::Text() const
{
    return QApplication::clipboard()->text();
}

} // namespace hm
