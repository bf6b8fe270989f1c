#pragma once

#include <QByteArray>
#include <QString>

namespace hm {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // Plain text given as its bytes (file names need not be valid UTF-8).
    virtual void SetText(const QByteArray& text) = 0;
    virtual QString Text() const = 0;
};

} // namespace hm
