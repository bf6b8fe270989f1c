/*
 * Declares the ClipboardService that works through Qt's application clipboard.
 */
#pragma once

#include "platform/clipboard.h"

namespace hm {

class QtClipboardService final : public ClipboardService {
public:
    void SetText(const QByteArray& text) override;
    QString Text() const override;
};

} // namespace hm
