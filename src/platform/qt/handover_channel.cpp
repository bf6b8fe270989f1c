#include "platform/qt/handover_channel.h"

#include <QGuiApplication>

#ifdef HOLLOWMERE_LOCAL_SOCKETS
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>
#endif

namespace hm {

namespace {

#ifdef HOLLOWMERE_LOCAL_SOCKETS
// A message is its length (4 bytes, big-endian) and its bytes; the listener
// answers with one byte once it has the whole of it.
constexpr char kTaken = '\x06';
constexpr int kWaitMs = 5000; // a window busy for longer than this is taken as gone
constexpr quint32 kLargestMessage = 64u << 20;

QByteArray Framed(const QByteArray& message)
{
    const auto size = static_cast<quint32>(message.size());
    QByteArray framed;
    framed.append(static_cast<char>(size >> 24)).append(static_cast<char>(size >> 16));
    framed.append(static_cast<char>(size >> 8)).append(static_cast<char>(size));
    return framed + message;
}

// The display's own name, as a socket's name may hold it.
QString DisplayPart()
{
    const QString platform = QGuiApplication::platformName();
    QByteArray display;
    if (platform.startsWith(QLatin1String("wayland")))
        display = qgetenv("WAYLAND_DISPLAY");
    else if (platform == QLatin1String("xcb"))
        display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return {};
    QString part = platform.section(QLatin1Char('-'), 0, 0) + QLatin1Char('-') + QString::fromLatin1(display.toHex());
    return part;
}
#endif

} // namespace

HandoverChannel::HandoverChannel(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {}

HandoverChannel::~HandoverChannel() = default;

QString HandoverChannel::NameForThisDisplay()
{
#ifdef HOLLOWMERE_LOCAL_SOCKETS
    const QString display = DisplayPart();
    if (display.isEmpty())
        return {};
    const QString name = QStringLiteral("net.quillfern.Hollowmere-") + display;
    // The runtime folder is the user's alone; elsewhere the toolkit puts the
    // socket in the temporary folder, named for the user too.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QFile::decodeName(runtime)).exists())
        return QFile::decodeName(runtime) + QLatin1Char('/') + name;
    return name + QLatin1Char('-') + QString::number(getuid());
#else
    return {};
#endif
}

bool HandoverChannel::SendToRunning(const QByteArray& message)
{
#ifdef HOLLOWMERE_LOCAL_SOCKETS
    if (name_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kWaitMs))
        return false;
    socket.write(Framed(message));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kWaitMs))
            return false;
    }
    if (!socket.waitForReadyRead(kWaitMs))
        return false;
    return socket.read(1) == QByteArray(1, kTaken);
#else
    (void)message;
    return false;
#endif
}

bool HandoverChannel::Listen()
{
#ifdef HOLLOWMERE_LOCAL_SOCKETS
    if (name_.isEmpty())
        return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Taken by a start that began listening meanwhile: it keeps it.
        QLocalSocket probe;
        probe.connectToServer(name_);
        if (probe.waitForConnected(kWaitMs))
            return false;
        // Left behind by a start that ended without closing it.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_))
            return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                const QByteArray head = socket->peek(4);
                if (head.size() < 4)
                    return;
                const quint32 size = (quint32(quint8(head[0])) << 24) | (quint32(quint8(head[1])) << 16) |
                                     (quint32(quint8(head[2])) << 8) | quint32(quint8(head[3]));
                if (size > kLargestMessage) {
                    socket->abort();
                    return;
                }
                if (socket->bytesAvailable() < qint64(size) + 4)
                    return;
                socket->read(4);
                const QByteArray message = socket->read(size);
                socket->write(QByteArray(1, kTaken));
                socket->flush();
                socket->disconnectFromServer();
                emit Received(message);
            });
        }
    });
    return true;
#else
    return false;
#endif
}

} // namespace hm
