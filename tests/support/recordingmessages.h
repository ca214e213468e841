#pragma once

#include <QList>
#include <QQueue>
#include <QStringList>

#include "shared/messages.h"

namespace tovak::test {

struct RecordedMessage {
    QString title;
    QString text;
    MsgIcon icon = MsgIcon::None;
    bool question = false;
    bool defaultYes = false;
};

// Records every message and answers questions from a script. Installed for its lifetime.
class RecordingMessages : public MessageService {
public:
    RecordingMessages();
    ~RecordingMessages() override;

    void show(const QString& title, const QString& text, MsgIcon icon) override;
    bool ask(const QString& title, const QString& text, MsgIcon icon, bool defaultYes) override;

    void answer(bool yes) { m_answers.enqueue(yes); }
    // Questions asked with no scripted answer left (answered with their default).
    int unscripted() const { return m_unscripted; }
    QStringList texts() const;
    void clear();

    QList<RecordedMessage> all;

private:
    QQueue<bool> m_answers;
    int m_unscripted = 0;
};

}  // namespace tovak::test
