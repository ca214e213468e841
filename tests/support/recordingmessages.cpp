/*
 * A MessageService that keeps every shown message and question in all, and answers questions from
 * a queue filled by answer().
 */
#include "recordingmessages.h"

namespace tovak::test {

RecordingMessages::RecordingMessages()
{
    // Construction installs this object as the message service; destruction sets the service to
    // none, not back to an earlier one.
    setMessageService(this);
}

RecordingMessages::~RecordingMessages()
{
    setMessageService(nullptr);
}

void RecordingMessages::show(const QString& title, const QString& text, MsgIcon icon)
{
    all.append({title, text, icon, false, false});
}

bool RecordingMessages::ask(const QString& title, const QString& text, MsgIcon icon,
                            bool defaultYes)
{
    all.append({title, text, icon, true, defaultYes});
    // With the queue empty, the question gets its own default and is counted in unscripted().
    if (m_answers.isEmpty()) {
        ++m_unscripted;
        return defaultYes;
    }
    return m_answers.dequeue();
}

QStringList RecordingMessages::texts() const
{
    QStringList out;
    for (const RecordedMessage& m : all)
        out << m.text;
    return out;
}

void RecordingMessages::clear()
{
    // Clears the script and the count too, so a test phase after clear() starts with no leftover
    // answers.
    all.clear();
    m_answers.clear();
    m_unscripted = 0;
}

}  // namespace tovak::test
