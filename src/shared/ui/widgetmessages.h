#pragma once

#include "shared/messages.h"

namespace tovak {

// Shows the system's messages as message boxes.
class WidgetMessages : public MessageService {
public:
    void show(const QString& title, const QString& text, MsgIcon icon) override;
    bool ask(const QString& title, const QString& text, MsgIcon icon, bool defaultYes) override;
};

}  // namespace tovak
