#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;

namespace hm {

// How a later start of the program reaches the window already open on the
// same display for the same user: a local socket (a Unix domain socket in the
// user's runtime folder). The first start listens; a later one hands its
// message over and ends. Where the toolkit has no local sockets (the Windows
// build) every start is its own.
class HandoverChannel final : public QObject {
    Q_OBJECT
public:
    // name: a socket's full path, or a name the toolkit places.
    explicit HandoverChannel(QString name, QObject* parent = nullptr);
    ~HandoverChannel() override;

    // The name for this user and the display the toolkit is connected to; ""
    // where there is no display to share (offscreen) or no local sockets.
    static QString NameForThisDisplay();

    // Hands message to the start listening on the name and waits until it has
    // taken it; false when none listens (or it doesn't answer).
    bool SendToRunning(const QByteArray& message);
    // Listens for later starts; false when the name can't be taken.
    bool Listen();

signals:
    // A later start's message, whole.
    void Received(const QByteArray& message);

private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

} // namespace hm
