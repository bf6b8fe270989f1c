#pragma once

#include <QString>

namespace hm {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void SetText(const QString& text) = 0;
    virtual QString Text() const = 0;
};

class QtClipboardService final : public ClipboardService {
public:
    void SetText(const QString& text) override;
    QString Text() const override;
};

} // namespace hm
